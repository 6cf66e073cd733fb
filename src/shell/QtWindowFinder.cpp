#include "shell/QtWindowFinder.h"

#include <QApplication>
#include <QWidget>

namespace vantrel {

VirtualOperatorPanel* QtWindowFinder::FindVirtualOperator(const QString& caption)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Minimize All takes an owned window off the screen; it is still open.
        if ((window->isVisible() || window->isMinimized()) && window->windowTitle() == caption) {
            if (auto* panel = dynamic_cast<VirtualOperatorPanel*>(window))
                return panel;
        }
    }
    return nullptr;
}

}  // namespace vantrel
