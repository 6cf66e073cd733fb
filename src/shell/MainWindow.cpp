#include "shell/MainWindow.h"

namespace vantrel {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    resize(1024, 768);
}

}  // namespace vantrel
