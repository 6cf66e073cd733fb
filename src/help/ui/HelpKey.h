// F1 for a whole window: wherever the focus is inside it, F1 shows the window's help topic.
#pragma once

#include "help/HelpSeam.h"

#include <QString>

#include <functional>

class QWidget;

namespace vantrel {

void installHelpKey(QWidget* window, const QString& topic, HelpSeam& help);

// The same for a window whose topic changes (a wizard's current page): asked at each press.
void installHelpKey(QWidget* window, std::function<QString()> topic, HelpSeam& help);

}  // namespace vantrel
