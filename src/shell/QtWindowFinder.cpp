#include "shell/QtWindowFinder.h"

#include <QApplication>
#include <QWidget>

namespace vantrel {

VirtualOperatorPanel* QtWindowFinder::FindVirtualOperator(const QString& caption)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->windowTitle() == caption) {
            if (auto* panel = dynamic_cast<VirtualOperatorPanel*>(window))
                return panel;
        }
    }
    return nullptr;
}

}  // namespace vantrel
