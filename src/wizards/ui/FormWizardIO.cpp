/*
 * Builds the I/O wizard's pages of widgets and keeps them in step with the IOWizard core. Each
 * widget handler passes the user's click, pick or typing to the core and then calls refresh.
 * refresh rewrites every page from core_.state() with signals blocked, so writing a value never
 * feeds back into the core. When a watched entry box loses focus, eventFilter reports it to the
 * core. Back, Next and Finish also go through the core, which decides the shown page, the enabled
 * buttons and, on a failed Next, the box to focus. A timer repaints the calibration status line
 * while the core's calibration view asks for it.
 */
#include "wizards/ui/FormWizardIO.h"

#include "help/HelpSeam.h"
#include "model/ParameterModel.h"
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
#include <QTimer>

#include <memory>
#include <vector>

namespace vantrel::wizards {
namespace {

// Client area, page and button bar in twips, as for the basic wizard (same outer size).
constexpr int kClientWidth = 8325;
constexpr int kClientHeight = 4635;
constexpr int kPageWidth = 8055;
constexpr int kPageHeight = 3855;
// Top of the navigation button row, handed to WizardDialog together with the client and page sizes
// above.
constexpr int kButtonTop = 4140;
// Left edge shared by every page's heading and intro lines; kHeadingWidth is their common width.
constexpr int kLeft = 2880;
constexpr int kHeadingWidth = 4695;
// Period of the calibration status poll; refresh starts and stops the timer as the core's
// calibration view asks.
constexpr int kUpdateIntervalMs = 500;

// Top-left aligned label at a twip rectangle; wrap lets a long text break over the given height
// instead of staying on one line.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height, bool wrap = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(twips(left, top, width, height));
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Used for captions that sit just left of a box, so the text ends against the box.
QLabel* rightLabel(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    QLabel* l = label(parent, text, left, top, width, height);
    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return l;
}

// Every page title goes to the same place, 240 twips down at kLeft, in the label's own font made
// bold.
QLabel* heading(QWidget* parent, const QString& text)
{
    QLabel* l = label(parent, text, kLeft, 240, kHeadingWidth, 255);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    l->setObjectName(QStringLiteral("Heading"));
    return l;
}

// Its children are placed in twips relative to the frame; fitFrames, called after all pages exist,
// passes each such frame to fitFrameContents.
QGroupBox* frame(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height)
{
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(twips(left, top, width, height));
    return f;
}

// The id is the value checkOnly and the idClicked handlers use for this button. The given height
// goes through markHeight together with the button before it is applied.
QRadioButton* option(QWidget* parent, QButtonGroup* group, int id, const QString& name, const QString& text, int left,
                     int top, int width, int height = 255)
{
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    const QRect place = twips(left, top, width, height);
    b->setGeometry(place.x(), place.y(), place.width(), markHeight(*b, place.height()));
    group->addButton(b, id);
    return b;
}

// Every list has the same 315-twip height; only left, top and width vary.
QComboBox* dropDown(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(twips(left, top, width, 315));
    return c;
}

// Drives a whole radio group from one value held by the core: the button whose id equals id is set
// checked, and each other one is set unchecked.
void checkOnly(QButtonGroup* group, int id)
{
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == id);
}

// Reloads the lines only when the text list differs, so an unchanged list just gets its selection
// set. Example: items {A,B} over a list holding {A,B} with chosen 1 only selects B. Items {A,C}
// clear and refill the list first.
void setItems(QComboBox* list, const QStringList& items, std::optional<int> chosen)
{
    bool same = list->count() == items.size();
    for (int k = 0; same && k < items.size(); ++k)
        same = list->itemText(k) == items[k];
    if (!same) {
        list->clear();
        list->addItems(items);
    }
    // An empty chosen maps to index -1, which leaves the list with no current line.
    list->setCurrentIndex(chosen ? *chosen : -1);
}

}  // namespace

