/*
 * Builds the eleven basic-wizard pages in twips on a WizardDialog and wires each control to the
 * BasicWizard core held in core_. Every click, edit or focus change reaches the core first,
 * through a signal lambda or eventFilter. Most are followed by refresh, which copies the core's
 * whole state back into the widgets with their signals blocked. refresh dereferences every widget,
 * so all pages are built before the first refresh. Back, Next and Finish hand off to the core, and
 * Finish runs the plan it returns through runWritePlan before closing the dialog.
 */
#include "wizards/ui/FormWizardBasic.h"

#include "help/HelpSeam.h"
#include "model/ParameterModel.h"
#include "model/StringTables.h"
#include "shell/FormSelectDriveModel.h"
#include "widgets/DialogLayout.h"
#include "widgets/SelectAllText.h"
#include "wizards/ui/WizardWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QValidator>

namespace vantrel::wizards {
namespace {

// Client area, page and button bar in twips.
constexpr int kClientWidth = 8325;
constexpr int kClientHeight = 4635;
constexpr int kPageWidth = 8055;
constexpr int kPageHeight = 3855;
constexpr int kButtonTop = 4140;
// Where a page's own controls start, right of its picture.
constexpr int kLeft = 2040;
// Width left for a page's own controls: 8055 - 2040 = 6015 twips.
constexpr int kWidth = kPageWidth - kLeft;

// Makes a top-left aligned label placed by twips; word wrap stays off unless asked for.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height, bool wrap = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(twips(left, top, width, height));
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Every heading is the same bold, wrapping 450-twip strip across the top of the page's control
// area.
QLabel* heading(QWidget* parent, const QString& text)
{
    QLabel* l = label(parent, text, kLeft, 0, kWidth, 450, true);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->setObjectName(QStringLiteral("Heading"));
    return l;
}

// The id given here is the one idClicked reports and checkOnly compares, so it must match the
// value the core uses for that choice.
QRadioButton* option(QWidget* parent, QButtonGroup* group, int id, const QString& text, int left, int top, int width)
{
    auto* b = new QRadioButton(text, parent);
    b->setGeometry(twips(left, top, width, 285));
    group->addButton(b, id);
    return b;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height)
{
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(twips(left, top, width, height));
    return f;
}

// Checks the button whose id equals id and unchecks all others; with nullopt every button ends
// unchecked.
void checkOnly(QButtonGroup* group, std::optional<int> id)
{
    // An exclusive group cannot show "no choice" by itself.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(id && group->id(b) == *id);
    // Exclusivity comes back so user clicks still switch the choice.
    group->setExclusive(true);
}

}  // namespace

// Greys or enables caption, box and units together, so a disabled row reads as one.
void FormWizardBasic::Row::setEnabled(bool enabled) const
{
    caption->setEnabled(enabled);
    box->setEnabled(enabled);
    units->setEnabled(enabled);
}

// Pages are built and frames fitted before the core loads; the tach combo is filled after load,
// and only then does refresh copy the loaded state into the widgets.
FormWizardBasic::FormWizardBasic(ParameterModel& model, HelpSeam& help, QWidget* parent)
    : WizardDialog(help, kClientWidth, kClientHeight, kPageWidth, kPageHeight, kButtonTop, parent),
      model_(model),
      help_(help),
      core_(model)
{
    setObjectName(QStringLiteral("FormWizardBasic"));
    setWindowTitle(QStringLiteral("Vantrel Basic Setup Tutorel"));
    buildPages();
    fitFrames();
    core_.load();
    {
        // Blocked so the index changes caused by clear and addItem reach no slot while the combo
        // is refilled.
        const QSignalBlocker blockTach(tachType_);
        tachType_->clear();
        // Two entries, for DisplayTypeTachType values 0 and 1; refresh then selects one by
        // s.tachType.
        for (int v = 0; v < 2; ++v)
            tachType_->addItem(EnumText(DisplayTypeTachType, v));
    }
    refresh();
    finishLoad();
}

FormWizardBasic::~FormWizardBasic()
{
    // The boxes are deleted after the core; the focus leaving one then must not reach it.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->removeEventFilter(this);
}

// Lays caption, box and units along one line: caption 30 twips lower than the box to line up its
// text, box 60 past the caption, units 60 past the box. For the armature current row (left 120,
// caption 1200, box 720) the box starts at 1380 and the units at 2160. A maxLength of 0 or less
// leaves the box without a validator. The event filter on each box is what lets eventFilter see
// its focus changes.
FormWizardBasic::Row FormWizardBasic::addRow(QWidget* parent, const QString& caption, int left, int top,
                                            int captionWidth, int boxWidth, const QString& units, int unitsWidth,
                                            int maxLength)
{
    Row row;
    row.caption = label(parent, caption, left, top + 30, captionWidth, 255);
    row.box = new QLineEdit(parent);
    row.box->setGeometry(twips(left + captionWidth + 60, top, boxWidth, 285));
    if (maxLength > 0)
        row.box->setValidator(new TypedLength(maxLength, row.box));
    selectAllOnFocus(row.box);
    row.box->installEventFilter(this);
    row.units = label(parent, units, left + captionWidth + 60 + boxWidth + 60, top + 30, unitsWidth, 255);
    return row;
}

void FormWizardBasic::buildPages()
{
    // Each page gets its picture before its own controls are added.
    for (int i = 0; i < kPageCount; ++i)
        new PagePicture(page(i));
    buildIntroduction(page(0));
    buildDriveModel(page(1));
    buildOperatingMode(page(2));
    buildMotorData(page(3));
    buildFeedback(page(4));
    buildMaxSpeeds(page(5));
    buildReferences(page(6));
    buildAccelDecel(page(7));
    buildStartStop(page(8));
    buildCurrentLimits(page(9));
    buildFinished(page(10));
}

void FormWizardBasic::buildIntroduction(QWidget* p)
{
    heading(p, QStringLiteral("Introduction!"));
    label(p, QStringLiteral("This Tutorel (Wizard) will help you setup the Zolte Qel in a basic configuration."), kLeft,
          480, kWidth, 450, true);
    label(p, QStringLiteral("You can press Back at any time to change your selections."), kLeft, 1020, kWidth, 285, true);
    label(p,
          QStringLiteral("Note: It is recommended (but not necessary) that all parameters be reset to the factory "
                         "setting before running this wizard. If the settings are unknown or in doubt, cancel this "
                         "wizard and select New from the File menu (must be offline) to load the factory default "
                         "configuration. Then re-start this wizard."),
          kLeft, 1440, kWidth, 1320, true);
    label(p, QStringLiteral("Please click Next to begin."), kLeft, 3000, kWidth, 285);
}

void FormWizardBasic::buildDriveModel(QWidget* p)
{
    heading(p, QStringLiteral("Verify drive model."));
    for (int i = 0; i < 3; ++i) {
        // Three rows 330 twips apart, empty until refresh fills them from s.driveData.
        driveData_[i] = label(p, QString(), kLeft, 600 + 330 * i, 4200, 285);
        driveData_[i]->setObjectName(QStringLiteral("LabelDriveData(%1)").arg(i));
    }
    auto* change = new QPushButton(QStringLiteral("Change..."), p);
    change->setObjectName(QStringLiteral("CommandChangeModel"));
    change->setGeometry(twips(kLeft, 1680, 1335, 375));
    // Not auto-default, so focusing this button does not make Enter open the model dialog.
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &FormWizardBasic::changeModel);
}

