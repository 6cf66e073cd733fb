/*
 * Binds F1 on a window to a help request through HelpSeam. The fixed-topic form wraps its text in
 * a function, so both forms share one shortcut set-up.
 */
#include "help/ui/HelpKey.h"

#include <QShortcut>
#include <QWidget>

namespace vantrel {

void installHelpKey(QWidget* window, const QString& topic, HelpSeam& help)
{
    installHelpKey(window, std::function<QString()>([topic] { return topic; }), help);
}

void installHelpKey(QWidget* window, std::function<QString()> topic, HelpSeam& help)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [window, topic = std::move(topic), &help] { help.showTopic(window, topic()); });
}

}  // namespace vantrel