// The order below matters. The pages must exist before fitFrames adjusts their frames and before
// refresh writes into them, and core_.load() must run before that first refresh so the widgets
// show the loaded state.
FormWizardIO::FormWizardIO(ParameterModel& model, HelpSeam& help, QWidget* parent)
    : WizardDialog(help, kClientWidth, kClientHeight, kPageWidth, kPageHeight, kButtonTop, parent),
      model_(model),
      core_(model)
{
    setObjectName(QStringLiteral("FormWizardIO"));
    setWindowTitle(QStringLiteral("Vantrel I/O Tutorel"));
    // Created stopped; refresh starts it only when the calibration view asks.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdateScreen"));
    timer_->setInterval(kUpdateIntervalMs);
    connect(timer_, &QTimer::timeout, this, &FormWizardIO::updateStatus);
    buildPages();
    fitFrames();
    core_.load();
    refresh();
    // Takes back an application override cursor if one is set.
    finishLoad();
}

FormWizardIO::~FormWizardIO()
{
    // The boxes are deleted after the core; the focus leaving one then must not reach it.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->removeEventFilter(this);
}

// Each entry box is limited by a TypedLength validator and selects all its text on focus. It gets
// this dialog as its event filter so eventFilter sees its focus loss; the destructor removes that
// filter again from every line edit.
QLineEdit* FormWizardIO::entryBox(QWidget* parent, const char* name, int left, int top, int width, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(twips(left, top, width, 285));
    box->setValidator(new TypedLength(maxLength, box));
    selectAllOnFocus(box);
    box->installEventFilter(this);
    return box;
}

// Pages are filled by index 0 to 10. These indexes must match the step numbers the core hands to
// showPage through CurrentStep, since showPage uses them as stack indexes.
void FormWizardIO::buildPages()
{
    for (int i = 0; i < kPageCount; ++i)
        new PagePicture(page(i));

    QWidget* p = page(0);
    heading(p, QStringLiteral("Introduction!"));
    label(p, QStringLiteral("This Tutorel (Wizard) will help you setup the Zolte Qel I/O."), kLeft, 600, kHeadingWidth,
          255, true);
    label(p, QStringLiteral("You can press Back at any time to change your selections."), kLeft, 960, kHeadingWidth, 255,
          true);
    label(p, QStringLiteral("Please click Next to begin."), kLeft, 1320, kHeadingWidth, 255);

    p = page(1);
    heading(p, QStringLiteral("Select I/O Type."));
    QGroupBox* io = frame(p, "FrameIO", QStringLiteral("I/O"), 3360, 960, 2415, 615);
    // Ids 0 and 1 are cast straight to IODirection, and refresh casts that enum back to int, so
    // the ids must follow the enum's order.
    direction_ = new QButtonGroup(this);
    option(io, direction_, 0, QStringLiteral("OptionInputsOutputs(0)"), QStringLiteral("&Inputs"), 240, 240, 975);
    option(io, direction_, 1, QStringLiteral("OptionInputsOutputs(1)"), QStringLiteral("&Outputs"), 1320, 240, 975);
    // Every handler follows this pattern: give the value to the core, then refresh, so widgets
    // that depend on it, even on other pages, follow at once.
    connect(direction_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectDirection(static_cast<IODirection>(id));
        refresh();
    });

    buildSelectInput(page(2));

    p = page(3);
    heading(p, QStringLiteral("Select the destination parameter."));
    label(p, QStringLiteral("The destination parameter is the parameter that this input will control."), kLeft, 720,
          kHeadingWidth, 495, true);
    // Wider than the design: the lines carry the parameters' whole names.
    destination_ = dropDown(p, "ComboDestination", 3480, 1560, 4455);
    // activated fires only on the user's pick, not when setItems sets the selection; the line
    // index goes to the core unchanged.
    connect(destination_, &QComboBox::activated, this, [this](int line) {
        core_.selectDestination(line);
        refresh();
    });

    p = page(4);
    heading(p, QStringLiteral("Select analog input type and polarity."));
    frameInputType_ = frame(p, "FrameInputType", QStringLiteral("Type"), 2880, 960, 1335, 1215);
    analogType_ = new QButtonGroup(this);
    option(frameInputType_, analogType_, 0, QStringLiteral("OptionAnalogType(0)"), QStringLiteral("&Current"), 240, 360, 855);
    option(frameInputType_, analogType_, 1, QStringLiteral("OptionAnalogType(1)"), QStringLiteral("&Voltage"), 240, 720, 975);
    connect(analogType_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectAnalogType(id);
        refresh();
    });
    QGroupBox* polarity = frame(p, "FramePolarity", QStringLiteral("Polarity"), 4440, 960, 1455, 1215);
    polarity_ = new QButtonGroup(this);
    option(polarity, polarity_, 0, QStringLiteral("OptionPolarity(0)"), QStringLiteral("&Unipolar"), 360, 360, 975);
    option(polarity, polarity_, 1, QStringLiteral("OptionPolarity(1)"), QStringLiteral("B&ipolar"), 360, 720, 855);
    connect(polarity_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectPolarity(id);
        refresh();
    });
    rangeText_ = label(p, QString(), 2880, 2520, 4575, 855, true);
    rangeText_->setObjectName(QStringLiteral("LabelTypeAndPolarity(1)"));

    buildCalibration(page(5));
    // The returned widget sets are kept so refresh, eventFilter and focusTarget can reach the rows
    // of both bias/gain pages.
    inputPage_ = buildBiasGain(page(6), false);
    buildSelectOutput(page(7));

    p = page(8);
    heading(p, QStringLiteral("Select the source parameter."));
    label(p, QStringLiteral("The source parameter is the parameter that will control this output."), kLeft, 720,
          kHeadingWidth, 495, true);
    source_ = dropDown(p, "ComboSource", 3240, 1320, 4695);
    connect(source_, &QComboBox::activated, this, [this](int line) {
        core_.selectSource(line);
        refresh();
    });

    outputPage_ = buildBiasGain(page(9), true);

    p = page(10);
    heading(p, QStringLiteral("Finished!"));
    label(p, QStringLiteral("The Tutorel has finished collecting information."), kLeft, 720, kHeadingWidth, 255);
    finishText_ = label(p, QString(), kLeft, 1080, kHeadingWidth, 1095, true);
    finishText_->setObjectName(QStringLiteral("LabelFinish(2)"));
    saveBox_ = new QCheckBox(QStringLiteral("&Save Parameters in Drive"), p);
    saveBox_->setObjectName(QStringLiteral("CheckSaveDriveParameters"));
    saveBox_->setGeometry(twips(3240, 2280, 2415, 255));
    // No refresh follows: the box already shows the new value, and the next refresh sets it from
    // saveDriveParameters anyway.
    connect(saveBox_, &QCheckBox::clicked, this, [this](bool checked) { core_.setSaveDriveParameters(checked); });
}