void FormWizardBasic::buildOperatingMode(QWidget* p)
{
    heading(p, QStringLiteral("Select the basic operating mode."));
    operatingMode_ = new QButtonGroup(this);
    const char* const captions[] = {"Standard &Velocity", "&Constant HP Velocity (Field Crossover)", "&Torque (Current)"};
    for (int i = 0; i < 3; ++i) {
        // The handler casts ids 0 to 2 straight to OperatingMode, so the caption order must follow
        // that enum's values.
        option(p, operatingMode_, i, QString::fromLatin1(captions[i]), kLeft + 240, 720 + 420 * i, 5400)
            ->setObjectName(QStringLiteral("OptionOperatingMode(%1)").arg(i));
    }
    connect(operatingMode_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectOperatingMode(static_cast<OperatingMode>(id));
        refresh();
    });
}

void FormWizardBasic::buildMotorData(QWidget* p)
{
    heading(p, QStringLiteral("Enter motor data."));
    label(p,
          QStringLiteral("Typically this information will be located on the motor nameplate. Also note that many "
                         "motors have dual field windings and thus have two Field Current ratings. Be sure to enter "
                         "the correct Field Current rating for the type of field connection that you are using!"),
          kLeft, 480, kWidth, 900, true);
    QGroupBox* armature = frame(p, "FrameArmature", QStringLiteral("Armature"), kLeft, 1440, 2940, 1080);
    // Indexes 0 to 4 of motorData_ are the row numbers passed to core_.setMotorData; max lengths
    // are 3, 5, 4, 4 and 4 characters.
    motorData_[0] = addRow(armature, QStringLiteral("Current"), 120, 300, 1200, 720, QStringLiteral("Amps"), 600, 3);
    motorData_[1] = addRow(armature, QStringLiteral("Voltage"), 120, 660, 1200, 720, QStringLiteral("Volts"), 600, 5);
    QGroupBox* speed = frame(p, "FrameSpeed", QStringLiteral("Speed"), kLeft, 2640, 2940, 780);
    motorData_[2] = addRow(speed, QStringLiteral("Base Speed"), 120, 330, 1200, 720, QStringLiteral("RPM"), 600, 4);
    frameField_ = frame(p, "FrameField", QStringLiteral("Field"), kLeft + 3060, 1440, 2955, 1980);
    fieldType_ = new QButtonGroup(this);
    option(frameField_, fieldType_, 0, QStringLiteral("&Shunt"), 120, 270, 2000)->setObjectName(QStringLiteral("OptionFieldType(0)"));
    option(frameField_, fieldType_, 1, QStringLiteral("&Permanent Magnet"), 120, 570, 2000)
        ->setObjectName(QStringLiteral("OptionFieldType(1)"));
    motorData_[3] = addRow(frameField_, QStringLiteral("Base Speed Current"), 120, 1020, 1560, 600, QStringLiteral("Amps"), 480, 4);
    motorData_[4] = addRow(frameField_, QStringLiteral("Top Speed Current"), 120, 1440, 1560, 600, QStringLiteral("Amps"), 480, 4);
    for (int row = 0; row < 5; ++row) {
        motorData_[static_cast<std::size_t>(row)].box->setObjectName(QStringLiteral("TextMotorData(%1)").arg(row));
        // row is captured by value so each lambda keeps its own index; refresh after every
        // keystroke makes any state the core changed show at once.
        connect(motorData_[static_cast<std::size_t>(row)].box, &QLineEdit::textChanged, this, [this, row](const QString& t) {
            core_.setMotorData(row, t);
            refresh();
        });
    }
    connect(fieldType_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectFieldType(id);
        refresh();
    });
}

