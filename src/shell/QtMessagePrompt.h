// The message seam answered with QMessageBox, parented to the active modal window when one is
// open, else to the given parent.
#pragma once

#include "model/UiSeam.h"

class QWidget;

namespace vantrel {

// A box shown while a modal dialog is open takes that dialog as its owner instead of the given one.
class QtMessagePrompt : public MessagePrompt {
public:
    explicit QtMessagePrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    MessageResult message(const QString& title, const QString& text, MessageIcon icon,
                          MessageButtons buttons) override;

private:
    QWidget* parent_;
};

}  // namespace vantrel