// Kind ids 0 to 2 are cast to InputKind, so they must follow that enum's order. Inputs are
// numbered from 0 but labelled from 1, stacked 240 twips apart; for example, id 2 reads "Input 3"
// at top 720.
void FormWizardIO::buildSelectInput(QWidget* p)
{
    heading(p, QStringLiteral("Select input."));
    QGroupBox* types = frame(p, "Frame1", QStringLiteral("Input Type"), 3120, 720, 3495, 615);
    inputType_ = new QButtonGroup(this);
    option(types, inputType_, 0, QStringLiteral("OptionInputType(0)"), QStringLiteral("&Analog"), 240, 240, 855);
    option(types, inputType_, 1, QStringLiteral("OptionInputType(1)"), QStringLiteral("&Digital"), 1200, 240, 855);
    option(types, inputType_, 2, QStringLiteral("OptionInputType(2)"), QStringLiteral("F&requency"), 2160, 240, 1095);
    connect(inputType_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectInputType(static_cast<InputKind>(id));
        refresh();
    });
    QGroupBox* inputs = frame(p, "Frame2", QStringLiteral("Input"), 3120, 1440, 3495, 2055);
    input_ = new QButtonGroup(this);
    for (int k = 0; k < kInputOptionCount; ++k)
        option(inputs, input_, k, QStringLiteral("OptionInput(%1)").arg(k), QStringLiteral("Input &%1").arg(k + 1), 240,
               240 + 240 * k, 975, 240);
    connect(input_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectInput(id);
        refresh();
    });
}

