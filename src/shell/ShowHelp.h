// How a dialog asks for its help topic: the topic file, shown in a help window owned by the
// given window. The main window hands the program's help service to its dialogs this way.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vantrel {

using ShowHelp = std::function<void(QWidget* owner, const QString& topic)>;

}  // namespace vantrel