void FormWizardBasic::buildFeedback(QWidget* p)
{
    heading(p, QStringLiteral("Select the type of velocity feedback desired, and any ratings if applicable."));
    feedback_ = new QButtonGroup(this);
    const char* const captions[] = {"&Armature", "&Tachometer", "&Encoder"};
    for (int i = 0; i < 3; ++i)
        option(p, feedback_, i, QString::fromLatin1(captions[i]), kLeft + 120, 600 + 330 * i, 1560)
            ->setObjectName(QStringLiteral("OptionFeedback(%1)").arg(i));
    connect(feedback_, &QButtonGroup::idClicked, this, [this](int id) {
        // Ids 0 to 2 are cast to Feedback, so the captions follow that enum's order.
        core_.selectFeedback(static_cast<Feedback>(id));
        refresh();
    });

    frameEncoder_ = frame(p, "FrameEncoder", QStringLiteral("Encoder"), kLeft, 1800, 1800, 1080);
    label(frameEncoder_, QStringLiteral("Encoder Lines"), 120, 300, 1560, 255);
    // Has no member pointer; refresh reaches it through findChild on frameEncoder_.
    auto* lines = new QComboBox(frameEncoder_);
    lines->setObjectName(QStringLiteral("ComboEncoderLines"));
    lines->setGeometry(twips(120, 600, 1200, 315));
    for (int v = 0; v < 4; ++v)
        lines->addItem(EnumText(DisplayTypeEncoderLines, v));
    // activated fires only on a user choice, so refresh's setCurrentIndex does not call back into
    // the core.
    connect(lines, &QComboBox::activated, this, [this](int index) {
        core_.selectEncoderLines(index);
        refresh();
    });

    frameTach_ = frame(p, "FrameTach", QStringLiteral("Tachometer"), kLeft + 1980, 480, kWidth - 1980, 3360);
    label(frameTach_, QStringLiteral("Tach Type"), 120, 330, 960, 255);
    // Left empty here; the constructor fills it after the core has loaded.
    tachType_ = new QComboBox(frameTach_);
    tachType_->setObjectName(QStringLiteral("ComboTachType"));
    tachType_->setGeometry(twips(1140, 300, 960, 315));
    connect(tachType_, &QComboBox::activated, this, [this](int index) {
        core_.selectTachType(index);
        refresh();
    });
    label(frameTach_, QStringLiteral("Tach Rating"), 120, 780, 960, 255);
    tachRating_ = new QLineEdit(frameTach_);
    tachRating_->setObjectName(QStringLiteral("TextTachRating"));
    tachRating_->setGeometry(twips(1140, 750, 600, 285));
    // The tach rating accepts at most 3 characters.
    tachRating_->setValidator(new TypedLength(3, tachRating_));
    selectAllOnFocus(tachRating_);
    connect(tachRating_, &QLineEdit::textChanged, this, [this](const QString& t) {
        core_.setTachRating(t);
        refresh();
    });
    label(frameTach_, QStringLiteral("Volts/1000RPM"), 1800, 780, 1500, 255);
    label(frameTach_, QStringLiteral("Tachometer Feedback jumpers on the Control Board need to be set as follows:"), 120,
          1260, kWidth - 1980 - 240, 720, true);
    for (int i = 0; i < 3; ++i) {
        // Filled by refresh from s.tachJumpers.
        tachJumper_[i] = label(frameTach_, QString(), 480, 2040 + 330 * i, 1800, 255);
        tachJumper_[i]->setObjectName(QStringLiteral("LabelTachJumper(%1)").arg(i));
    }
}

