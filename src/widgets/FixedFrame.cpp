#include "widgets/FixedFrame.h"

#include "widgets/WindowRelations.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace vantrel {
namespace {

constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Watches the window open: its size is final then.
class FixedFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto& window = static_cast<QWidget&>(*watched);
            if (window.minimumSize() != window.maximumSize())
                window.setFixedSize(window.size());
        }
        return false;
    }
};

}  // namespace

void useFixedFrame(QWidget& window)
{
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | kFrameHints);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->setSizeGripEnabled(false);
    window.installEventFilter(new FixedFrame(&window));
    windows::offerNoMinimise(window);
}

}  // namespace vantrel
