// The colour settings dialog: one swatch per access kind, edited apart from the colour table
// until Apply or OK.
#pragma once

#include "shell/ColorSettingsPresenter.h"
#include "shell/ShowHelp.h"

#include <QDialog>

#include <array>

class QPushButton;

namespace vantrel {

class FormColorSettings : public QDialog {
    Q_OBJECT
public:
    // Without a picker the dialog asks with the platform's colour chooser.
    FormColorSettings(ModelState& state, QWidget* parent, ShowHelp help = {},
                      ColorSettingsPresenter::Picker picker = {});

    static const QString kHelpTopic;

private:
    void showSwatches();
    void showHelp();

    ColorSettingsPresenter presenter_;
    ShowHelp help_;
    std::array<QPushButton*, ColorSettingsPresenter::kSwatchCount> swatches_{};
    QPushButton* apply_ = nullptr;
};

}  // namespace vantrel
