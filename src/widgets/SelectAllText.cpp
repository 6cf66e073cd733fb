/*
 * Makes an entry box select its whole text on focus. A filter owned by the box sees FocusIn and
 * queues SelectAllText until the event is done.
 */
#include "widgets/SelectAllText.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace vantrel {
namespace {

class SelectAllOnFocusFilter : public QObject {
public:
    explicit SelectAllOnFocusFilter(QLineEdit* box) : QObject(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // If the box is gone before the queued call runs, nothing is selected.
            QPointer<QLineEdit> box = qobject_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, this, [box] {
                if (box)
                    SelectAllText(box);
            });
        }
        // Never consumes the event, so the box still takes the focus as usual.
        return false;
    }
};

}  // namespace

void SelectAllText(QLineEdit* box)
{
    // Selects from 0 to the text's length; an empty box gets an empty selection.
    box->setSelection(0, static_cast<int>(box->text().size()));
}

void selectAllOnFocus(QLineEdit* box)
{
    box->installEventFilter(new SelectAllOnFocusFilter(box));
}

}  // namespace vantrel
