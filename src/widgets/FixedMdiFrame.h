// The MDI frame of a child window whose client has a fixed size (block windows, the Custom
// window, the I/O simulator): no border resize, no maximise, the program icon.
#pragma once

class QMdiSubWindow;
class QWidget;

namespace vantrel {

// Wraps inner in a frame the MDI area inserts as it is; it deletes itself when closed.
QMdiSubWindow* wrapInFixedMdiFrame(QWidget* inner, bool minimizeButton = true);

// From the inner widget's showEvent: the MDI area sizes a new frame to the widget alone, the
// frame must hold the whole client.
void fitMdiFrameToClient(QWidget* inner);

// Closes the frame around inner, or inner itself when it stands alone.
void closeMdiFrameOf(QWidget* inner);

}  // namespace vantrel
