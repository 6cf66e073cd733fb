// F1 for a whole window: wherever the focus is inside it, F1 shows the window's help topic.
#pragma once

#include "help/HelpSeam.h"

#include <QString>

class QWidget;

namespace vantrel {

void installHelpKey(QWidget* window, const QString& topic, HelpSeam& help);

}  // namespace vantrel
