// The value editor seam answered with the real dialog.
#pragma once

#include "model/UiSeam.h"

class QWidget;

namespace vantrel {

class QtValueEditor : public ValueEditor {
public:
    // The dialog is parented to the main window so that it stays in front of it.
    explicit QtValueEditor(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    // A fresh dialog for each edit, modal to the whole program; its nested event loop keeps
    // the timers, the scan and the windows' refresh running.
    void editValue(ParameterModel& model) override;

private:
    QWidget* owner_;
};

}  // namespace vantrel
