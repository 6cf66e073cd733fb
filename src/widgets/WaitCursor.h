// The hourglass pointer for the length of a scope. It restores only its own pointer, so a
// cursor that something else set or cleared meanwhile is not taken away.
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace vantrel {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor()
    {
        if (const QCursor* c = QGuiApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace vantrel
