// The drive model dialog: OK stores the chosen model in tag 411 and applies its link rule.
#pragma once

#include "model/DriveModelList.h"
#include "shell/ShowHelp.h"

#include <QDialog>

#include <vector>

class QComboBox;

namespace vantrel {

class ParameterModel;

class FormSelectDriveModel : public QDialog {
    Q_OBJECT
public:
    FormSelectDriveModel(ParameterModel& model, QWidget* parent, ShowHelp help = {});

    static const QString kHelpTopic;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void commandOk();
    void showHelp();

    ParameterModel& model_;
    ShowHelp help_;
    QComboBox* combo_ = nullptr;
};

}  // namespace vantrel