void FormWizardBasic::buildMaxSpeeds(QWidget* p)
{
    heading(p, QStringLiteral("What is the maximum desired motor speed?"));
    maxSpeedOption_ = new QButtonGroup(this);
    // Caption left empty; refresh sets it from s.maxSpeedOptionCaption.
    option(p, maxSpeedOption_, 0, QString(), kLeft + 120, 660, kWidth - 240)->setObjectName(QStringLiteral("OptionMaxSpeed(0)"));
    option(p, maxSpeedOption_, 1, QStringLiteral("&Other"), kLeft + 120, 1020, 2000)
        ->setObjectName(QStringLiteral("OptionMaxSpeed(1)"));
    connect(maxSpeedOption_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectMaxSpeedOption(id);
        refresh();
    });
    const char* const captions[] = {"Forward Max Speed", "Reverse Max Speed"};
    for (int row = 0; row < 2; ++row) {
        // Max lengths are 4 + row: 4 characters forward, 5 reverse.
        maxSpeed_[static_cast<std::size_t>(row)] = addRow(p, QString::fromLatin1(captions[row]), kLeft + 480,
                                                          1560 + 420 * row, 1560, 840, QStringLiteral("RPM"), 600, 4 + row);
        maxSpeed_[static_cast<std::size_t>(row)].box->setObjectName(QStringLiteral("TextMaxSpeed(%1)").arg(row));
        connect(maxSpeed_[static_cast<std::size_t>(row)].box, &QLineEdit::textChanged, this, [this, row](const QString& t) {
            core_.setMaxSpeed(row, t);
            refresh();
        });
    }
}

