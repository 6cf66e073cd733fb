#include "blocks/ui/FormCustom.h"

#include "blocks/ui/ValueBox.h"
#include "help/HelpSeam.h"
#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "model/ParameterModel.h"
#include "model/ui/ColorRefQt.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedMdiFrame.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace vantrel::blocks {
namespace {

constexpr int kClientWidth = 8385;
constexpr int kClientHeight = 3720;

int slotTop(int slot) { return 120 + 360 * (slot % 10); }
int boxLeft(int slot) { return slot < 10 ? 1920 : 5520; }

}  // namespace

void SlotLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

FormCustom::FormCustom(ParameterModel& model, std::unique_ptr<CustomSlotStore> store, HelpSeam* help, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), slots_(model, *store_), model_(model), help_(help)
{
    setObjectName(QStringLiteral("FormCustom"));
    setWindowTitle(QStringLiteral("Custom"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));
    setFixedSize(twips(0, 0, kClientWidth, kClientHeight).size());

    for (int k = 0; k < kCustomSlotCount; ++k) {
        auto* label = new SlotLabel(this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for a caption of 23 characters in the dialog face: from the window's edge (left
        // column) or the left column's boxes (right column) to just before the slot's box.
        label->setGeometry(k < 10 ? twips(0, slotTop(k), 1905, 285) : twips(3150, slotTop(k), 2355, 285));
        auto* box = new ValueBox(this);
        box->setReadOnly(false);  // typing is possible; the next refresh replaces it
        box->setObjectName(QStringLiteral("Text1(%1)").arg(k));
        box->setGeometry(twips(boxLeft(k), slotTop(k), 1215, 285));
        connect(label, &SlotLabel::pressed, this, [this, k] { labelClicked(k); });
        connect(box, &ValueBox::activated, this, [this, k] { slots_.activateSlot(k); });
        box->setTagSource([this, k] { return slots_.slotTag(k); });
        box->installEventFilter(this);
        labels_[static_cast<std::size_t>(k)] = label;
        boxes_[static_cast<std::size_t>(k)] = box;
        showCaption(k);
    }

    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboSelectParameter"));
    combo_->setEditable(false);
    combo_->setGeometry(twips(120, slotTop(0), 1695, 285));
    combo_->hide();
    // Only the user's picks re-assign through the signal; the program's selection re-assigns
    // explicitly, so no signal adds or loses a count.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        slots_.reassign(index);
        showCaption(slots_.selectedSlot());
    });

    edit_ = new QCheckBox(QStringLiteral("Edit"), this);
    edit_->setObjectName(QStringLiteral("CheckEdit"));
    edit_->move(twips(7320, 840, 0, 0).topLeft());
    connect(edit_, &QCheckBox::clicked, this, [this](bool on) {
        slots_.setEditMode(on);
        combo_->setVisible(on);
        if (on)
            labelClicked(0);
    });

    auto addButton = [this](const char* name, const QString& caption, int top) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(twips(6960, top, 1335, 375));
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* close = addButton("CommandClose", QStringLiteral("Close"), 2280);
    QPushButton* defaults = addButton("CommandDefault", QStringLiteral("&Default"), 2760);
    defaults->setToolTip(QStringLiteral("Set Custom Window Settings to Factory Defualt"));
    QPushButton* helpButton = addButton("CommandHelp", QStringLiteral("Help"), 3240);
    connect(close, &QPushButton::clicked, this, &FormCustom::closeWithSave);
    connect(defaults, &QPushButton::clicked, this, [this] {
        slots_.setDefault();
        for (int k = 0; k < kCustomSlotCount; ++k)
            showCaption(k);
    });
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (help_)
            help_->showTopic(this, QString::fromUtf8(topic::Custom));
    });
    if (help_)
        installHelpKey(this, QString::fromUtf8(topic::Custom), *help_);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdateScreen"));
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, &FormCustom::refresh);
    timer_->start();
}

FormCustom::~FormCustom() { slots_.release(); }

void FormCustom::showCaption(int slot)
{
    SlotLabel* label = labels_[static_cast<std::size_t>(slot)];
    label->setText(slots_.slotCaption(slot));
    label->setToolTip(slots_.slotTooltip(slot));
}

void FormCustom::labelClicked(int slot)
{
    const std::optional<int> item = slots_.labelClicked(slot);
    if (!item)
        return;
    combo_->move(twips(boxLeft(slot) - 1800, slotTop(slot), 0, 0).topLeft());
    combo_->clear();
    combo_->addItems(slots_.listItems());
    combo_->setCurrentIndex(*item);
    slots_.reassign(*item);
    showCaption(slot);
    combo_->raise();
    // Next after the slot's box in the Tab order, so that the keyboard reaches the list of the
    // slot it is on.
    QWidget::setTabOrder(boxes_[static_cast<std::size_t>(slot)], combo_);
}

bool FormCustom::eventFilter(QObject* watched, QEvent* event)
{
    // In edit mode the list follows the slot whose box takes the keyboard, by Tab or a click,
    // as it follows a press on a slot's label.
    if (event->type() == QEvent::FocusIn && edit_->isChecked()) {
        for (int k = 0; k < kCustomSlotCount; ++k)
            if (watched == boxes_[static_cast<std::size_t>(k)] && slots_.selectedSlot() != k)
                labelClicked(k);
    }
    return QWidget::eventFilter(watched, event);
}

void FormCustom::refresh()
{
    const std::vector<RowView>& view = slots_.tick();
    const std::vector<std::int32_t>& colors = model_.state().Colors;
    for (int k = 0; k < kCustomSlotCount; ++k) {
        const RowView& row = view[static_cast<std::size_t>(k)];
        ValueBox* box = boxes_[static_cast<std::size_t>(k)];
        if (box->text() != row.text)
            box->setText(row.text);
        if (box->toolTip() != row.tooltip)
            box->setToolTip(row.tooltip);
        if (row.colorIndex >= 0 && row.colorIndex < static_cast<int>(colors.size())) {
            const QColor color = qColorFromColorRef(colors[static_cast<std::size_t>(row.colorIndex)]);
            if (box->palette().color(QPalette::Text) != color) {
                QPalette palette = box->palette();
                palette.setColor(QPalette::Text, color);
                box->setPalette(palette);
            }
        }
    }
}

void FormCustom::closeWithSave()
{
    timer_->stop();
    // The window shows no message of its own: an unwritable store leaves the assignment
    // unsaved, and the window closes and releases its counts all the same.
    slots_.closeAndSave();
    closeMdiFrameOf(this);
}

void FormCustom::showEvent(QShowEvent* event)
{
    fitMdiFrameToClient(this);
    QWidget::showEvent(event);
}

void FormCustom::closeEvent(QCloseEvent* event)
{
    // Every way of closing returns the counts; only Close stores the assignment.
    timer_->stop();
    slots_.release();
    event->accept();
}

QMdiSubWindow* FormCustom::wrapInSubWindow()
{
    return wrapInFixedMdiFrame(this);
}

}  // namespace vantrel::blocks
