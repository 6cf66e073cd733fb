// The hourglass pointer for the length of a scope. It restores only its own pointer, so a
// cursor that something else set or cleared meanwhile is not taken away.
#pragma once

#include <QApplication>
#include <QCursor>

namespace vantrel {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor()
    {
        if (const QCursor* c = QApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace vantrel