void FormWizardBasic::buildReferences(QWidget* p)
{
    // Text comes from s.page6Heading at each refresh.
    page6Heading_ = heading(p, QString());
    label(p,
          QStringLiteral("The Zolte Qel has 4 internal reference parameters (References 0-3) and a Jog Reference. In "
                         "the factory preset configuration, Ref 0 is controlled by Analog Input 1. Digital Inputs 5 "
                         "and 6 determine which one of the four internal references is selected when in the Run "
                         "mode. The Jog Reference is selected when in the Jog mode."),
          kLeft, 480, kWidth, 1260, true);
    // The input-state column starts at 2040 + 3420 = 5460 twips.
    const int column = kLeft + 3420;
    label(p, QStringLiteral("Digital In 5 / Digital In 6"), column, 1800, kWidth - 3420, 255);
    const char* const inputs[] = {"Open / Open", "Open / Closed", "Closed / Open", "Closed / Closed"};
    for (int row = 0; row < 4; ++row) {
        // Rows sit 300 twips apart, at 2070, 2370, 2670 and 2970; the jog row below goes to 3390.
        const int top = 2070 + 300 * row;
        ref_[static_cast<std::size_t>(row)] =
            addRow(p, QStringLiteral("Reference %1").arg(row), kLeft, top, 1320, 1080, QStringLiteral("%"), 240, 6);
        ref_[static_cast<std::size_t>(row)].box->setObjectName(QStringLiteral("TextRef(%1)").arg(row));
        label(p, QString::fromLatin1(inputs[row]), column, top + 30, kWidth - 3420, 255);
        // Reference 0 gets no handler: it only shows Analog In 1, stays disabled, and refresh
        // writes rows 1 to 3 only.
        if (row == 0)
            continue;
        // No refresh on typing; these boxes are mirrored back when they lose focus, through
        // eventFilter.
        connect(ref_[static_cast<std::size_t>(row)].box, &QLineEdit::textChanged, this, [this, row](const QString& t) {
            core_.setRef(row, t);
        });
    }
    ref_[0].box->setText(QStringLiteral("Analog In 1"));
    ref_[0].setEnabled(false);
    jogRef_ = addRow(p, QStringLiteral("Jog Reference"), kLeft, 3390, 1320, 1080, QStringLiteral("%"), 240, 6);
    jogRef_.box->setObjectName(QStringLiteral("TextJogRef"));
    connect(jogRef_.box, &QLineEdit::textChanged, this, [this](const QString& t) { core_.setJogRef(t); });
}

void FormWizardBasic::buildAccelDecel(QWidget* p)
{
    heading(p, QStringLiteral("Set desired Accel/Decel times."));
    diagram_ = new AccelDecelDiagram(3300, 600, p);
    diagram_->setGeometry(twips(3300, 600, 3240, 900));
    const char* const captions[] = {"Forward Accel Time", "Forward Decel Time", "Reverse Accel Time", "Reverse Decel Time"};
    QGroupBox* run = frame(p, "FrameRunAccelDecel", QStringLiteral("Run"), kLeft, 1560, 2940, 1560);
    frameJog_ = frame(p, "FrameJogAccelDecel", QStringLiteral("Jog"), kLeft + 3060, 1560, 2955, 1560);
    // Index 0 to 3 is forward accel, forward decel, reverse accel, reverse decel in both frames,
    // and the same index reaches the core for run and jog.
    for (int row = 0; row < 4; ++row) {
        const QString caption = QString::fromLatin1(captions[row]);
        runAccelDecel_[static_cast<std::size_t>(row)] =
            addRow(run, caption + QStringLiteral(" A"), 120, 270 + 300 * row, 1740, 540, QStringLiteral("Secs"), 360, 5);
        jogAccelDecel_[static_cast<std::size_t>(row)] =
            addRow(frameJog_, caption + QStringLiteral(" B"), 120, 270 + 300 * row, 1740, 540, QStringLiteral("Secs"), 360, 5);
        runAccelDecel_[static_cast<std::size_t>(row)].box->setObjectName(QStringLiteral("TextRunAccelDecel(%1)").arg(row));
        jogAccelDecel_[static_cast<std::size_t>(row)].box->setObjectName(QStringLiteral("TextJogAccelDecel(%1)").arg(row));
        // No refresh on typing; focus in and out drive the core and the diagram instead.
        connect(runAccelDecel_[static_cast<std::size_t>(row)].box, &QLineEdit::textChanged, this,
                [this, row](const QString& t) { core_.setRunAccelDecel(row, t); });
        connect(jogAccelDecel_[static_cast<std::size_t>(row)].box, &QLineEdit::textChanged, this,
                [this, row](const QString& t) { core_.setJogAccelDecel(row, t); });
    }
}