// Two mirrored frames are built: k 0 for the 0% point and k 1 for the 100% point. Each lambda
// captures k, so the core learns which point's box or Auto button changed.
void FormWizardIO::buildCalibration(QWidget* p)
{
    heading(p, QStringLiteral("Calibrate Input."));
    calInstruction_ = label(p, QString(), kLeft, 600, 4815, 735, true);
    calInstruction_->setObjectName(QStringLiteral("LabelCalibrate(1)"));
    rightLabel(p, QStringLiteral("Status:"), 2760, 1440, 615, 255);
    // Wider than the design's 375 twips: "-2048" and "60000" must fit.
    status_ = label(p, QString(), 3480, 1440, 900, 255);
    status_->setObjectName(QStringLiteral("LabelStatus"));
    const char* const titles[] = {"0% Calibration", "100% Calibration"};
    const char* const autoCaptions[] = {"0% Auto", "100% Auto"};
    for (int k = 0; k < 2; ++k) {
        QGroupBox* f = frame(p, k == 0 ? "Frame0Cal" : "Frame100Cal", QString::fromLatin1(titles[k]), k == 0 ? 2640 : 4920,
                             1800, 2055, 1815);
        const auto i = static_cast<std::size_t>(k);
        calUnit_[i] = rightLabel(f, QString(), 120, 390, 855, 255);
        calBox_[i] = entryBox(f, k == 0 ? "TextCal(0)" : "TextCal(1)", 1080, 360, 735, 5);
        actualUnit_[i] = rightLabel(f, QString(), 240, 750, 735, 255);
        actualBox_[i] = entryBox(f, k == 0 ? "TextActual(0)" : "TextActual(1)", 1080, 720, 735, 5);
        record_[i] = new QPushButton(QString::fromLatin1(autoCaptions[k]), f);
        record_[i]->setObjectName(QStringLiteral("CommandRecord(%1)").arg(k));
        record_[i]->setGeometry(twips(480, 1200, 1095, 375));
        // Without auto-default, Return typed in a calibration box does not press an Auto button.
        record_[i]->setAutoDefault(false);
        // textChanged also fires on programmatic writes, which is why refresh writes core text
        // back through setText with the box's signals blocked.
        connect(calBox_[i], &QLineEdit::textChanged, this, [this, k](const QString& t) {
            core_.setCalText(k, t);
            refresh();
        });
        connect(actualBox_[i], &QLineEdit::textChanged, this, [this, k](const QString& t) {
            core_.setActualText(k, t);
            refresh();
        });
        connect(record_[i], &QPushButton::clicked, this, [this, k] {
            core_.recordAuto(k);
            refresh();
        });
    }
}

// Kind ids 0 to 2 are cast to OutputKind and must follow its order. frameFreqDigMode_ is kept so
// refresh can enable it from freqDigModeEnabled.
void FormWizardIO::buildSelectOutput(QWidget* p)
{
    heading(p, QStringLiteral("Select output."));
    QGroupBox* types = frame(p, "FrameOutputType", QStringLiteral("Output Type"), 3240, 720, 3495, 615);
    outputType_ = new QButtonGroup(this);
    option(types, outputType_, 0, QStringLiteral("OptionOutputType(0)"), QStringLiteral("&Analog"), 240, 240, 855);
    option(types, outputType_, 1, QStringLiteral("OptionOutputType(1)"), QStringLiteral("Fr&eq/Digital"), 1200, 240, 1215);
    option(types, outputType_, 2, QStringLiteral("OptionOutputType(2)"), QStringLiteral("&Relay"), 2520, 240, 855);
    connect(outputType_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectOutputType(static_cast<OutputKind>(id));
        refresh();
    });
    QGroupBox* outputs = frame(p, "FrameOutput", QStringLiteral("Output"), 3240, 1440, 3495, 1095);
    output_ = new QButtonGroup(this);
    for (int k = 0; k < kOutputOptionCount; ++k)
        option(outputs, output_, k, QStringLiteral("OptionOutput(%1)").arg(k), QStringLiteral("Output &%1").arg(k + 1), 240,
               240 + 240 * k, 1335, 195);
    connect(output_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectOutput(id);
        refresh();
    });
    frameFreqDigMode_ = frame(p, "FrameFreqDigMode", QStringLiteral("Freq/Digital Mode"), 3240, 2640, 3495, 855);
    freqDigMode_ = new QButtonGroup(this);
    option(frameFreqDigMode_, freqDigMode_, 0, QStringLiteral("OptionFreqDigMode(0)"), QStringLiteral("Fre&quency"), 240,
           240, 1455, 195);
    option(frameFreqDigMode_, freqDigMode_, 1, QStringLiteral("OptionFreqDigMode(1)"), QStringLiteral("&Digital"), 240,
           480, 1455, 195);
    connect(freqDigMode_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.selectFreqDigMode(id);
        refresh();
    });
}

