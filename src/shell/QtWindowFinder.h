// The window-lookup seam answered from the program's top-level windows: the virtual operator
// panel is owned by the main window but lives outside it.
#pragma once

#include "model/FileSeam.h"

namespace vantrel {

class QtWindowFinder : public WindowFinder {
public:
    // The visible top-level window with exactly this caption that is a virtual operator panel.
    VirtualOperatorPanel* FindVirtualOperator(const QString& caption) override;
};

}  // namespace vantrel
