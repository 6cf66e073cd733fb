#include "link/ui/FormSelectCommMode.h"

#include "help/ui/HelpKey.h"
#include "model/DriveModelList.h"
#include "model/ParameterModel.h"
#include "widgets/FixedFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

const QString FormSelectCommMode::kHelpTopic = QStringLiteral("Select Comm Mode.htm");

FormSelectCommMode::FormSelectCommMode(ParameterModel& model, HelpSeam* help, QWidget* parent)
    : QDialog(parent),
      model_(model),
      help_(help)
{
    useFixedFrame(*this);
    setObjectName(QStringLiteral("FormSelectCommMode"));
    setWindowTitle(QStringLiteral("Select Comm Mode"));

    online_ = new QRadioButton(QStringLiteral("&Online"), this);
    online_->setObjectName(QStringLiteral("OptionSerialCommMode0"));
    offline_ = new QRadioButton(QStringLiteral("O&ffline"), this);
    offline_->setObjectName(QStringLiteral("OptionSerialCommMode1"));
    label_ = new QLabel(QStringLiteral("Offline is when no drive is connected."), this);
    label_->setObjectName(QStringLiteral("LabelInstructions"));

    // The model list sits in a row of its own, so showing it grows the dialog by exactly that row.
    modelRow_ = new QWidget(this);
    modelRow_->setFixedHeight(ModelRowHeight);
    combo_ = new QComboBox(modelRow_);
    combo_->setObjectName(QStringLiteral("ComboModels"));
    combo_->setEditable(false);
    const std::vector<DriveModelItem> items = DriveModelItems(model_.state());
    for (const DriveModelItem& item : items)
        combo_->addItem(item.text, item.code);
    combo_->setCurrentIndex(DriveModelPreselection(items, model_.record(TagDriveModel).Value));
    auto* rowLayout = new QHBoxLayout(modelRow_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(combo_, 0, Qt::AlignVCenter);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("CommandOK"));
    ok_->setDefault(true);
    helpButton_ = new QPushButton(QStringLiteral("Help"), this);
    helpButton_->setObjectName(QStringLiteral("CommandHelp"));
    connect(ok_, &QPushButton::clicked, this, &FormSelectCommMode::commandOk);
    connect(helpButton_, &QPushButton::clicked, this, &FormSelectCommMode::showHelp);
    if (help_)
        installHelpKey(this, kHelpTopic, *help_);

    // The buttons stand in a column of their own beside the choices, so the model row grows
    // the dialog below them: OK stays where the user's pointer found it.
    const int buttonWidth = std::max(ok_->sizeHint().width(), helpButton_->sizeHint().width());
    ok_->setFixedWidth(buttonWidth);
    helpButton_->setFixedWidth(buttonWidth);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(ok_);
    buttons->addWidget(helpButton_);
    buttons->addStretch();
    auto* choices = new QVBoxLayout;
    choices->setSpacing(0);
    choices->addWidget(online_);
    choices->addWidget(offline_);
    choices->addWidget(label_);
    // The choices reach at least as low as the buttons, so the model row adds its whole height.
    const int choicesHeight =
        online_->sizeHint().height() + offline_->sizeHint().height() + label_->sizeHint().height();
    const int buttonsHeight = ok_->sizeHint().height() + buttons->spacing() + helpButton_->sizeHint().height();
    choices->addSpacing(std::max(0, buttonsHeight - choicesHeight));
    choices->addWidget(modelRow_);
    choices->addStretch();
    // The list, when it shows, fits the width the choices had: the buttons stay put across too.
    const int choicesWidth = std::max(label_->sizeHint().width(), combo_->sizeHint().width());
    label_->setMinimumWidth(choicesWidth);
    modelRow_->setFixedWidth(choicesWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    // A longer caption may widen the frame: the room goes to the right of the buttons.
    layout->addStretch(1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only a change of the choice moves the dialog: choosing the option already chosen does not.
    connect(offline_, &QRadioButton::toggled, this, &FormSelectCommMode::offlineToggled);
    online_->setChecked(true);
    modelRow_->hide();
    adjustSize();
}

bool FormSelectCommMode::onlineChosen() const { return online_->isChecked(); }

void FormSelectCommMode::offlineToggled(bool offline)
{
    modelRow_->setVisible(offline);
    setWindowTitle(offline ? QStringLiteral("Select Comm Mode & Model") : QStringLiteral("Select Comm Mode"));
    adjustSize();
}

void FormSelectCommMode::commandOk()
{
    if (offline_->isChecked() && combo_->currentIndex() >= 0)
        ApplyDriveModel(model_, combo_->currentData().toInt());
    accept();
}

void FormSelectCommMode::showHelp()
{
    if (help_)
        help_->showTopic(this, kHelpTopic);
}

}  // namespace vantrel