// One builder serves both bias/gain pages; output selects wider captions, a shifted box column and
// a different name prefix. Each row puts a text box and a list at the same place, and
// refreshBiasGain shows at most one of them. Example: input row 1 gets TextBiasGain(1) and
// ComboBiasGain(1).
FormWizardIO::BiasGainPageWidgets FormWizardIO::buildBiasGain(QWidget* p, bool output)
{
    BiasGainPageWidgets w;
    w.heading = heading(p, QString());
    const int captionLeft = output ? 2880 : 3000;
    const int captionWidth = output ? 1695 : 975;
    const int boxLeft = output ? 4680 : 4080;
    const int unitsLeft = output ? 5640 : 5040;
    const int unitsWidth = output ? 2055 : 1815;
    const QString prefix = output ? QStringLiteral("OutputBiasGain") : QStringLiteral("BiasGain");
    for (int row = 0; row < 2; ++row) {
        BiasGainRowWidgets& r = w.rows[static_cast<std::size_t>(row)];
        // Two lines high with room for a larger desktop font.
        r.instruction = label(p, QString(), row == 0 ? 2880 : captionLeft, 720, 4815, 420, true);
        r.instruction->setObjectName(QStringLiteral("Label%1Instr(%2)").arg(prefix).arg(row));
        r.caption = rightLabel(p, QString(), captionLeft, 1200, captionWidth, 255);
        r.caption->setObjectName(QStringLiteral("Label%1(%2)").arg(prefix).arg(row));
        // The empty name is replaced just below with one built from the prefix and row.
        r.box = entryBox(p, "", boxLeft, 1200, 855, 7);
        r.box->setObjectName(QStringLiteral("Text%1(%2)").arg(prefix).arg(row));
        r.list = dropDown(p, "", boxLeft, 1200, 855);
        r.list->setObjectName(QStringLiteral("Combo%1(%2)").arg(prefix).arg(row));
        r.units = label(p, QString(), unitsLeft, 1230, unitsWidth, 255);
        r.units->setObjectName(QStringLiteral("Label%1Units(%2)").arg(prefix).arg(row));
        // Typing only updates the core, without refresh; the page follows when the box loses
        // focus, since eventFilter refreshes on every focus-out.
        connect(r.box, &QLineEdit::textChanged, this, [this, row, output](const QString& t) {
            if (output)
                core_.setOutputBiasGainText(row, t);
            else
                core_.setInputBiasGainText(row, t);
        });
        // A list pick refreshes at once, unlike typing in the box.
        connect(r.list, &QComboBox::activated, this, [this, row, output](int item) {
            if (output)
                core_.chooseOutputBiasGain(row, item);
            else
                core_.chooseInputBiasGain(row, item);
            refresh();
        });
    }
    w.range = label(p, QString(), captionLeft, output ? 2880 : 2760, 4815, 255);
    w.range->setObjectName(QStringLiteral("Label%1(%2)").arg(prefix).arg(output ? 2 : 3));
    return w;
}

// Only FocusOut is acted on. An actual box or a bias/gain text box tells the core which row it
// was; any other watched box, such as a calibration box, just triggers the refresh. The event then
// goes on to WizardDialog's filter in every case.
bool FormWizardIO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int k = 0; k < 2; ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (watched == actualBox_[i])
                core_.actualLostFocus(k);
            else if (watched == inputPage_.rows[i].box)
                core_.inputBiasGainLostFocus(k);
            else if (watched == outputPage_.rows[i].box)
                core_.outputBiasGainLostFocus(k);
        }
        refresh();
    }
    return WizardDialog::eventFilter(watched, event);
}

