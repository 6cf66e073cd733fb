#include "shell/FormSelectDriveModel.h"

#include "model/ParameterModel.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "widgets/Twips.h"

#include <QComboBox>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace vantrel {

const QString FormSelectDriveModel::kHelpTopic = QStringLiteral("Select Drive Model.htm");

FormSelectDriveModel::FormSelectDriveModel(ParameterModel& model, QWidget* parent, ShowHelp help)
    : QDialog(parent),
      model_(model),
      help_(std::move(help))
{
    useFixedFrame(*this);
    setObjectName(QStringLiteral("FormSelectDriveModel"));
    setWindowTitle(QStringLiteral("Select Drive Model"));

    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboModels"));
    combo_->setEditable(false);
    const std::vector<DriveModelItem> items = DriveModelItems(model_.state());
    for (const DriveModelItem& item : items)
        combo_->addItem(item.text, item.code);
    combo_->setCurrentIndex(DriveModelPreselection(items, model_.record(TagDriveModel).Value));

    // The list is centred as designed and as wide as its widest item needs in this font; the
    // window grows when the list would come nearer than 120 twips to its edges.
    combo_->ensurePolished();  // measured in the font it will show
    const QRect design = twips(840, 120, 2775, 315);
    const int listWidth = std::max(design.width(), combo_->sizeHint().width());
    const int width = std::max(pixelsFromTwips(4470), listWidth + 2 * pixelsFromTwips(120));
    combo_->setGeometry(design.center().x() - listWidth / 2 + (width - pixelsFromTwips(4470)) / 2, design.top(),
                        listWidth, design.height());

    auto button = [this](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips(left, 600, 1335, 375));
        return b;
    };
    QPushButton* ok = button("CommandOK", "OK", 120);
    QPushButton* cancel = button("CommandCancel", "Cancel", 1560);
    QPushButton* helpButton = button("CommandHelp", "Help", 3000);
    setFixedSize(width, pixelsFromTwips(1140) + fitButtonHeights({ok, cancel, helpButton}));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &FormSelectDriveModel::commandOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &FormSelectDriveModel::showHelp);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &FormSelectDriveModel::showHelp);
}

void FormSelectDriveModel::showEvent(QShowEvent* event)
{
    // Centred on the screen, not on the owner.
    centreOnScreenAsItOpens(*this, *event);
    QDialog::showEvent(event);
    // The dialog opens with the keyboard on the list, which shows it from the start: the style
    // would mark the focus only once a key had moved it here.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void FormSelectDriveModel::commandOk()
{
    ApplyDriveModel(model_, combo_->currentData().toInt());
    accept();
}

void FormSelectDriveModel::showHelp()
{
    if (help_)
        help_(this, kHelpTopic);
}

}  // namespace vantrel