void FormWizardBasic::buildStartStop(QWidget* p)
{
    heading(p, QStringLiteral("Select Start/Stop options."));
    QGroupBox* logic = frame(p, "FrameStartStopLogic", QStringLiteral("Logic"), kLeft, 480, 3780, 3300);
    startStopLogic_ = new QButtonGroup(this);
    option(logic, startStopLogic_, 0, QStringLiteral("&2 Wire (Maintained)"), 120, 270, 3000)
        ->setObjectName(QStringLiteral("OptionStartStopLogic(0)"));
    option(logic, startStopLogic_, 1, QStringLiteral("&3 Wire (Momentary)"), 120, 570, 3000)
        ->setObjectName(QStringLiteral("OptionStartStopLogic(1)"));
    const char* const fixed[] = {"Jog", "Reference Invert", "Reference Select (MSB)", "Reference Select (LSB)", "Fault Reset"};
    // Seven input rows: inputs 1 and 2 get function labels filled by refresh, inputs 3 to 7 take
    // fixed[i - 2], so input 3 (i = 2) reads Jog.
    for (int i = 0; i < 7; ++i) {
        const int top = 1020 + 300 * i;
        label(logic, QStringLiteral("Digital Input %1").arg(i + 1), 240, top, 1320, 255);
        QLabel* function = label(logic, i >= 2 ? QString::fromLatin1(fixed[i - 2]) : QString(), 1620, top, 2040, 255);
        if (i < 2) {
            inputFunction_[i] = function;
            function->setObjectName(QStringLiteral("LabelInputFunction(%1)").arg(i));
        }
    }
    connect(startStopLogic_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectStartStopLogic(id);
        refresh();
    });
    QGroupBox* stop = frame(p, "FrameStopMode", QStringLiteral("Stop Mode"), kLeft + 3900, 480, kWidth - 3900, 1260);
    stopMode_ = new QButtonGroup(this);
    const char* const modes[] = {"Ramp", "Quick", "Coast"};
    for (int i = 0; i < 3; ++i)
        option(stop, stopMode_, i, QString::fromLatin1(modes[i]), 120, 270 + 300 * i, 1800)
            ->setObjectName(QStringLiteral("OptionStopMode(%1)").arg(i));
    connect(stopMode_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectStopMode(id);
        refresh();
    });
}

void FormWizardBasic::buildCurrentLimits(QWidget* p)
{
    heading(p, QStringLiteral("Set Current Limits."));
    const char* const captions[] = {"Positive Current Limit", "Negative Current Limit"};
    for (int row = 0; row < 2; ++row) {
        // Rows sit 480 twips apart, at 840 and 1320; max lengths are 6 for positive and 7 for
        // negative.
        const int top = 840 + 480 * row;
        currentLimit_[static_cast<std::size_t>(row)] =
            addRow(p, QString::fromLatin1(captions[row]), kLeft, top, 1800, 1080, QStringLiteral("%"), 240, 6 + row);
        currentLimit_[static_cast<std::size_t>(row)].box->setObjectName(QStringLiteral("TextCurrentLimit(%1)").arg(row));
        // Placed 120 twips past the row's units label: 2040 + 1800 + 60 + 1080 + 60 + 240 + 120 =
        // 5400.
        currentAmps_[row] = label(p, QString(), kLeft + 1800 + 60 + 1080 + 60 + 240 + 120, top + 30, 2400, 255);
        currentAmps_[row]->setObjectName(QStringLiteral("LabelCurrent(%1)").arg(row));
        connect(currentLimit_[static_cast<std::size_t>(row)].box, &QLineEdit::textChanged, this,
                [this, row](const QString& t) {
                    core_.setCurrentLimit(row, t);
                    refresh();
                });
    }
}

void FormWizardBasic::buildFinished(QWidget* p)
{
    heading(p, QStringLiteral("Finished!"));
    label(p, QStringLiteral("The Tutorel has finished collecting information."), kLeft, 600, kWidth, 285);
    // Filled by refresh from the core's frame.
    finishText_ = label(p, QString(), kLeft, 1020, kWidth, 1080, true);
    finishText_->setObjectName(QStringLiteral("LabelFinish(2)"));
    saveBox_ = new QCheckBox(QStringLiteral("Save Parameters in Drive"), p);
    saveBox_->setObjectName(QStringLiteral("CheckSaveDriveParameters"));
    saveBox_->setGeometry(twips(kLeft, 2340, 3600, 285));
    // clicked is emitted only by user action, so refresh's setChecked never reaches the core.
    connect(saveBox_, &QCheckBox::clicked, this, [this](bool checked) { core_.setSaveDriveParameters(checked); });
}

