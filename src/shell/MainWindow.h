// The program's main window.
#pragma once

#include "model/UiSeam.h"

#include <QMainWindow>

namespace vantrel {

class MainWindow : public QMainWindow, public TitleSink {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    void setTitle(const QString& title) override { setWindowTitle(title); }
};

}  // namespace vantrel
