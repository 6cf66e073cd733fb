#include "model/ui/FormModifyParameterValue.h"

#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "widgets/SelectAllText.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <set>

namespace vantrel {
namespace {

// The window sizes of the design include the frame and the title bar.
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 405;
int px(int twipsValue) { return pixelsFromTwips(twipsValue); }

void placeTwips(QWidget* w, int left, int top, int width, int height) { w->setGeometry(twips(left, top, width, height)); }

void moveTwips(QWidget* w, int left, int top) { w->move(px(left), px(top)); }

// Design places (twips).
constexpr int kRowTops[3] = {120, 480, 840};
constexpr int kOptionTops[EditorOptionCount] = {120, 480, 840, 1200};
constexpr int kOptionLeft = 120;
constexpr int kOptionWidth = 975;
constexpr int kOptionHeight = 195;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 615;
constexpr int kOkLeft = 600;
constexpr int kCancelLeft = 2040;
constexpr int kButtonTop = 1320;
constexpr int kOptionButtonsLeft = 1080;  // OK and Cancel beside the options
constexpr int kDesignWindowWidth = 3960 + kFrameWidthTwips;

struct WindowSize {
    int width;
    int height;
};

WindowSize windowSizeFor(EditorLayout layout)
{
    switch (layout) {
    case EditorLayout::List: return {kDesignWindowWidth, 1800};
    case EditorLayout::TwoOptions: return {2760, 2000};
    case EditorLayout::ThreeOptions:
    case EditorLayout::FourOptions: return {3000, 2000};
    case EditorLayout::Numeric: break;
    }
    return {4080, 2460};
}

// The width an option button needs to show its whole caption beside its indicator: the design
// width, or more when the caption is wider than the room the style leaves it there.
int optionWidthFor(const QRadioButton* option, int designWidth)
{
    QStyleOptionButton style;
    style.initFrom(option);
    style.rect.setWidth(designWidth);
    style.text = option->text();
    const int room = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option).width();
    return designWidth + std::max(0, option->fontMetrics().horizontalAdvance(option->text()) - room);
}

// Return on a value box opens the editor, where Return presses OK. A Return held a moment goes on
// repeating into the editor, and its repeats would press OK and write the unchanged value to the
// drive. The editor takes a key only from a press it saw: the repeats of a key held since before it
// opened (the one that opened it, or any other) do nothing, while a key pressed here repeats as
// usual (a digit held in the new value).
class KeysPressedHere : public QObject {
public:
    explicit KeysPressedHere(QDialog& dialog) : QObject(&dialog), dialog_(dialog)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &dialog_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                pressed_.insert(key->key());
            else if (event->type() == QEvent::KeyRelease)
                pressed_.erase(key->key());
            return false;
        }
        return !pressed_.contains(key->key());
    }

private:
    QDialog& dialog_;
    std::set<int> pressed_;
};

}  // namespace

FormModifyParameterValue::FormModifyParameterValue(ParameterModel& model, QWidget* parent)
    : QDialog(parent),
      presenter_(model)
{
    new KeysPressedHere(*this);
    useFixedFrame(*this);
    // The desktop's default sans face would clip "Unipolar" or "New Value".
    setFont(dialogFont(font()));
    createControls();
    applyLayout();
    connectControls();
}

void FormModifyParameterValue::createControls()
{
    combo_ = new QComboBox(this);
    combo_->setEditable(false);
    placeTwips(combo_, 600, 2040, 2775, 315);
    combo_->hide();

    optionGroup_ = new QButtonGroup(this);
    optionGroup_->setExclusive(true);
    for (int i = 0; i < EditorOptionCount; ++i) {
        auto* option = new QRadioButton(this);
        placeTwips(option, kOptionLeft, kOptionTops[i], kOptionWidth, kOptionHeight);
        option->hide();
        optionGroup_->addButton(option, i);
        options_[static_cast<std::size_t>(i)] = option;
    }

    const QString captions[3] = {QStringLiteral("Max Value"), QStringLiteral("Min Value"), QStringLiteral("New Value")};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions[i], this);
        placeTwips(label, 720, kRowTops[i], 855, 255);
        label->hide();
        labelValue_[static_cast<std::size_t>(i)] = label;

        auto* box = new QLineEdit(this);
        placeTwips(box, 1680, kRowTops[i], 855, 285);
        box->hide();
        selectAllOnFocus(box);
        textValue_[static_cast<std::size_t>(i)] = box;

        auto* units = new QLabel(this);
        placeTwips(units, 2640, kRowTops[i], 465, 195);
        units->hide();
        labelUnits_[static_cast<std::size_t>(i)] = units;
    }
    // Max and Min only show the limits.
    textValue_[0]->setEnabled(false);
    textValue_[1]->setEnabled(false);

    commandOK_ = new QPushButton(QStringLiteral("OK"), this);
    placeTwips(commandOK_, kOkLeft, kButtonTop, kButtonWidth, kButtonHeight);
    commandOK_->setDefault(true);
    commandCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    placeTwips(commandCancel_, kCancelLeft, kButtonTop, kButtonWidth, kButtonHeight);

    setTabOrder(textValue_[2], commandOK_);
    setTabOrder(commandOK_, commandCancel_);
}

