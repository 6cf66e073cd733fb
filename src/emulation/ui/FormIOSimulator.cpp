/*
 * Builds the I/O simulator window from twip-placed controls and passes every user change to
 * IoSimulatorLogic, showing the status texts it returns. Combo selections, option clicks and
 * scroll moves go to the logic; a timer calls refresh every 500 ms, which takes the logic's tick
 * for the output texts, whether inputs may be changed, and the analog position. The constructor
 * fills the lists and applies the logic's load with signals blocked, then refreshes once and
 * starts the timer; closing stops it.
 */
#include "emulation/ui/FormIOSimulator.h"

#include "help/HelpSeam.h"
#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedMdiFrame.h"
#include "widgets/KeyboardScrollBar.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace vantrel {
namespace {

// The height in twips of each one-line label.
constexpr int kRowHeight = 255;

// A group box placed in twips inside its parent.
QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(twips(left, top, width, height));
    return box;
}

// An empty name leaves the label without an object name, as for the fixed captions.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setGeometry(twips(left, top, width, kRowHeight));
    return l;
}

QScrollBar* horizontalScroll(QWidget* parent, const char* name, int left, int top)
{
    // A Tab stop that the arrows and Page Up/Down move, so an input is set without a mouse.
    auto* bar = new KeyboardScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(twips(left, top, 2055, 255));
    bar->setSingleStep(1);
    // Page Up/Down and clicks beside the thumb move 20 positions.
    bar->setPageStep(20);
    // Dragging the thumb stores each step.
    bar->setTracking(true);
    return bar;
}

}  // namespace

FormIOSimulator::FormIOSimulator(ParameterModel& model, HelpSeam* help, QWidget* parent)
    : QWidget(parent), logic_(model), help_(help)
{
    setObjectName(QStringLiteral("FormIOSimulator"));
    setWindowTitle(QStringLiteral("I/O Simulator"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));
    // The window's size is fixed at 6540 by 5130 twips.
    setFixedSize(twips(0, 0, 6540, 5130).size());
    buildControls();
    // F1 help is installed only when a help seam is given.
    if (help_)
        installHelpKey(this, QString::fromLatin1(topic::IOSimulator), *help_);

    // The lists are filled and the first entries selected with signals blocked: the logic's load
    // makes exactly the stores the load makes, and a list's own selection must not add any.
    {
        const QSignalBlocker blockDigital(digitalCombo_);
        const QSignalBlocker blockAnalog(analogCombo_);
        const QSignalBlocker blockAnalogScroll(analogScroll_);
        const QSignalBlocker blockFreqScroll(freqScroll_);
        // Items are numbered from 1 on screen while combo indexes start at 0; the selection
        // handlers add 1 before calling the logic.
        for (int i = 1; i <= IoSimulatorLogic::kDigitalInputs; ++i)
            digitalCombo_->addItem(QStringLiteral("Digital Input %1").arg(i));
        for (int i = 1; i <= IoSimulatorLogic::kAnalogInputs; ++i)
            analogCombo_->addItem(QStringLiteral("Analog Input %1").arg(i));
        digitalCombo_->setCurrentIndex(0);
        analogCombo_->setCurrentIndex(0);

        // The logic's starting state: the first inputs' digital option, analog position and
        // status, and the frequency position and status.
        const IoSimulatorStart start = logic_.load();
        showDigitalOption(start.digitalOption);
        showAnalogPosition(start.analogPosition, start.analogStatus);
        // The range is set before the value, or the value would be clamped to the bar's previous
        // range.
        freqScroll_->setRange(0, IoSimulatorLogic::kFrequencyMax);
        freqScroll_->setValue(start.frequencyPosition);
        freqStatus_->setText(start.frequencyStatus);
    }

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdateScreen"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &FormIOSimulator::refresh);
    // One refresh now fills the outputs before the first timeout, 500 ms later.
    refresh();
    timer_->start();
}