// Sees only the row boxes addRow installed it on; indexIn returns a box's index in a Row array, or
// -1.
bool FormWizardBasic::eventFilter(QObject* watched, QEvent* event)
{
    const auto indexIn = [watched](const auto& rows) -> int {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].box == watched)
                return static_cast<int>(i);
        return -1;
    };
    // Focus entering an accel/decel box reports only its row, run and jog alike, then refreshes.
    if (event->type() == QEvent::FocusIn) {
        int row = indexIn(runAccelDecel_);
        if (row < 0)
            row = indexIn(jogAccelDecel_);
        if (row >= 0) {
            core_.accelDecelGotFocus(row);
            refresh();
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Ref row 0 is excluded by row >= 1. Refresh runs for every box losing focus, matched or
        // not, which is how the ref, jog and accel/decel edits made without a refresh reach the
        // widgets.
        if (const int row = indexIn(ref_); row >= 1)
            core_.refLostFocus(row);
        else if (watched == jogRef_.box)
            core_.jogRefLostFocus();
        else if (const int run = indexIn(runAccelDecel_); run >= 0)
            core_.runAccelDecelLostFocus(run);
        else if (const int jog = indexIn(jogAccelDecel_); jog >= 0)
            core_.jogAccelDecelLostFocus(jog);
        else if (const int limit = indexIn(currentLimit_); limit >= 0)
            core_.currentLimitLostFocus(limit);
        refresh();
    }
    // The event is passed on, never consumed here, so the box still handles the focus change
    // itself.
    return WizardDialog::eventFilter(watched, event);
}

// Skipping equal text matters when an edit's own refresh returns the text just typed:
// QLineEdit::setText would move the cursor to the end and clear undo. The blocker keeps the write
// from re-entering the core through textChanged.
void FormWizardBasic::setText(QLineEdit* box, const QString& text)
{
    if (box->text() == text)
        return;
    const QSignalBlocker block(box);
    box->setText(text);
    // Boxes without a TypedLength validator are left alone; otherwise it is given the new text's
    // length.
    if (auto* limit = dynamic_cast<TypedLength*>(const_cast<QValidator*>(box->validator())))
        limit->setShown(text.size());
}