// Writes core text into a box without emitting textChanged, so the core is not told its own value
// back. Equal text returns early, leaving the cursor and selection untouched. After a write, a
// TypedLength validator gets setShown with the new length.
void FormWizardIO::setText(QLineEdit* box, const QString& text)
{
    if (box->text() == text)
        return;
    const QSignalBlocker block(box);
    box->setText(text);
    if (auto* limit = dynamic_cast<TypedLength*>(const_cast<QValidator*>(box->validator())))
        limit->setShown(text.size());
}

// Copies one BiasGainView into a page: texts, list items and choices, then positions from the
// view's tops, then visibility. A shown row shows the box or the list by listShown; a hidden row
// hides all five widgets. Example: top 1200 puts caption, box and list at 1200 and the units 30
// twips lower, at 1230.
void FormWizardIO::refreshBiasGain(const BiasGainPageWidgets& w, const BiasGainView& view,
                                   const std::array<QString, 2>& texts, const std::array<std::optional<int>, 2>& choices,
                                   bool output)
{
    w.heading->setText(view.heading);
    const int captionLeft = output ? 2880 : 3000;
    for (std::size_t row = 0; row < 2; ++row) {
        const BiasGainRow& v = view.rows[row];
        const BiasGainRowWidgets& r = w.rows[row];
        r.instruction->setText(v.instruction);
        r.caption->setText(v.caption);
        r.units->setText(v.units);
        setText(r.box, texts[row]);
        {
            // refresh does not block these lists in its own set, so they are blocked here while
            // their items and choice are set.
            const QSignalBlocker block(r.list);
            setItems(r.list, view.listItems, choices[row]);
        }
        // These lefts must match buildBiasGain's: row 0 always at 2880, row 1 at the caption
        // column.
        r.instruction->move(twips(row == 0 ? 2880 : captionLeft, v.instructionTop, 0, 0).topLeft());
        r.caption->move(r.caption->x(), twips(0, v.top, 0, 0).y());
        r.box->move(r.box->x(), twips(0, v.top, 0, 0).y());
        r.list->move(r.list->x(), twips(0, v.top, 0, 0).y());
        r.units->move(r.units->x(), twips(0, v.top + 30, 0, 0).y());
        r.instruction->setVisible(v.shown);
        r.caption->setVisible(v.shown);
        r.units->setVisible(v.shown);
        r.box->setVisible(v.shown && !v.listShown);
        r.list->setVisible(v.shown && v.listShown);
    }
    w.range->setText(view.rangeLine);
}