void FormIOSimulator::buildControls()
{
    QGroupBox* analog = frame(this, "FrameAnalogInputs", QStringLiteral("Analog Inputs"), 240, 120, 2775, 1935);
    analogCombo_ = new QComboBox(analog);
    analogCombo_->setObjectName(QStringLiteral("ComboAnalogInput"));
    analogCombo_->setGeometry(twips(360, 360, 2055, 315));
    label(analog, {}, QStringLiteral("Status:"), 360, 840, 795)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    analogStatus_ = label(analog, QStringLiteral("LabelAnalogInputStatus"), {}, 1200, 840, 1215);
    analogScroll_ = horizontalScroll(analog, "HScrollAnalogInputStatus", 360, 1200);
    labelMin_ = label(analog, QStringLiteral("LabelMin"), {}, 360, 1560, 975);
    labelMax_ = label(analog, QStringLiteral("LabelMax"), {}, 1440, 1560, 975);
    labelMax_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QGroupBox* digital = frame(this, "FrameDigitalInputs", QStringLiteral("Digital Inputs"), 240, 2160, 2775, 1335);
    digitalCombo_ = new QComboBox(digital);
    digitalCombo_->setObjectName(QStringLiteral("ComboDigitalInput"));
    digitalCombo_->setGeometry(twips(360, 360, 2055, 315));
    digitalState_ = new QButtonGroup(this);
    // Button ids 0 and 1 are the option numbers the logic takes and showDigitalOption returns.
    const QString optionCaptions[2] = {QStringLiteral("&Open"), QStringLiteral("&Closed")};
    const int optionLefts[2] = {480, 1560};
    for (int k = 0; k < 2; ++k) {
        auto* option = new QRadioButton(optionCaptions[k], digital);
        option->setObjectName(QStringLiteral("OptionDigitalInputState(%1)").arg(k));
        option->setGeometry(twips(optionLefts[k], 840, 975, kRowHeight));
        digitalState_->addButton(option, k);
        digitalOptions_[static_cast<std::size_t>(k)] = option;
    }

    QGroupBox* freq = frame(this, "FrameFreqInput", QStringLiteral("Frequency Input"), 240, 3720, 2775, 1215);
    label(freq, {}, QStringLiteral("Status:"), 360, 360, 795)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    freqStatus_ = label(freq, QStringLiteral("LabelFreqInputStatus"), {}, 1200, 360, 1215);
    freqScroll_ = horizontalScroll(freq, "HScrollFreqInputStatus", 360, 720);

    QGroupBox* analogOut = frame(this, "FrameAnalogOutputs", QStringLiteral("Analog Outputs"), 3240, 120, 3135, 1215);
    for (int k = 0; k < 2; ++k) {
        // The two output rows are 360 twips apart.
        const int top = 360 + 360 * k;
        label(analogOut, {}, QStringLiteral("Output %1 = ").arg(k + 1), 360, top, 975);
        analogOutputs_[static_cast<std::size_t>(k)] =
            label(analogOut, QStringLiteral("LabelAnalogOutput(%1)").arg(k), {}, 1335, top, 1575);
    }

    QGroupBox* freqDig = frame(this, "FrameFreqDigOutput", QStringLiteral("Freq/Digital Output"), 3240, 1560, 3135, 855);
    freqDigOutput_ = label(freqDig, QStringLiteral("LabelFreqDigOutput"), {}, 360, 360, 2535);

    QGroupBox* relays = frame(this, "FrameRelayOutputs", QStringLiteral("Relay Outputs"), 3240, 2640, 3135, 1575);
    for (int k = 0; k < 3; ++k)
        relayOutputs_[static_cast<std::size_t>(k)] =
            label(relays, QStringLiteral("LabelRelayOutput(%1)").arg(k), {}, 360, 360 + 360 * k, 2535);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CommandClose"));
    close->setGeometry(twips(3360, 4560, 1335, 375));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &FormIOSimulator::closeWindow);
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setObjectName(QStringLiteral("CommandHelp"));
    helpButton->setGeometry(twips(4920, 4560, 1335, 375));
    helpButton->setAutoDefault(false);
    connect(helpButton, &QPushButton::clicked, this, &FormIOSimulator::showHelp);

    // Connected only after the controls exist; the constructor's filling is blocked separately.
    connect(digitalCombo_, &QComboBox::currentIndexChanged, this, &FormIOSimulator::digitalInputSelected);
    connect(analogCombo_, &QComboBox::currentIndexChanged, this, &FormIOSimulator::analogInputSelected);
    // idClicked comes from the user's clicks, not from setChecked, so showing a state stores
    // nothing.
    connect(digitalState_, &QButtonGroup::idClicked, this, [this](int option) { logic_.chooseDigitalState(option); });
    // Each position, whether the user's or a setValue not blocked, is stored by the logic and its
    // returned text shown.
    connect(analogScroll_, &QScrollBar::valueChanged, this,
            [this](int position) { analogStatus_->setText(logic_.analogPositionChanged(position)); });
    connect(freqScroll_, &QScrollBar::valueChanged, this,
            [this](int position) { freqStatus_->setText(logic_.frequencyPositionChanged(position)); });
}

