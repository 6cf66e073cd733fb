// How a window asks for its help topic. The program answers with HelpService and its viewer;
// tests answer with a recording fake. Only a pointer to the calling window crosses the seam.
#pragma once

#include <QString>

class QWidget;

namespace vantrel {

class HelpSeam {
public:
    virtual ~HelpSeam() = default;
    // Shows a topic of the program's help file for the window that asked.
    virtual void showTopic(QWidget* caller, const QString& topic) = 0;
};

}  // namespace vantrel