// Rewrites every page in page order, then shows the core's step. The blockers for groups, lists
// and the save box live until refresh returns, so no signal from them reaches the core while
// values are written. Entry boxes go through setText, which blocks each box itself.
void FormWizardIO::refresh()
{
    const IOWizardState& s = core_.state();
    std::vector<std::unique_ptr<QSignalBlocker>> blocked;
    for (QObject* o : std::initializer_list<QObject*>{direction_, inputType_, input_, destination_, analogType_,
                                                       polarity_, outputType_, output_, freqDigMode_, source_, saveBox_})
        blocked.push_back(std::make_unique<QSignalBlocker>(o));
    checkOnly(direction_, static_cast<int>(s.direction));
    checkOnly(inputType_, static_cast<int>(s.inputKind));
    checkOnly(input_, s.inputIndex);
    // kInputOptionCount buttons were built, so button(k) exists for each k here; disabled ones
    // stay visible but greyed.
    for (int k = 0; k < kInputOptionCount; ++k)
        input_->button(k)->setEnabled(s.inputEnabled[static_cast<std::size_t>(k)]);
    setItems(destination_, s.destinations.items, s.destinations.selected);
    checkOnly(analogType_, s.analogType);
    frameInputType_->setEnabled(s.analogTypeEnabled);
    checkOnly(polarity_, s.polarity);
    rangeText_->setText(s.rangeText);

    const CalibrationView& c = s.calibration;
    calInstruction_->setText(c.instruction);
    for (std::size_t k = 0; k < 2; ++k) {
        calUnit_[k]->setText(c.calUnit);
        actualUnit_[k]->setText(c.levelUnit);
        actualUnit_[k]->setVisible(c.levelBoxesShown);
        actualBox_[k]->setVisible(c.levelBoxesShown);
        setText(calBox_[k], s.calText[k]);
        setText(actualBox_[k], s.actualText[k]);
        record_[k]->setEnabled(c.autoEnabled);
    }
    // The timer starts only on the change from stopped to running, with one immediate update so
    // the status line is not blank for the first interval. While it is running it is left alone,
    // and it stops whenever the core no longer asks.
    if (c.timerRunning && !timer_->isActive()) {
        updateStatus();
        timer_->start();
    } else if (!c.timerRunning) {
        timer_->stop();
    }

    refreshBiasGain(inputPage_, s.inputView, s.inputBiasGainText, s.inputBiasGainChoice, false);
    checkOnly(outputType_, static_cast<int>(s.outputKind));
    checkOnly(output_, s.outputIndex);
    for (int k = 0; k < kOutputOptionCount; ++k)
        output_->button(k)->setEnabled(s.outputEnabled[static_cast<std::size_t>(k)]);
    checkOnly(freqDigMode_, s.freqDigMode);
    frameFreqDigMode_->setEnabled(s.freqDigModeEnabled);
    setItems(source_, s.sources.items, s.sources.selected);
    refreshBiasGain(outputPage_, s.outputView, s.outputBiasGainText, s.outputBiasGainChoice, true);

    // CRLF line ends in the core's finish text become plain newlines for the label.
    finishText_->setText(QString(core_.frame().finishText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    saveBox_->setEnabled(core_.frame().saveBoxEnabled());
    saveBox_->setChecked(s.saveDriveParameters);

    // Last, so every page is filled and its visibilities are set before a page turn picks the
    // first visible box to focus.
    showPage(core_.frame().CurrentStep(), core_.frame().buttons());
}

// Called by the timer each interval and once as refresh starts it.
void FormWizardIO::updateStatus() { status_->setText(core_.statusText()); }

// Rows outside 0..1 and IOBox::None give nullptr, so a failed check with nothing to point at moves
// no focus.
QWidget* FormWizardIO::focusTarget(IOBoxRef ref) const
{
    if (ref.row < 0 || ref.row > 1)
        return nullptr;
    const auto row = static_cast<std::size_t>(ref.row);
    switch (ref.box) {
    case IOBox::Cal: return calBox_[row];
    case IOBox::InputBiasGainText: return inputPage_.rows[row].box;
    case IOBox::InputBiasGainList: return inputPage_.rows[row].list;
    case IOBox::OutputBiasGainText: return outputPage_.rows[row].box;
    case IOBox::OutputBiasGainList: return outputPage_.rows[row].list;
    case IOBox::None: break;
    }
    return nullptr;
}

QString FormWizardIO::currentHelpTopic() const { return core_.frame().helpTopic(); }

void FormWizardIO::backClicked()
{
    core_.back();
    refresh();
}

// The core decides whether the step passes and moves. refresh shows the result first, so focus on
// the failing box is set after, and overrides, the focus choice of any page turn.
void FormWizardIO::nextClicked()
{
    const IOStepCheck check = core_.next();
    refresh();
    if (!check.passed)
        if (QWidget* failed = focusTarget(check.focus))
            failed->setFocus(Qt::OtherFocusReason);
}

void FormWizardIO::finishClicked()
{
    // An empty plan leaves the wizard open on its current page.
    const std::optional<WritePlan> plan = core_.finish();
    if (!plan)
        return;
    runWritePlan(*plan, model_, QStringLiteral("I/O Wizard: Finish"));
    // accept passes through done, so the core is closed and the timer stopped on Finish as well.
    accept();
}

void FormWizardIO::done(int result)
{
    // Cancel, Esc, the close box and Finish: the shown page's leave action gives back the poll
    // demand of the calibration page.
    core_.close();
    // Stopped here as well, so no status poll reaches the core after the dialog closes.
    timer_->stop();
    WizardDialog::done(result);
}

void runIOWizard(ParameterModel& model, HelpSeam& help, QWidget* mainWindow)
{
    // The wizard lives on the stack for the modal exec and is destroyed as soon as exec returns.
    FormWizardIO wizard(model, help, mainWindow);
    wizard.exec();
}

}  // namespace vantrel::wizards