void FormIOSimulator::digitalInputSelected(int index)
{
    // The logic numbers inputs from 1, so combo index 0 is input 1.
    showDigitalOption(logic_.selectDigitalInput(index + 1));
}

void FormIOSimulator::analogInputSelected(int index)
{
    // The newly selected input's stored position; its status text comes from analogPositionChanged
    // for that same position.
    const int position = logic_.selectAnalogInput(index + 1);
    showAnalogPosition(position, logic_.analogPositionChanged(position));
}

void FormIOSimulator::showDigitalOption(std::optional<int> option)
{
    if (option) {
        // The option is 0 or 1 and indexes the radio buttons directly.
        digitalOptions_[static_cast<std::size_t>(*option)]->setChecked(true);
        return;
    }
    // Neither state: an exclusive group cannot show that, so it lets go for the moment.
    digitalState_->setExclusive(false);
    for (QRadioButton* b : digitalOptions_)
        b->setChecked(false);
    digitalState_->setExclusive(true);
}

void FormIOSimulator::showAnalogPosition(int position, const QString& status)
{
    // A new range clamps the old position and would report it as a change of the input just
    // selected; the logic has stored the right position already.
    const QSignalBlocker block(analogScroll_);
    // The range and end labels belong to the analog input currently selected in the logic.
    const AnalogInputRange& range = logic_.analogRange();
    analogScroll_->setRange(range.min, range.max);
    analogScroll_->setValue(position);
    labelMin_->setText(range.labelMin);
    labelMax_->setText(range.labelMax);
    analogStatus_->setText(status);
}

void FormIOSimulator::refresh()
{
    const IoSimulatorTick t = logic_.tick();
    // Each output label takes the text at its own index in the tick.
    for (std::size_t k = 0; k < analogOutputs_.size(); ++k)
        analogOutputs_[k]->setText(t.outputs.analog[k]);
    freqDigOutput_->setText(t.outputs.freqDig);
    for (std::size_t k = 0; k < relayOutputs_.size(); ++k)
        relayOutputs_[k]->setText(t.outputs.relays[k]);
    // The inputs are enabled or disabled together as the tick says.
    analogScroll_->setEnabled(t.inputsEnabled);
    freqScroll_->setEnabled(t.inputsEnabled);
    for (QRadioButton* b : digitalOptions_)
        b->setEnabled(t.inputsEnabled);
    // Shown again on each tick so the bar follows the position the logic holds.
    showAnalogPosition(t.analogPosition, t.analogStatus);
}

void FormIOSimulator::showHelp()
{
    // Without a help seam the Help button does nothing.
    if (help_)
        help_->showTopic(this, QString::fromLatin1(topic::IOSimulator));
}

void FormIOSimulator::closeWindow()
{
    // Closing goes through the MDI frame rather than the widget alone.
    closeMdiFrameOf(this);
}

void FormIOSimulator::showEvent(QShowEvent* event)
{
    // The frame is fitted to the fixed client size before it first appears.
    fitMdiFrameToClient(this);
    QWidget::showEvent(event);
}

void FormIOSimulator::closeEvent(QCloseEvent* event)
{
    // Stopping the timer ends the refreshes once the window closes.
    timer_->stop();
    event->accept();
}

QMdiSubWindow* FormIOSimulator::wrapInSubWindow()
{
    // The frame keeps the window at its fixed size.
    return wrapInFixedMdiFrame(this);
}

}  // namespace vantrel
