#include "widgets/FixedFrame.h"

#include "widgets/WindowRelations.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>

namespace vantrel {
namespace {

constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Watches the window open, its caption change and its layout redo its size: its size is final
// once it opens, and the caption is then measured against it. The layout goes first, so that a
// size it sets (a fixed-size layout sets one each time) is the one widened.
class FixedFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto& window = static_cast<QWidget&>(*watched);
        switch (event->type()) {
        case QEvent::Show:
            if (QLayout* layout = window.layout())
                layout->activate();
            if (window.minimumSize() != window.maximumSize())
                window.setFixedSize(window.size());
            fitCaption(window);
            break;
        case QEvent::WindowTitleChange:
        case QEvent::LayoutRequest:
            if (window.isVisible()) {
                if (QLayout* layout = window.layout())
                    layout->activate();
                fitCaption(window);
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static void fitCaption(QWidget& window)
    {
        const int needed = captionFitWidth(window.windowTitle());
        if (window.width() < needed)
            window.setFixedWidth(needed);
    }
};

}  // namespace

QFont titleBarFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 1);
    else
        font.setPixelSize(font.pixelSize() + 1);
    return font;
}

int captionFitWidth(const QString& caption)
{
    const QFontMetrics metrics(titleBarFont());
    const int barHeight = metrics.height() + 8;
    const int buttons = 3 * barHeight;
    const int margins = 3 * (barHeight / 2);
    return metrics.horizontalAdvance(caption) + buttons + margins;
}

void useFixedFrame(QWidget& window)
{
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | kFrameHints);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->setSizeGripEnabled(false);
    window.installEventFilter(new FixedFrame(&window));
    windows::offerNoMinimise(window);
}

}  // namespace vantrel
