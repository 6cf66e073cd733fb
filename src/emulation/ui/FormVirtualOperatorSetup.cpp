/*
 * Shows one channel's setup held by VirtualOperatorSetupLogic and feeds the user's edits back into
 * it. The constructor builds the fixed layout, loads the starting channel, then calls sync, which
 * copies the logic's state into the widgets with their signals blocked. Edits reach the logic
 * through the connected lambdas, and each one re-reads applyEnabled to keep Apply in step. OK and
 * Apply both go through apply, which asks the logic to store and then moves focus to the field the
 * logic names.
 */
#include "emulation/ui/FormVirtualOperatorSetup.h"

#include "emulation/VirtualOperatorLogic.h"
#include "help/HelpSeam.h"
#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "model/ParamRecord.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "widgets/FocusedButton.h"
#include "widgets/SelectAllText.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace vantrel {
namespace {

// Right-aligned caption at a twips position, always 285 twips high, so it lines up with the box to
// its right.
QLabel* rightLabel(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(twips(left, top, width, 285));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Buttons share one column at x 5280; the callers space their tops 480 twips apart (120, 600,
// 1080, 1560).
QPushButton* button(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(twips(5280, top, 1335, 375));
    // No default button: Enter in a box presses nothing.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

FormVirtualOperatorSetup::FormVirtualOperatorSetup(ParameterModel& model, VirtualOperatorLogic& panel,
                                                   std::uint8_t formArgument, HelpSeam* help, QWidget* parent)
    : QDialog(parent),
      logic_(model, panel),
      help_(help)
{
    useFixedFrame(*this);
    setObjectName(QStringLiteral("FormVirtualOperatorSetup"));
    setWindowTitle(QStringLiteral("Visual Operator Setup"));
    setFont(dialogFont(font()));
    setFixedSize(twips(0, 0, 6780, 2100).size());
    setModal(true);
    buildControls();
    if (help_)
        installHelpKey(this, QString::fromLatin1(topic::VirtualOperatorSetup), *help_);

    // Loading comes after buildControls because sync dereferences every widget pointer, and those
    // are null until the controls exist; sync(true) also fills the destination list for the first
    // time.
    logic_.load(formArgument);
    sync(true);
}

void FormVirtualOperatorSetup::buildControls()
{
    rightLabel(this, QStringLiteral("LabelInput"), QStringLiteral("Virtual Input"), 240, 240, 1095);
    input_ = new QComboBox(this);
    input_->setObjectName(QStringLiteral("ComboInput"));
    input_->setGeometry(twips(1440, 240, 1815, 315));
    // Item k is channel k, so the combo's index is passed straight to selectChannel and set from
    // logic_.channel().
    for (int k = 0; k < VirtualSettingCount; ++k)
        input_->addItem(virtualChannelName(k));

    rightLabel(this, QStringLiteral("LabelDestination"), QStringLiteral("Destination"), 360, 720, 975);
    destination_ = new QComboBox(this);
    destination_->setObjectName(QStringLiteral("ComboDestination"));
    destination_->setGeometry(twips(1440, 720, 3495, 315));

    // Two rows, b = 0 and 1, with tops at 1200 and 1680. Each row has a line edit and a combo at
    // the same place; sync shows only the one that suits the logic's mode.
    for (int b = 0; b < 2; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const int top = 1200 + 480 * b;
        labels_[i] = rightLabel(this, QStringLiteral("LabelBiasGain(%1)").arg(b), {}, 120, top, 1215);
        texts_[i] = new QLineEdit(this);
        texts_[i]->setObjectName(QStringLiteral("TextBiasGain(%1)").arg(b));
        texts_[i]->setGeometry(twips(1440, top, 975, 285));
        selectAllOnFocus(texts_[i]);
        // The filter catches FocusOut so the logic can normalise a box when the user leaves it.
        texts_[i]->installEventFilter(this);
        lists_[i] = new QComboBox(this);
        lists_[i]->setObjectName(QStringLiteral("ComboBiasGain(%1)").arg(b));
        lists_[i]->setGeometry(twips(1440, top, 975, 315));
        units_[i] = new QLabel(this);
        units_[i]->setObjectName(QStringLiteral("LabelUnits(%1)").arg(b));
        units_[i]->setGeometry(twips(2520, top, 1215, 285));
        connect(texts_[i], &QLineEdit::textChanged, this, [this, b](const QString& text) {
            logic_.setText(b, text);
            applyButton_->setEnabled(logic_.applyEnabled());
        });
        connect(lists_[i], &QComboBox::currentIndexChanged, this, [this, b](int index) {
            logic_.setListIndex(b, index);
            applyButton_->setEnabled(logic_.applyEnabled());
        });
    }

    auto* ok = button(this, "CommandOK", QStringLiteral("OK"), 120);
    applyButton_ = button(this, "CommandApply", QStringLiteral("Apply"), 600);
    auto* cancel = button(this, "CommandCancel", QStringLiteral("Cancel"), 1080);
    auto* helpButton = button(this, "CommandHelp", QStringLiteral("Help"), 1560);
    // OK closes only when apply reports that the values were stored; otherwise the dialog stays
    // open with focus on the field the logic named.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(applyButton_, &QPushButton::clicked, this, &FormVirtualOperatorSetup::apply);
    // Esc answers Cancel through QDialog's reject.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &FormVirtualOperatorSetup::showHelp);

    // An index of -1 comes from a cleared combo and is ignored. A new channel changes the
    // destination choices, so the list is rebuilt with sync(true).
    connect(input_, &QComboBox::currentIndexChanged, this, [this](int k) {
        if (k < 0)
            return;
        logic_.selectChannel(k);
        sync(true);
    });
    // A new destination keeps the same list, so sync(false) refreshes only the mode, labels, units
    // and values.
    connect(destination_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row < 0)
            return;
        logic_.selectDestination(row);
        sync(false);
    });
}

// The blockers are scoped: input and destination stay blocked for the whole call, and each row's
// box and list only for its own pass of the loop. Without them, setCurrentIndex and setText would
// fire the lambdas and feed these values back into selectChannel, selectDestination, setText or
// setListIndex.
void FormVirtualOperatorSetup::sync(bool refill)
{
    const QSignalBlocker blockInput(input_);
    const QSignalBlocker blockDestination(destination_);
    input_->setCurrentIndex(logic_.channel());
    if (refill) {
        destination_->clear();
        destination_->addItems(logic_.destinations().items);
    }
    // With no matching row, -1 leaves the destination combo with no selection.
    destination_->setCurrentIndex(logic_.destinationRow().value_or(-1));

    const bool list = logic_.mode() == VirtualOperatorSetupLogic::Mode::List;
    for (int b = 0; b < 2; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const QSignalBlocker blockText(texts_[i]);
        const QSignalBlocker blockList(lists_[i]);
        labels_[i]->setText(logic_.biasGainLabel(b));
        units_[i]->setText(logic_.units());
        texts_[i]->setVisible(!list);
        lists_[i]->setVisible(list);
        if (list) {
            // The list items are rebuilt on every sync, because they can change with the
            // destination.
            lists_[i]->clear();
            lists_[i]->addItems(logic_.listItems());
            lists_[i]->setCurrentIndex(logic_.listIndex(b));
        } else {
            texts_[i]->setText(logic_.text(b));
        }
    }
    applyButton_->setEnabled(logic_.applyEnabled());
}

// Focus goes to the field that the logic's result names, so the user lands on the entry to
// correct; the return value tells OK whether to close.
bool FormVirtualOperatorSetup::apply()
{
    const VirtualOperatorSetupLogic::ApplyResult result = logic_.ApplyChanges();
    switch (result.focus) {
    case VirtualOperatorSetupLogic::Focus::Destination: destination_->setFocus(); break;
    case VirtualOperatorSetupLogic::Focus::Box0: texts_[0]->setFocus(); break;
    case VirtualOperatorSetupLogic::Focus::Box1: texts_[1]->setFocus(); break;
    case VirtualOperatorSetupLogic::Focus::None: break;
    }
    return result.stored;
}

void FormVirtualOperatorSetup::showHelp()
{
    if (help_)
        help_->showTopic(this, QString::fromLatin1(topic::VirtualOperatorSetup));
}

// On leaving a box, leaveBox lets the logic settle its text. The widget is rewritten only when
// that text differs, and that write, which is not blocked, runs textChanged and so setText with
// the settled value.
bool FormVirtualOperatorSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int b = 0; b < 2; ++b) {
            if (watched == texts_[static_cast<std::size_t>(b)]) {
                logic_.leaveBox(b);
                if (texts_[static_cast<std::size_t>(b)]->text() != logic_.text(b))
                    texts_[static_cast<std::size_t>(b)]->setText(logic_.text(b));
            }
        }
    }
    // The base filter still runs, so the box gets its FocusOut as usual.
    return QDialog::eventFilter(watched, event);
}

void FormVirtualOperatorSetup::keyPressEvent(QKeyEvent* event)
{
    // No button is the default (Return in a box presses nothing): Return presses the button
    // that has the keyboard.
    if (pressFocusedButton(*this, *event))
        return;
    QDialog::keyPressEvent(event);
}

void FormVirtualOperatorSetup::showEvent(QShowEvent* event)
{
    // Centred on its owner, the panel, as it opens; back from a minimise it stays where it was.
    if (QWidget* owner = parentWidget(); owner && !event->spontaneous()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

}  // namespace vantrel