void FormWizardBasic::refresh()
{
    const BasicWizardState& s = core_.state();
    // Blockers live until refresh returns, covering the button groups, both combos and the save
    // box; line edits are blocked one at a time in setText.
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    for (QObject* o : std::initializer_list<QObject*>{operatingMode_, fieldType_, feedback_, maxSpeedOption_,
                                                       startStopLogic_, stopMode_, tachType_, saveBox_})
        blocked.push_back(std::make_unique<QSignalBlocker>(o));

    // Page 1.
    for (int i = 0; i < 3; ++i)
        driveData_[i]->setText(s.driveData[static_cast<std::size_t>(i)]);
    // Page 2.
    checkOnly(operatingMode_, static_cast<int>(s.operatingMode));
    // Page 3.
    for (std::size_t row = 0; row < 5; ++row) {
        setText(motorData_[row].box, s.motorData[row]);
        motorData_[row].setEnabled(s.motorDataRowEnabled[row]);
    }
    motorData_[2].caption->setText(s.motorDataRow2Caption);
    checkOnly(fieldType_, s.fieldType);
    // Button 1 is Permanent Magnet.
    fieldType_->button(1)->setEnabled(s.permanentMagnetEnabled);
    // Page 4.
    checkOnly(feedback_, s.feedback ? std::optional<int>(static_cast<int>(*s.feedback)) : std::nullopt);
    // Button 0 is Armature.
    feedback_->button(0)->setEnabled(s.armatureOptionEnabled);
    frameTach_->setEnabled(s.tachControlsEnabled);
    frameEncoder_->setEnabled(s.encoderControlsEnabled);
    tachType_->setCurrentIndex(s.tachType);
    // The encoder lines combo is the only combo in frameEncoder_.
    frameEncoder_->findChild<QComboBox*>()->setCurrentIndex(s.encoderLines);
    setText(tachRating_, s.tachRating);
    for (std::size_t i = 0; i < 3; ++i)
        tachJumper_[i]->setText(s.tachJumpers[i]);
    // Page 5.
    maxSpeedOption_->button(0)->setText(s.maxSpeedOptionCaption);
    checkOnly(maxSpeedOption_, s.maxSpeedOption);
    for (std::size_t row = 0; row < 2; ++row)
        setText(maxSpeed_[row].box, s.maxSpeed[row]);
    maxSpeed_[0].setEnabled(s.maxSpeedForwardEnabled);
    maxSpeed_[1].setEnabled(s.maxSpeedReverseEnabled);
    // Page 6.
    page6Heading_->setText(s.page6Heading);
    // Starts at row 1: row 0 keeps its fixed Analog In 1 text.
    for (std::size_t row = 1; row < 4; ++row)
        setText(ref_[row].box, s.ref[row]);
    setText(jogRef_.box, s.jogRef);
    jogRef_.setEnabled(s.jogControlsEnabled);
    // Page 7.
    frameJog_->setEnabled(s.jogControlsEnabled);
    for (std::size_t row = 0; row < 4; ++row) {
        setText(runAccelDecel_[row].box, s.runAccelDecel[row]);
        setText(jogAccelDecel_[row].box, s.jogAccelDecel[row]);
        runAccelDecel_[row].setEnabled(s.runRowEnabled[row]);
        jogAccelDecel_[row].setEnabled(s.jogRowEnabled[row]);
    }
    diagram_->setLines(s.accelLineVisible, s.highlightedAccelLine);
    // Page 8.
    checkOnly(startStopLogic_, s.startStopLogic);
    for (int i = 0; i < 2; ++i)
        inputFunction_[i]->setText(s.digitalInputFunctions[static_cast<std::size_t>(i)]);
    checkOnly(stopMode_, s.stopMode);
    // Button 1 is Quick.
    stopMode_->button(1)->setEnabled(s.quickStopEnabled);
    // Page 9.
    for (std::size_t row = 0; row < 2; ++row) {
        setText(currentLimit_[row].box, s.currentLimit[row]);
        currentAmps_[row]->setText(s.currentAmps[row]);
    }
    currentLimit_[1].setEnabled(s.negativeCurrentLimitEnabled);
    // The amps label dims along with the negative limit row.
    currentAmps_[1]->setEnabled(s.negativeCurrentLimitEnabled);
    // Page 10.
    finishText_->setText(QString(core_.frame().finishText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    saveBox_->setEnabled(core_.frame().saveBoxEnabled());
    saveBox_->setChecked(s.saveDriveParameters);

    // Page switch and button states come last, once every widget holds the new state.
    showPage(core_.frame().CurrentStep(), core_.frame().buttons());
}

// Returns null for BasicBox::None or a row outside its array, such as Ref row 4.
QLineEdit* FormWizardBasic::box(BoxRef ref) const
{
    const auto at = [&ref](const auto& rows) -> QLineEdit* {
        return ref.row >= 0 && static_cast<std::size_t>(ref.row) < rows.size() ? rows[static_cast<std::size_t>(ref.row)].box
                                                                                 : nullptr;
    };
    switch (ref.box) {
    case BasicBox::MotorData: return at(motorData_);
    case BasicBox::TachRating: return tachRating_;
    case BasicBox::MaxSpeed: return at(maxSpeed_);
    case BasicBox::Ref: return at(ref_);
    case BasicBox::JogRef: return jogRef_.box;
    case BasicBox::RunAccelDecel: return at(runAccelDecel_);
    case BasicBox::JogAccelDecel: return at(jogAccelDecel_);
    case BasicBox::CurrentLimit: return at(currentLimit_);
    case BasicBox::None: break;
    }
    return nullptr;
}

QString FormWizardBasic::currentHelpTopic() const { return core_.frame().helpTopic(); }

void FormWizardBasic::backClicked()
{
    core_.back();
    refresh();
}

void FormWizardBasic::nextClicked()
{
    // Refresh comes first so the page holding the failed box is already shown; setFocus then also
    // runs eventFilter's FocusIn path.
    const StepCheck check = core_.next();
    refresh();
    if (!check.passed)
        if (QLineEdit* failed = box(check.focus))
            failed->setFocus(Qt::OtherFocusReason);
}

void FormWizardBasic::finishClicked()
{
    const std::optional<WritePlan> plan = core_.finish();
    // No plan means the core refused to finish; nothing is written and the dialog stays open.
    if (!plan)
        return;
    runWritePlan(*plan, model_, QStringLiteral("Basic Setup Wizard: Finish"));
    accept();
}

void FormWizardBasic::changeModel()
{
    // Modal; its help requests go to this wizard's help seam.
    FormSelectDriveModel dialog(model_, this,
                                [this](QWidget* owner, const QString& topic) { help_.showTopic(owner, topic); });
    dialog.exec();
    // Drive data is reloaded whatever the dialog's result, then mirrored by refresh.
    core_.SetDriveData();
    refresh();
}

void runBasicWizard(ParameterModel& model, HelpSeam& help, QWidget* mainWindow)
{
    // Lives on the stack; exec blocks until the wizard closes.
    FormWizardBasic wizard(model, help, mainWindow);
    wizard.exec();
}

}  // namespace vantrel::wizards