void FormModifyParameterValue::applyLayout()
{
    const EditorLayout layout = presenter_.layout();
    setWindowTitle(presenter_.caption());
    int widening = 0;  // pixels the window grows beyond its design width
    // The title bar shows the caption whole: the window grows where the design is narrower, its
    // right-hand buttons moving with its edge.
    const int captionWidening =
        std::max(0, captionFitWidth(presenter_.caption()) - px(windowSizeFor(layout).width - kFrameWidthTwips));

    switch (layout) {
    case EditorLayout::List: {
        const LinkChoices& choices = presenter_.linkChoices();
        combo_->addItems(choices.items);
        combo_->setCurrentIndex(choices.selected.value_or(-1));
        moveTwips(combo_, 600, 120);
        // Items carry names of up to 40 characters: the list is as wide as its widest item
        // needs, and the window grows by as much as the list grows.
        const int listWidth = std::max(combo_->width(), combo_->sizeHint().width());
        widening = listWidth - combo_->width();
        combo_->resize(listWidth, combo_->height());
        combo_->show();
        moveTwips(commandOK_, kOkLeft, 600);
        moveTwips(commandCancel_, kCancelLeft, 600);
        break;
    }
    case EditorLayout::TwoOptions:
    case EditorLayout::ThreeOptions:
    case EditorLayout::FourOptions: {
        static constexpr int kTwoTops[] = {480, 840};
        static constexpr int kThreeTops[] = {240, 600, 960};
        const int* tops = layout == EditorLayout::TwoOptions     ? kTwoTops
                          : layout == EditorLayout::ThreeOptions ? kThreeTops
                                                                 : kOptionTops;
        // The design lets the options reach 15 twips under the buttons; they stop short of them.
        // A caption wider than that in this font widens the options' column, and the buttons
        // and the window move over by as much.
        const int designWidth = px(kOptionButtonsLeft) - px(kOptionLeft);
        int optionWidth = designWidth;
        for (int i = 0; i < EditorOptionCount; ++i) {
            const EditorOption& state = presenter_.options()[static_cast<std::size_t>(i)];
            QRadioButton* option = options_[static_cast<std::size_t>(i)];
            option->setText(state.caption);
            option->setEnabled(state.enabled);
            if (state.shown)
                optionWidth = std::max(optionWidth, optionWidthFor(option, designWidth));
        }
        widening = std::max(optionWidth - designWidth, captionWidening);
        for (int i = 0; i < EditorOptionCount; ++i) {
            QRadioButton* option = options_[static_cast<std::size_t>(i)];
            if (presenter_.options()[static_cast<std::size_t>(i)].shown) {
                option->setGeometry(px(kOptionLeft), px(tops[i]), optionWidth, markHeight(*option, px(kOptionHeight)));
                option->show();
            }
        }
        if (const auto selected = presenter_.selectedOption())
            options_[static_cast<std::size_t>(*selected)]->setChecked(true);
        commandOK_->move(px(kOptionButtonsLeft) + widening, px(120));
        commandCancel_->move(px(kOptionButtonsLeft) + widening, px(840));
        break;
    }
    case EditorLayout::Numeric: {
        textValue_[0]->setText(presenter_.maxText());
        textValue_[1]->setText(presenter_.minText());
        textValue_[2]->setText(presenter_.newValueText());
        for (int i = 0; i < 3; ++i) {
            QLabel* label = labelValue_[static_cast<std::size_t>(i)];
            QLabel* units = labelUnits_[static_cast<std::size_t>(i)];
            units->setText(presenter_.unitText());
            // A caption wider than its label in this font takes room to its left, where the
            // design leaves 720 twips; a unit takes room to its right, the window growing
            // when it would come nearer than 120 twips to the edge.
            const QRect design = label->geometry();
            const int labelWidth = std::max(design.width(), label->sizeHint().width());
            label->setGeometry(std::max(0, design.right() + 1 - labelWidth), design.top(), labelWidth,
                               std::max(design.height(), label->sizeHint().height()));
            const int unitsWidth = std::max(units->width(), units->sizeHint().width());
            units->resize(unitsWidth, std::max(units->height(), units->sizeHint().height()));
            const int designClient = px(windowSizeFor(layout).width - kFrameWidthTwips);
            widening = std::max(widening, units->x() + unitsWidth + px(120) - designClient);
            label->show();
            textValue_[static_cast<std::size_t>(i)]->show();
            units->show();
        }
        break;
    }
    }

    widening = std::max(widening, captionWidening);
    const WindowSize size = windowSizeFor(layout);
    setFixedSize(px(size.width - kFrameWidthTwips) + widening, px(size.height - kFrameHeightTwips));
}

void FormModifyParameterValue::connectControls()
{
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { presenter_.chooseListItem(index); });
    for (int i = 0; i < EditorOptionCount; ++i) {
        connect(options_[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                presenter_.chooseOption(i);
        });
    }
    for (QLineEdit* box : textValue_) {
        connect(box, &QLineEdit::textChanged, this,
                [this] { presenter_.newValueTextChanged(textValue_[2]->text()); });
    }
    connect(commandOK_, &QPushButton::clicked, this, [this] { onOk(); });
    connect(commandCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void FormModifyParameterValue::onOk()
{
    const OkVerdict verdict = presenter_.ok();
    if (verdict.accepted) {
        accepted_ = verdict.value;
        accept();
        return;
    }
    switch (verdict.focus) {
    case EditorFocus::NewValue:
        textValue_[2]->setFocus(Qt::OtherFocusReason);
        SelectAllText(textValue_[2]);
        break;
    case EditorFocus::List: combo_->setFocus(Qt::OtherFocusReason); break;
    case EditorFocus::Unchanged: break;
    }
}

}  // namespace vantrel
