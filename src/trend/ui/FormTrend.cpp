/*
 * Runs the trend window: a plot with its legend table, cursor readings, trigger controls and
 * export and print buttons around one trend::Trend. The Trend is fed by a TrendSampler, which
 * takes rounds from an online source. tick() feeds the sampler and marks dirty_. A 200 ms timer
 * then calls refresh, and updatePlot turns trend::plotPoints into three graphs per trace and fills
 * in the legend rows, cursors and trigger text. Most user changes go through Trend setters, set
 * dirty_ and call remember() to save the settings. CSV, PNG, SVG and print output share save() and
 * drawPicture, which restyles the plot for one drawing and then puts the screen styling back.
 */
#include "trend/ui/FormTrend.h"

#include "help/HelpSeam.h"
#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "model/DateTimeText.h"
#include "model/ParameterModel.h"
#include "model/ValueText.h"
#include "model/ui/PrintCommand.h"
#include "model/ui/SystemPrinter.h"
#include "widgets/DialogLayout.h"
#include "widgets/ExportFileDialog.h"
#include "trend/PlotPoints.h"
#include "trend/TrendFiles.h"
#include "trend/ui/AddTraceDialog.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace vantrel {
namespace {

// The most redraws a second: the emulation ticks twice, the line gives many more rounds; five
// keep a live plot moving at a small share of a core.
constexpr int kRedrawMs = 200;
// How near to the level line, in pixels, a press picks the line up.
constexpr int kLevelGrip = 5;

// The sizes a picture is exported at, in pixels; the first is the default. Larger than the
// window, so a picture holds more than a screenshot would.
struct PictureSize {
    int width;
    int height;
};
constexpr PictureSize kPictureSizes[] = {{1600, 900}, {1920, 1080}, {3840, 2160}};
// The title's size over the plot's text, in points.
constexpr double kTitleLarger = 3;

// The order matches the header labels set on legend_. ColumnCursor + k gives cursor 2's column for
// k = 1, and ColumnCount bounds the resize-mode loop.
enum LegendColumn { ColumnTrace, ColumnNow, ColumnMin, ColumnMax, ColumnCursor, ColumnCursor2, ColumnDelta, ColumnCount };

// QColor::fromRgb(QRgb) ignores the alpha byte, so the 0xRRGGBB values stored for traces give
// opaque colours.
QColor colorOf(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// A solid 12 by 12 pixel square of the trace's colour, shown in the legend's Trace column and in
// the trigger chooser.
QIcon swatch(std::uint32_t rgb)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(colorOf(rgb));
    return QIcon(pixmap);
}

// The clock time axis: QCustomPlot's date ticks (whole seconds, minutes, hours of the day) for
// a plot whose x coordinates are seconds since the epoch.
class ClockTicker : public QCPAxisTickerDateTime {
public:
    ClockTicker()
    {
        setDateTimeFormat(QStringLiteral("HH:mm:ss"));
        setDateTimeSpec(Qt::LocalTime);
    }

protected:
    // Steps of whole seconds: a label of 2.5 s steps would read 00, 02, 05, 07.
    double getTickStep(const QCPRange& range) override
    {
        const double step = QCPAxisTickerDateTime::getTickStep(range);
        // Only the 2.5 s step is replaced: for example, a range whose base step is 2.5 gets ticks
        // every 2 s.
        return step == 2.5 ? 2.0 : step;
    }
};

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Auto-default off, so Enter typed in the trigger's level line does not press one of these
    // buttons.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

FormTrend::FormTrend(ParameterModel& model, HelpSeam* help, TrendEnvironment environment, QWidget* parent)
    : QWidget(parent), model_(model), help_(help), environment_(std::move(environment)), trend_(model)
{
    setObjectName(QStringLiteral("FormTrend"));
    setWindowTitle(QStringLiteral("Trend"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));
    elapsed_.start();
    // Without an injected clock, trend time is seconds on elapsed_. It has just been started, so
    // that clock begins near 0.
    if (!environment_.clock)
        environment_.clock = [this] { return static_cast<double>(elapsed_.elapsed()) / 1000.0; };
    // The origin is wall time minus the clock's current reading, so trend time t maps to origin +
    // t. For example, a clock reading 12.5 puts the origin 12.5 s before now.
    trend_.setOrigin(environment_.origin.isValid()
                         ? environment_.origin
                         : QDateTime::currentDateTime().addMSecs(-std::llround(environment_.clock() * 1000.0)));
    if (!environment_.chooseSaveFile) {
        // "Trend line4 2024-05-01.csv": what was recorded from (the drive, or the table the
        // emulation runs on), and when.
        environment_.chooseSaveFile = [this](QWidget* owner, const QString& caption, const QString& filter) {
            // Counts as online only if the seam has an online object and it reports online.
            // Otherwise the name comes from the open table file's base name.
            const bool online = model_.seam().online && model_.seam().online->isOnline();
            const QString source = online ? QStringLiteral("drive")
                                                     : QFileInfo(GetFileNameFromPath(model_.state().FileName)).completeBaseName();
            // value_or gives an empty path on cancel, which save() treats as a cancel.
            return chooseExportFile(owner, caption, filter,
                                    exportFileName(QStringLiteral("Trend ") + source, QDate::currentDate()))
                .value_or(QString());
        };
    }
    // An injected source is taken over; otherwise the window owns its own OnlineRounds.
    online_ = environment_.online ? std::move(environment_.online) : std::make_unique<trend::OnlineRounds>();
    settings_ = environment_.settingsFile.isEmpty() ? std::make_unique<trend::TrendSettings>()
                                                    : std::make_unique<trend::TrendSettings>(environment_.settingsFile);
    // Loaded before buildControls, so the span, Normalise and trigger controls start from the
    // saved values.
    settings_->load(trend_);
    // The sampler keeps references to trend_ and *online_, which is why the destructor resets it
    // first.
    sampler_ = std::make_unique<trend::TrendSampler>(trend_, *online_, environment_.clock);

    buildControls();
    // Creates the graphs, legend rows and trigger choices for the traces the settings brought
    // back.
    rebuildTraces();
    if (help_)
        installHelpKey(this, QString::fromLatin1(topic::Trend), *help_);

    redraw_ = new QTimer(this);
    redraw_->setObjectName(QStringLiteral("TimerRedraw"));
    redraw_->setInterval(kRedrawMs);
    connect(redraw_, &QTimer::timeout, this, [this] {
        const trend::Round* newest = trend_.store().newest();
        // Redraws when something marked the plot dirty, or when live data has run past the right
        // edge of the x axis while not paused.
        if (dirty_ || (newest && !trend_.paused() && plotX(newest->time) > plot_->xAxis->range().upper))
            refresh();
    });
    redraw_->start();
}

FormTrend::~FormTrend()
{
    // The sampler lets go of the online source before the source goes.
    sampler_.reset();
}

void FormTrend::buildControls()
{
    add_ = button(QStringLiteral("&Add..."), QStringLiteral("CommandAdd"), this);
    remove_ = button(QStringLiteral("&Remove"), QStringLiteral("CommandRemove"), this);
    hide_ = button(QStringLiteral("&Hide"), QStringLiteral("CommandHide"), this);
    color_ = button(QStringLiteral("C&olor..."), QStringLiteral("CommandColor"), this);
    auto* spanLabel = new QLabel(QStringLiteral("S&pan:"), this);
    span_ = new QComboBox(this);
    span_->setObjectName(QStringLiteral("ComboSpan"));
    for (int seconds : trend::kSpans)
        span_->addItem(trend::spanText(seconds), seconds);
    // Selects the loaded span. A span not among kSpans makes findData return -1 and leaves the
    // combo with no selection.
    span_->setCurrentIndex(span_->findData(trend_.span()));
    spanLabel->setBuddy(span_);
    normalise_ = new QCheckBox(QStringLiteral("&Normalise"), this);
    normalise_->setObjectName(QStringLiteral("CheckNormalise"));
    normalise_->setChecked(trend_.normalise());
    clockTime_ = new QCheckBox(QStringLiteral("Cloc&k Time"), this);
    clockTime_->setObjectName(QStringLiteral("CheckClockTime"));
    pause_ = button(QStringLiteral("Pa&use"), QStringLiteral("CommandPause"), this);
    // Checkable so its checked state can mirror Trend::paused, which updatePlot sets on every
    // redraw.
    pause_->setCheckable(true);
    auto* clear = button(QStringLiteral("Cl&ear..."), QStringLiteral("CommandClear"), this);
    holdsFrom_ = new QLabel(this);
    holdsFrom_->setObjectName(QStringLiteral("LabelHoldsFrom"));

    auto* top = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{add_, remove_, hide_, color_, spanLabel, span_, normalise_, clockTime_, pause_, clear})
        top->addWidget(w);
    top->addStretch(1);

    plotFrame_ = new QFrame(this);
    plotFrame_->setObjectName(QStringLiteral("FramePlot"));
    plotFrame_->setFrameShape(QFrame::Box);
    plotFrame_->setLineWidth(2);
    plot_ = new QCustomPlot(plotFrame_);
    plot_->setObjectName(QStringLiteral("Plot"));
    plot_->setFocusPolicy(Qt::StrongFocus);
    plot_->setToolTip(QStringLiteral("Wheel: zoom. Drag: pan. Click or Left/Right: cursor 1. Shift+click or "
                                     "Shift+Left/Right: cursor 2. Space: pause."));
    // The filter watches the plot's focus in and out to draw the focus mark on its frame.
    plot_->installEventFilter(this);
    // On screen the list under the plot is the legend; pictures carry their own.
    plot_->legend->setVisible(false);
    // Places the legend at the top left while it sits in the inset. drawPicture puts it back there
    // with the same alignment.
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    // One straight line and one time label per cursor: cursor 1 dashed, cursor 2 dash-dotted. Both
    // stay hidden until the trend has that cursor.
    for (std::size_t k = 0; k < cursorLines_.size(); ++k) {
        cursorLines_[k] = new QCPItemStraightLine(plot_);
        cursorLines_[k]->setPen(QPen(QColor(0x40, 0x40, 0x40), 1, k == 0 ? Qt::DashLine : Qt::DashDotLine));
        cursorLines_[k]->setVisible(false);
        // The cursor's time at the top of its line.
        cursorTimes_[k] = new QCPItemText(plot_);
        cursorTimes_[k]->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
        cursorTimes_[k]->position->setTypeX(QCPItemPosition::ptPlotCoords);
        // x in plot coordinates follows the cursor's time, and y as an axis-rect ratio of 0 pins
        // the label to the top edge.
        cursorTimes_[k]->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        cursorTimes_[k]->position->setCoords(0, 0);
        cursorTimes_[k]->setBrush(QBrush(Qt::white));
        cursorTimes_[k]->setPen(QPen(QColor(0x40, 0x40, 0x40)));
        cursorTimes_[k]->setPadding(QMargins(3, 1, 3, 1));
        // Not clipped, so a label near either end is drawn whole past the axis rect.
        cursorTimes_[k]->setClipToAxisRect(false);
        cursorTimes_[k]->setVisible(false);
    }
    levelLine_ = new QCPItemStraightLine(plot_);
    levelLine_->setVisible(false);
    connect(plot_, &QCustomPlot::mousePress, this, &FormTrend::plotPressed);
    connect(plot_, &QCustomPlot::mouseMove, this, &FormTrend::plotMoved);
    connect(plot_, &QCustomPlot::mouseRelease, this, &FormTrend::plotReleased);
    connect(plot_, &QCustomPlot::mouseWheel, this, &FormTrend::plotWheel);
    // Sets the ticker and label for the Clock Time box's starting state before the first drawing.
    updateTimeAxis();
    auto* frameLayout = new QVBoxLayout(plotFrame_);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(plot_);
    // Starts with the unfocused look. If the plot is not yet visible, this only marks it dirty.
    setFocusMark(false);

    legend_ = new QTreeWidget(this);
    legend_->setObjectName(QStringLiteral("ListLegend"));
    legend_->setRootIsDecorated(false);
    legend_->setUniformRowHeights(true);
    legend_->setHeaderLabels({QStringLiteral("Trace"), QStringLiteral("Now"), QStringLiteral("Min in View"),
                              QStringLiteral("Max in View"), QStringLiteral("At Cursor 1"), QStringLiteral("At Cursor 2"),
                              QStringLiteral("Change")});
    legend_->header()->setStretchLastSection(false);
    legend_->header()->setSectionResizeMode(ColumnTrace, QHeaderView::Stretch);
    for (int c = ColumnNow; c < ColumnCount; ++c)
        legend_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    const int rowHeight = legend_->fontMetrics().height() + 4;
    // Tall enough for the header plus kMaxTraces rows, so every trace the trend can hold shows
    // without scrolling.
    legend_->setFixedHeight(legend_->header()->sizeHint().height() + rowHeight * trend::kMaxTraces + 4);

    auto* triggerLabel = new QLabel(QStringLiteral("&Trigger on:"), this);
    triggerTrace_ = new QComboBox(this);
    triggerTrace_->setObjectName(QStringLiteral("ComboTriggerTrace"));
    // Whole names: "107 I Proportional Gain", not "107 I".
    triggerTrace_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    triggerLabel->setBuddy(triggerTrace_);
    auto* levelLabel = new QLabel(QStringLiteral("&Level:"), this);
    triggerLevel_ = new QLineEdit(this);
    triggerLevel_->setObjectName(QStringLiteral("TextTriggerLevel"));
    // QString::number writes in the C locale, matching the QLocale::c() parse in
    // setTriggerFromControls.
    triggerLevel_->setText(QString::number(trend_.trigger().level));
    // A fixed width: the trigger's state beside it comes and goes without moving the row.
    triggerLevel_->setFixedWidth(triggerLevel_->fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")) + 12);
    levelLabel->setBuddy(triggerLevel_);
    auto* edgeLabel = new QLabel(QStringLiteral("E&dge:"), this);
    triggerEdge_ = new QComboBox(this);
    triggerEdge_->setObjectName(QStringLiteral("ComboTriggerEdge"));
    triggerEdge_->addItems({QStringLiteral("Rising"), QStringLiteral("Falling")});
    triggerEdge_->setCurrentIndex(trend_.trigger().edge == trend::TriggerEdge::Falling ? 1 : 0);
    edgeLabel->setBuddy(triggerEdge_);
    auto* shareLabel = new QLabel(QStringLiteral("&Before trigger:"), this);
    triggerShare_ = new QSpinBox(this);
    triggerShare_->setObjectName(QStringLiteral("SpinTriggerShare"));
    triggerShare_->setRange(0, 100);
    triggerShare_->setSuffix(QStringLiteral(" %"));
    // The stored fraction becomes a percentage: a preShare of 0.25 shows as 25 %.
    triggerShare_->setValue(static_cast<int>(std::lround(trend_.trigger().preShare * 100)));
    shareLabel->setBuddy(triggerShare_);
    arm_ = button(QStringLiteral("Ar&m"), QStringLiteral("CommandArm"), this);
    triggerState_ = new QLabel(this);
    triggerState_->setObjectName(QStringLiteral("LabelTriggerState"));
    // An Ignored horizontal policy keeps a long state text from widening the window; the text is
    // cut instead.
    triggerState_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Two rows: the trace's whole name beside the rest of the trigger would not fit a window of a
    // small screen, and a squeezed chooser cuts the names again.
    auto* triggerRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{triggerLabel, triggerTrace_, levelLabel, triggerLevel_})
        triggerRow->addWidget(w);
    triggerRow->addStretch(1);
    auto* armRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{edgeLabel, triggerEdge_, shareLabel, triggerShare_, arm_})
        armRow->addWidget(w);
    armRow->addWidget(triggerState_, 1);

    cursors_ = new QLabel(this);
    cursors_->setObjectName(QStringLiteral("LabelCursors"));
    cursors_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cursors_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* csv = button(QStringLiteral("Export &CSV..."), QStringLiteral("CommandExportCsv"), this);
    auto* sizeLabel = new QLabel(QStringLiteral("Picture si&ze:"), this);
    pictureSize_ = new QComboBox(this);
    pictureSize_->setObjectName(QStringLiteral("ComboPictureSize"));
    for (const PictureSize& size : kPictureSizes)
        pictureSize_->addItem(QStringLiteral("%1 \u00D7 %2").arg(size.width).arg(size.height), QSize(size.width, size.height));
    pictureSize_->addItem(QStringLiteral("As on screen"), QSize());
    sizeLabel->setBuddy(pictureSize_);
    auto* png = button(QStringLiteral("Export PN&G..."), QStringLiteral("CommandExportPng"), this);
    auto* svg = button(QStringLiteral("Export S&VG..."), QStringLiteral("CommandExportSvg"), this);
    auto* printButton = button(QStringLiteral("Pr&int..."), QStringLiteral("CommandPrint"), this);
    auto* helpButton = button(QStringLiteral("Help"), QStringLiteral("CommandHelp"), this);
    auto* close = button(QStringLiteral("Close"), QStringLiteral("CommandClose"), this);
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{csv, sizeLabel, pictureSize_, png, svg, printButton})
        bottom->addWidget(w);
    bottom->addStretch(1);
    bottom->addWidget(helpButton);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(plotFrame_, 1);
    layout->addWidget(legend_);
    auto* readings = new QHBoxLayout;
    readings->addWidget(cursors_, 1);
    readings->addWidget(holdsFrom_);
    layout->addLayout(readings);
    layout->addLayout(triggerRow);
    layout->addLayout(armRow);
    layout->addLayout(bottom);

    connect(add_, &QPushButton::clicked, this, &FormTrend::chooseTraces);
    connect(remove_, &QPushButton::clicked, this, &FormTrend::removeCurrent);
    connect(hide_, &QPushButton::clicked, this, &FormTrend::toggleHidden);
    connect(color_, &QPushButton::clicked, this, &FormTrend::chooseColor);
    // activated fires only on a user's choice, so the setCurrentIndex above neither sets the span
    // nor saves it.
    connect(span_, &QComboBox::activated, this, [this] {
        trend_.setSpan(span_->currentData().toInt());
        dirty_ = true;
        remember();
    });
    // Connected after setChecked, so loading the saved state at startup neither sets the trend nor
    // writes the settings again.
    connect(normalise_, &QCheckBox::toggled, this, [this](bool on) {
        trend_.setNormalise(on);
        dirty_ = true;
        remember();
    });
    // Clock Time changes only the axis and is not part of the trend, so nothing is saved.
    connect(clockTime_, &QCheckBox::toggled, this, [this] {
        updateTimeAxis();
        dirty_ = true;
        refresh();
    });
    connect(pause_, &QPushButton::clicked, this, &FormTrend::togglePause);
    connect(clear, &QPushButton::clicked, this, &FormTrend::clearAsking);
    // A new current row only marks the plot dirty. The Hide/Show caption follows on the next timer
    // redraw.
    connect(legend_, &QTreeWidget::currentItemChanged, this, [this] { dirty_ = true; });
    connect(triggerTrace_, &QComboBox::activated, this, &FormTrend::setTriggerFromControls);
    connect(triggerEdge_, &QComboBox::activated, this, &FormTrend::setTriggerFromControls);
    // valueChanged fires on every step of the spin box, so each step saves the settings.
    connect(triggerShare_, &QSpinBox::valueChanged, this, &FormTrend::setTriggerFromControls);
    // editingFinished comes on Enter or loss of focus, not on each keystroke.
    connect(triggerLevel_, &QLineEdit::editingFinished, this, &FormTrend::setTriggerFromControls);
    connect(arm_, &QPushButton::clicked, this, &FormTrend::armOrCancelTrigger);
    connect(csv, &QPushButton::clicked, this, &FormTrend::exportCsv);
    connect(png, &QPushButton::clicked, this, [this] { exportPicture(QStringLiteral("PNG")); });
    connect(svg, &QPushButton::clicked, this, [this] { exportPicture(QStringLiteral("SVG")); });
    connect(printButton, &QPushButton::clicked, this, &FormTrend::print);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (help_)
            help_->showTopic(this, QString::fromLatin1(topic::Trend));
    });
    // Inside an MDI frame the frame is closed. showEvent has turned off its delete-on-close, so
    // the window and its samples survive.
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            this->close();
    });
}

// The frame is sized from this once, in showEvent.
QSize FormTrend::sizeHint() const { return {760, 560}; }

void FormTrend::setFocusMark(bool focused)
{
    // The plot has no focus frame of its own: its frame takes the highlight, and its plotting
    // area a tint of it.
    QPalette palette = plotFrame_->palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    // A Box frame draws in WindowText, so swapping that colour recolours the frame. Unfocused, it
    // takes the palette's Mid.
    palette.setColor(QPalette::WindowText, focused ? highlight : palette.color(QPalette::Mid));
    plotFrame_->setPalette(palette);
    QColor tint = highlight;
    // An alpha of 24 out of 255 keeps the tint faint behind the data.
    tint.setAlpha(24);
    plot_->axisRect()->setBackground(focused ? QBrush(tint) : QBrush(Qt::NoBrush));
    // Redraws at once only when the plot is visible; otherwise it is left for the next refresh.
    if (plotShown())
        plot_->replot();
    else
        dirty_ = true;
}

bool FormTrend::plotShown() const
{
    // Minimised, the window keeps its plot but shows none of it: a drawing would paint into
    // nothing (and warn about it).
    return plot_->isVisible() && !plot_->size().isEmpty() && !window()->isMinimized() &&
           !(parentWidget() && parentWidget()->isMinimized());
}

void FormTrend::tick(bool online)
{
    // Only records the sample and marks dirty_. The drawing waits for the timer, so at most one
    // redraw happens per 200 ms however often ticks come.
    sampler_->tick(online);
    dirty_ = true;
}

// Returns true for a tag already traced, without changing anything. A full trend shows a message
// and returns false, as does a tag that Trend::addTrace refuses. Only a real addition rebuilds and
// saves.
bool FormTrend::addTag(int tag)
{
    if (trend_.hasTrace(tag))
        return true;
    if (static_cast<int>(trend_.traces().size()) >= trend::kMaxTraces) {
        showMessage(QStringLiteral("The trend shows at most %1 traces. Remove one before adding %2.")
                        .arg(trend::kMaxTraces)
                        .arg(model_.LinkChoiceText(tag)));
        return false;
    }
    if (!trend_.addTrace(tag))
        return false;
    rebuildTraces();
    remember();
    return true;
}

void FormTrend::rebuildTraces()
{
    // The current row is read before the legend is cleared, so the same position can be selected
    // again afterwards.
    const int current = currentTrace();
    plot_->clearGraphs();
    graphs_.clear();
    emulatedGraphs_.clear();
    aloneGraphs_.clear();
    legend_->clear();
    // Keeps the chooser's signals quiet while it is emptied and refilled.
    const QSignalBlocker block(triggerTrace_);
    triggerTrace_->clear();
    const auto& traces = trend_.traces();
    for (std::size_t i = 0; i < traces.size(); ++i) {
        const trend::Trace& t = traces[i];
        // Each trace adds three graphs in a fixed order: drive line, emulation line, lone dots.
        // graphs_, emulatedGraphs_ and aloneGraphs_ are indexed by the trace's position.
        QCPGraph* graph = plot_->addGraph();
        graph->setName(model_.LinkChoiceText(t.tag));
        // A one-pixel pen: a wider one takes the stroker, ten times slower on a dense line.
        graph->setPen(QPen(colorOf(t.color), 1));
        graph->setAdaptiveSampling(true);
        graphs_.push_back(graph);
        QCPGraph* emulated = plot_->addGraph();
        emulated->setName(model_.LinkChoiceText(t.tag) + QStringLiteral(" (emulation)"));
        emulated->setPen(QPen(colorOf(t.color), 1, Qt::DashLine));
        // Step-left lines hold each emulated value flat until the next one.
        emulated->setLineStyle(QCPGraph::lsStepLeft);
        emulatedGraphs_.push_back(emulated);
        // A sample with a gap on either side has no line to stand on: a dot of its own.
        QCPGraph* alone = plot_->addGraph();
        alone->setName(model_.LinkChoiceText(t.tag));
        alone->setLineStyle(QCPGraph::lsNone);
        alone->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colorOf(t.color), colorOf(t.color), 5));
        alone->removeFromLegend();
        aloneGraphs_.push_back(alone);
        auto* item = new QTreeWidgetItem(legend_);
        item->setIcon(ColumnTrace, swatch(t.color));
        triggerTrace_->addItem(swatch(t.color), model_.LinkChoiceText(t.tag));
    }
    // The trigger trace is clamped to the last entry. With no traces, count - 1 is -1 and the
    // chooser shows nothing.
    triggerTrace_->setCurrentIndex(std::min(trend_.trigger().trace, triggerTrace_->count() - 1));
    // The layout may not squeeze the chooser below its longest name.
    triggerTrace_->setMinimumWidth(triggerTrace_->sizeHint().width());
    if (!traces.empty())
        legend_->setCurrentItem(legend_->topLevelItem(std::clamp(current, 0, static_cast<int>(traces.size()) - 1)));
    const bool any = !traces.empty();
    const bool room = static_cast<int>(traces.size()) < trend::kMaxTraces;
    add_->setEnabled(room);
    for (QWidget* w : std::initializer_list<QWidget*>{remove_, hide_, color_, triggerTrace_, arm_})
        w->setEnabled(any);
    // The sampler is told the set of traces changed before the first redraw of the new set.
    sampler_->tracesChanged();
    dirty_ = true;
    refresh();
}

int FormTrend::currentTrace() const
{
    QTreeWidgetItem* item = legend_->currentItem();
    return item ? legend_->indexOfTopLevelItem(item) : -1;
}

void FormTrend::chooseTraces()
{
    // Room is what kMaxTraces leaves: with 2 traces of a maximum of 6, up to 4 can be picked.
    AddTraceDialog dialog(model_, trend::kMaxTraces - static_cast<int>(trend_.traces().size()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Tags that addTrace refuses are skipped silently; the rebuild shows whatever was added.
    for (int tag : dialog.chosenTags())
        trend_.addTrace(tag);
    rebuildTraces();
    remember();
}

void FormTrend::removeCurrent()
{
    const int index = currentTrace();
    if (index < 0)
        return;
    trend_.removeTrace(index);
    rebuildTraces();
    remember();
    // Focus goes back to the legend so the keyboard can go on to the next row.
    legend_->setFocus();
}

void FormTrend::toggleHidden()
{
    const int index = currentTrace();
    if (index < 0)
        return;
    // Hiding needs no rebuild: updatePlot hides the trace's three graphs and empties their data.
    trend_.setHidden(index, !trend_.traces()[static_cast<std::size_t>(index)].hidden);
    dirty_ = true;
    refresh();
    remember();
}

void FormTrend::chooseColor()
{
    const int index = currentTrace();
    if (index < 0)
        return;
    const QColor chosen = QColorDialog::getColor(colorOf(trend_.traces()[static_cast<std::size_t>(index)].color), this,
                                                 QStringLiteral("Trace Color"));
    if (!chosen.isValid())
        return;
    // Keeps only the 0xRRGGBB bits, dropping the alpha byte that QColor::rgb carries.
    trend_.setColor(index, chosen.rgb() & 0xFFFFFFu);
    // Pens, dots and swatches are set when the graphs are built, so a new colour needs a rebuild.
    rebuildTraces();
    remember();
}

void FormTrend::togglePause()
{
    // Pause is not written to the settings, so a new start is never paused by it.
    trend_.setPaused(!trend_.paused());
    dirty_ = true;
    refresh();
}

void FormTrend::clearAsking()
{
    // Trend::clearAsking asks through the message prompt. When it reports no clearing, nothing is
    // redrawn.
    if (!trend_.clearAsking(model_.seam().messages))
        return;
    dirty_ = true;
    refresh();
}

double FormTrend::plotX(double time) const
{
    // Without Clock Time, x is trend time: seconds from the origin.
    if (!clockTime_->isChecked())
        return time;
    // With Clock Time, x is seconds since the epoch. For example, an origin at 1000.0 s since the
    // epoch and time 12 give x = 1012.
    return static_cast<double>(trend_.origin().toMSecsSinceEpoch()) / 1000.0 + time;
}

double FormTrend::trendTime(double x) const
{
    // plotX(0) is the offset in use (0, or the origin in epoch seconds), so this undoes plotX for
    // either axis.
    return x - plotX(0);
}

void FormTrend::updateTimeAxis()
{
    if (clockTime_->isChecked()) {
        plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new ClockTicker));
        plot_->xAxis->setLabel(QStringLiteral("Time of day"));
    } else {
        plot_->xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        // The relative axis names the origin's time of day, so a reading can be placed on the
        // clock.
        plot_->xAxis->setLabel(QStringLiteral("Time (s) from %1").arg(trend_.origin().toString(QStringLiteral("HH:mm:ss"))));
    }
}

void FormTrend::setTriggerFromControls()
{
    // Starts from the current settings, so a level that does not parse keeps the old value.
    trend::TriggerSettings settings = trend_.trigger();
    // With no traces the chooser's index is -1, and trace 0 is stored instead.
    settings.trace = std::max(0, triggerTrace_->currentIndex());
    bool ok = false;
    const double level = QLocale::c().toDouble(triggerLevel_->text().trimmed(), &ok);
    // Text that does not parse, and NaN or infinite values, are rejected. For example, "abc" keeps
    // the level that was there.
    if (ok && std::isfinite(level))
        settings.level = level;
    // The text is rewritten to the level actually kept, so rejected input is reverted on screen.
    triggerLevel_->setText(QString::number(settings.level));
    settings.edge = triggerEdge_->currentIndex() == 1 ? trend::TriggerEdge::Falling : trend::TriggerEdge::Rising;
    settings.preShare = triggerShare_->value() / 100.0;
    trend_.setTrigger(settings);
    dirty_ = true;
    remember();
}

void FormTrend::armOrCancelTrigger()
{
    // Applies the controls first, so arming uses the level shown even if its line was not yet
    // finished with Enter.
    setTriggerFromControls();
    const trend::TriggerState state = trend_.triggerState();
    if (state == trend::TriggerState::Armed || state == trend::TriggerState::Capturing)
        trend_.cancelTrigger();
    else
        trend_.armTrigger();
    dirty_ = true;
    refresh();
}

// The result of the save is not checked, and a failed write goes unreported.
void FormTrend::remember() { settings_->save(trend_); }

void FormTrend::showMessage(const QString& text)
{
    // With no message prompt in the seam, the message is dropped.
    if (MessagePrompt* prompt = model_.seam().messages)
        prompt->message(kAppTitle, text, MessageIcon::Exclamation, MessageButtons::Ok);
}

void FormTrend::save(const QString& caption, const QString& filter, const std::function<QByteArray()>& bytes)
{
    // The bytes callable runs only after a path is chosen, so a cancelled dialog draws and builds
    // nothing.
    const QString path = environment_.chooseSaveFile(this, caption, filter);
    if (path.isEmpty())
        return;
    // writeExport returns error text only on failure, and that text is shown as the message.
    if (const std::optional<QString> error = trend::writeExport(path, bytes()))
        showMessage(*error);
}

void FormTrend::exportCsv()
{
    save(QStringLiteral("Export CSV"), QStringLiteral("CSV files (*.csv)"),
         [this] { return trend::trendCsv(trend_, model_); });
}

QSize FormTrend::pictureSize() const
{
    const QSize chosen = pictureSize_->currentData().toSize();
    // An invalid size ("As on screen") uses the plot widget's current size.
    return chosen.isValid() ? chosen : plot_->size();
}

QString FormTrend::pictureTitle() const
{
    const trend::ViewRange view = trend_.view();
    const DateTimeText texts = DateTimeText::system();
    const QDateTime from = trend_.clockAt(view.from);
    const QDateTime to = trend_.clockAt(view.to);
    // The end shows only its time when it falls on the start's date; otherwise it shows its date
    // as well.
    QString title = QStringLiteral("Trend %1 %2 to %3")
                        .arg(texts.shortDate(from.date()), texts.longTime(from.time()),
                             to.date() == from.date() ? texts.longTime(to.time())
                                                      : texts.shortDate(to.date()) + QLatin1Char(' ') + texts.longTime(to.time()));
    // Where the samples in view came from: the drive, the emulation of the file open, or both.
    bool drive = false;
    bool emulation = false;
    const trend::SampleStore& store = trend_.store();
    // Scans the rounds from the first at or after view.from through view.to. Gap rounds and rounds
    // not present count for neither source.
    for (std::size_t i = store.lowerBound(view.from); i < store.size() && store.at(i).time <= view.to; ++i) {
        const trend::Round& r = store.at(i);
        if (!r.gap && r.present) {
            drive = drive || !r.emulated;
            emulation = emulation || r.emulated;
        }
    }
    QStringList sources;
    if (drive) {
        // The port callable is optional. Without it, or with an empty port, the title says only
        // "drive".
        const QString port = environment_.port ? environment_.port() : QString();
        sources << (port.isEmpty() ? QStringLiteral("drive") : QStringLiteral("drive on %1").arg(port));
    }
    if (emulation)
        sources << QStringLiteral("emulation of %1").arg(GetFileNameFromPath(model_.state().FileName));
    if (!sources.isEmpty())
        title += QStringLiteral(", ") + sources.join(QStringLiteral(" and "));
    return title;
}

void FormTrend::drawPicture(QCPPainter& painter, QSize size, double unitsPerPoint)
{
    // Fonts of the points they have on screen in the canvas's own units: a printer's resolution
    // or a picture's size does not change them.
    const QFont base = plot_->font();
    // A font set in pixels is turned into points by the screen's DPI: 16 px at 96 dpi gives 12 pt.
    const double points = base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize() * 72.0 / plot_->logicalDpiY();
    const auto fontOf = [&](double pointSize, bool bold) {
        QFont font = base;
        // Points times units per point, at least 1. For example, 9 pt at 96/72 units per point
        // gives 12 px.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * unitsPerPoint))));
        font.setBold(bold);
        return font;
    };
    const QFont text = fontOf(points, false);

    struct AxisFonts {
        QCPAxis* axis;
        QFont ticks;
        QFont label;
    };
    std::vector<AxisFonts> axes;
    // Each axis's fonts are kept so they can be restored once the picture is drawn.
    for (QCPAxis* axis : plot_->axisRect()->axes()) {
        axes.push_back({axis, axis->tickLabelFont(), axis->labelFont()});
        axis->setTickLabelFont(text);
        axis->setLabelFont(text);
    }
    std::vector<QFont> cursorFonts;
    for (QCPItemText* time : cursorTimes_) {
        cursorFonts.push_back(time->font());
        time->setFont(text);
    }
    QCPLegend* legend = plot_->legend;
    const QFont legendFont = legend->font();
    const QPen legendBorder = legend->borderPen();
    const int legendWrap = legend->wrap();
    const QCPLayoutGrid::FillOrder legendOrder = legend->fillOrder();
    // The background is kept and then removed, so the focus tint never reaches a picture or a
    // page.
    const QBrush background = plot_->axisRect()->background();
    legend->setFont(text);
    legend->setBorderPen(Qt::NoPen);
    legend->setVisible(true);
    plot_->axisRect()->setBackground(Qt::NoBrush);
    // The data sampled for the picture's width, the legend's entries made anew in its font.
    pictureSlices_ = size.width();
    // updatePlot also adds the legend entries for the traces that hold data, so the picture's
    // legend lists only those.
    updatePlot();

    // The title above the axes and the legend below them: neither covers the data. A border
    // of a line's height keeps the last tick label whole.
    QCPLayoutGrid* layout = plot_->plotLayout();
    const QMargins border = layout->margins();
    // The text font was set with setPixelSize, so pixelSize() gives its height in canvas units.
    const int line = text.pixelSize();
    layout->setMargins(QMargins(line, line / 2, line, line / 2));
    // The new row 0 pushes the axis rect to row 1, which leaves row 2 for the legend.
    layout->insertRow(0);
    auto* title = new QCPTextElement(plot_, pictureTitle(), fontOf(points + kTitleLarger, true));
    layout->addElement(0, 0, title);
    // A tiny stretch factor gives the title row only its minimum height and leaves the rest to the
    // axis rect.
    layout->setRowStretchFactor(0, 0.001);
    // The legend leaves the inset; it goes back there after drawing.
    plot_->axisRect()->insetLayout()->take(legend);
    // An empty legend would narrow the plot to its own width.
    if (legend->itemCount() > 0) {
        layout->addElement(2, 0, legend);
        layout->setRowStretchFactor(2, 0.001);
        // The entries side by side in as many columns as the width takes.
        int widest = 1;
        for (int i = 0; i < legend->itemCount(); ++i)
            widest = std::max(widest, legend->item(i)->minimumOuterSizeHint().width());
        const int room = size.width() - 2 * line - legend->margins().left() - legend->margins().right();
        // As many columns as fit. For example, room 1000, spacing 10 and widest entry 190 give
        // (1000 + 10) / (190 + 10) = 5 columns, and never fewer than 1.
        legend->setWrap(std::max(1, (room + legend->columnSpacing()) / (widest + legend->columnSpacing())));
        // Fills column by column; true rearranges the entries already present to the new order.
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    }

    plot_->toPainter(&painter, size.width(), size.height());

    // Removes the title element again. The legend is taken back only if it was placed in the
    // layout, which happens only when it had entries.
    layout->remove(title);
    if (legend->layout() == layout)
        layout->take(legend);
    // simplify drops the rows emptied above, so the axis rect is back in row 0.
    layout->simplify();
    layout->setMargins(border);
    plot_->axisRect()->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignLeft);
    legend->setVisible(false);
    legend->setWrap(legendWrap);
    legend->setFillOrder(legendOrder, true);
    legend->setBorderPen(legendBorder);
    legend->setFont(legendFont);
    plot_->axisRect()->setBackground(background);
    for (const AxisFonts& a : axes) {
        a.axis->setTickLabelFont(a.ticks);
        a.axis->setLabelFont(a.label);
    }
    for (std::size_t k = 0; k < cursorTimes_.size(); ++k)
        cursorTimes_[k]->setFont(cursorFonts[k]);
    pictureSlices_ = 0;
    // With pictureSlices_ back at 0, refresh samples the data for the screen's width again and
    // redraws the screen styling.
    refresh();
}

void FormTrend::exportPicture(const QString& format)
{
    const QSize size = pictureSize();
    // A picture has no size on paper: its text has the pixels it has on screen.
    const double unitsPerPoint = plot_->logicalDpiY() / 72.0;
    if (format == QLatin1String("PNG")) {
        save(QStringLiteral("Export PNG"), QStringLiteral("PNG pictures (*.png)"), [this, size, unitsPerPoint] {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QCPPainter painter(&image);
                drawPicture(painter, size, unitsPerPoint);
            }
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        });
        return;
    }
    save(QStringLiteral("Export SVG"), QStringLiteral("SVG pictures (*.svg)"), [this, size, unitsPerPoint] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        // The view box equals the size, so one SVG unit is one pixel of the drawing.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(plot_->logicalDpiX());
        generator.setTitle(QStringLiteral("Trend"));
        QCPPainter painter;
        painter.begin(&generator);
        painter.setMode(QCPPainter::pmVectorized);
        drawPicture(painter, size, unitsPerPoint);
        painter.end();
        return bytes;
    });
}

bool FormTrend::printPages(QPagedPaintDevice& device, int copies)
{
    QCPPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    // A hairline would be one dot of the printer's wide.
    painter.setMode(QCPPainter::pmNonCosmetic);
    // The plot is laid out on the printable area in points, so that its text has on paper the
    // points it has on screen whatever the printer's resolution, and fills the area.
    const QSizeF area = device.pageLayout().paintRect(QPageLayout::Point).size();
    // Device units per point. For example, a page 4800 dots across with a printable area 800 pt
    // wide gives 6.
    const double scale = device.width() / area.width();
    for (int copy = 0; copy < copies; ++copy) {
        // Each further copy needs a new page. If the device refuses one, the painter is ended and
        // false is returned.
        if (copy > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        // save and restore keep the scale from compounding over copies.
        painter.save();
        painter.scale(scale, scale);
        drawPicture(painter, area.toSize(), 1.0);
        painter.restore();
    }
    return painter.end();
}

void FormTrend::print()
{
    PrinterDialog* dialog = environment_.printerDialog;
    DocumentTarget* target = environment_.printer;
    // Without an injected dialog and target, one SystemPrinter in landscape is made on first use
    // and reused after.
    if (!dialog || !target) {
        if (!systemPrinter_)
            systemPrinter_ = std::make_unique<SystemPrinter>(this, QPageLayout::Landscape);
        dialog = systemPrinter_.get();
        target = systemPrinter_.get();
    }
    const std::optional<PrinterChoice> choice = dialog->choosePrinter();
    if (!choice)
        return;
    // Copies of 0 or fewer are taken as 1.
    const int copies = std::max(1, choice->copies);
    if (choice->toFile) {
        // The document is made whole in memory; only then does it take the file's place.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The PDF writer's scope ends before buffer.data() is read, so the document is
            // finished before it is written out.
            QPdfWriter pdf(&buffer);
            pdf.setPageLayout(choice->pageLayout);
            pdf.setResolution(choice->resolution);
            pdf.setCreator(QStringLiteral("Vantrel"));
            pdf.setTitle(pictureTitle());
            if (!printPages(pdf, copies)) {
                showMessage(QStringLiteral("The trend could not be printed: the document could not be drawn."));
                return;
            }
        }
        if (const std::optional<QString> error = trend::writeExport(choice->fileName, buffer.data()))
            showMessage(*error);
        return;
    }
    QPagedPaintDevice* device = target->device();
    if (!device || !printPages(*device, copies)) {
        // On a missing device or a failed drawing, the started document is discarded before the
        // message.
        target->discardDocument();
        showMessage(QStringLiteral("The trend could not be printed: the printer could not be started."));
    }
}

double FormTrend::triggerLevelPixel() const
{
    double level = trend_.trigger().level;
    const int index = trend_.trigger().trace;
    // With Normalise, the level is mapped into 0..1 of the trigger trace's range in view: level 50
    // with min 0 and max 200 gives 0.25. A flat or empty range, or a trigger trace past the list,
    // keeps the raw level.
    if (trend_.normalise() && index < static_cast<int>(trend_.traces().size())) {
        const auto low = trend_.minInView(index);
        const auto high = trend_.maxInView(index);
        if (low && high && *high > *low)
            level = (level - *low) / (*high - *low);
    }
    return plot_->yAxis->coordToPixel(level);
}

void FormTrend::refresh()
{
    if (!plotShown()) {
        // Refreshes whenever the window is minimised or the plot is empty are held back as dirty_,
        // so the timer draws them once it shows.
        dirty_ = true;  // drawn once the window shows again
        return;
    }
    updatePlot();
    plot_->replot(QCustomPlot::rpImmediateRefresh);
}

void FormTrend::updatePlot()
{
    dirty_ = false;
    const trend::ViewRange view = trend_.view();
    // One slice per pixel of the axis rect, at least 1, unless a picture sets its own width.
    const int slices = pictureSlices_ > 0 ? pictureSlices_ : std::max(1, plot_->axisRect()->width());
    const auto& traces = trend_.traces();
    std::optional<std::pair<double, double>> yRange;
    std::set<QString> units;
    const std::vector<std::vector<trend::PlotPoint>> lines = trend::plotPoints(trend_, view, slices);
    for (std::size_t i = 0; i < traces.size() && i < graphs_.size(); ++i) {
        const int index = static_cast<int>(i);
        QCPGraph* graph = graphs_[i];
        QCPGraph* emulated = emulatedGraphs_[i];
        QCPGraph* alone = aloneGraphs_[i];
        graph->setVisible(!traces[i].hidden);
        emulated->setVisible(!traces[i].hidden);
        alone->setVisible(!traces[i].hidden);
        // Every graph leaves the legend first; the ones holding data are added back below.
        alone->removeFromLegend();
        graph->removeFromLegend();
        emulated->removeFromLegend();
        if (traces[i].hidden) {
            graph->data()->clear();
            emulated->data()->clear();
            alone->data()->clear();
            continue;
        }
        // A gap always lies between the drive's samples and the emulation's: its break goes
        // into both lines.
        QVector<QCPGraphData> drive;
        QVector<QCPGraphData> emulation;
        QVector<QCPGraphData> points;
        drive.reserve(static_cast<qsizetype>(lines[i].size()));
        for (const trend::PlotPoint& p : lines[i]) {
            const QCPGraphData point{plotX(p.time), p.value};
            if (p.alone)
                points.push_back(point);
            // A NaN point is a break and goes into both lines, so neither draws a line across it.
            if (std::isnan(p.value)) {
                drive.push_back(point);
                emulation.push_back(point);
            } else {
                (p.emulated ? emulation : drive).push_back(point);
            }
        }
        const auto holdsValues = [](const QVector<QCPGraphData>& data) {
            return std::any_of(data.begin(), data.end(), [](const QCPGraphData& d) { return !std::isnan(d.value); });
        };
        // The drive line is listed when it holds values, or when the emulation holds none, so a
        // trace with no data still has one entry.
        if (holdsValues(drive) || !holdsValues(emulation))
            graph->addToLegend();
        if (holdsValues(emulation))
            emulated->addToLegend();
        graph->data()->set(drive, true);
        emulated->data()->set(emulation, true);
        alone->data()->set(points, true);
        const QString unit = GetUnitText(model_.record(traces[i].tag).Attributes);
        if (!unit.isEmpty())
            units.insert(unit);
        const auto low = trend_.minInView(index);
        const auto high = trend_.maxInView(index);
        // The y range is the union of the shown traces' min and max in view. Hidden traces are
        // skipped by the continue above.
        if (low && high)
            yRange = yRange ? std::pair{std::min(yRange->first, *low), std::max(yRange->second, *high)}
                            : std::pair{*low, *high};
    }
    if (trend_.normalise()) {
        yRange = std::pair{0.0, 1.0};
        plot_->yAxis->setLabel(QStringLiteral("Normalised"));
    } else {
        QStringList list(units.begin(), units.end());
        plot_->yAxis->setLabel(list.join(QStringLiteral(", ")));
    }
    if (!yRange)
        yRange = std::pair{0.0, 1.0};
    // 5 % padding, at least 1e-9. A flat range adds 1 more on each side: 0..100 gives -5..105, and
    // 10..10 gives about 9..11.
    const double pad = std::max(1e-9, (yRange->second - yRange->first) * 0.05);
    const double flat = yRange->second > yRange->first ? 0 : 1;
    plot_->yAxis->setRange(yRange->first - pad - flat, yRange->second + pad + flat);
    plot_->xAxis->setRange(plotX(view.from), plotX(view.to));

    const bool clock = clockTime_->isChecked();
    QStringList cursorTexts;
    for (int k = 0; k < 2; ++k) {
        const std::optional<double> at = trend_.cursor(k);
        const auto ku = static_cast<std::size_t>(k);
        cursorLines_[ku]->setVisible(at.has_value());
        cursorTimes_[ku]->setVisible(at.has_value());
        if (!at)
            continue;
        // The line's points lie at y 0 and 1 at the same x, so it is drawn as a vertical line at
        // the cursor's time.
        cursorLines_[ku]->point1->setCoords(plotX(*at), 0);
        cursorLines_[ku]->point2->setCoords(plotX(*at), 1);
        cursorTimes_[ku]->position->setCoords(plotX(*at), 0);
        cursorTimes_[ku]->setText(trend_.timeText(*at, clock));
        cursorTexts << QStringLiteral("Cursor %1: %2").arg(k + 1).arg(trend_.timeText(*at, clock));
    }
    if (const std::optional<double> dt = trend_.deltaTime())
        cursorTexts << QStringLiteral("\u0394t: %1").arg(trend_.timeText(*dt, false));
    cursors_->setText(cursorTexts.isEmpty() ? QStringLiteral("Click the plot for cursor 1, Shift+click for cursor 2.")
                                            : cursorTexts.join(QStringLiteral("    ")));
    const int triggerIndex = trend_.trigger().trace;
    // No level line when the trigger trace is past the list, as with no traces at all.
    const bool levelShown = triggerIndex < static_cast<int>(traces.size());
    levelLine_->setVisible(levelShown);
    if (levelShown) {
        // Converts the pixel back to a coordinate, which gives the level, or its normalised value
        // under Normalise.
        const double y = plot_->yAxis->pixelToCoord(triggerLevelPixel());
        levelLine_->point1->setCoords(0, y);
        levelLine_->point2->setCoords(1, y);
        levelLine_->setPen(QPen(colorOf(traces[static_cast<std::size_t>(triggerIndex)].color), 1, Qt::DotLine));
    }

    for (std::size_t i = 0; i < traces.size(); ++i) {
        QTreeWidgetItem* item = legend_->topLevelItem(static_cast<int>(i));
        if (!item)
            continue;
        const int index = static_cast<int>(i);
        const trend::LegendEntry entry = trend_.legend(index);
        item->setText(ColumnTrace, traces[i].hidden ? entry.name + QStringLiteral(" (hidden)") : entry.name);
        item->setText(ColumnNow, entry.nowEmulated && !entry.now.isEmpty() ? entry.now + QStringLiteral(" (emulation)")
                                                                            : entry.now);
        item->setText(ColumnMin, entry.min);
        item->setText(ColumnMax, entry.max);
        for (int k = 0; k < 2; ++k) {
            const std::optional<double> at = trend_.cursor(k);
            const auto value = at ? trend_.valueAt(index, *at) : std::nullopt;
            // An empty cell when the cursor is unset or the trace has no value there.
            item->setText(ColumnCursor + k, value ? trend_.valueText(index, *value) : QString());
        }
        item->setText(ColumnDelta, trend_.deltaText(index));
    }
    const int current = currentTrace();
    // The button reads Show while the current trace is hidden, and Hide otherwise or with no
    // current row.
    hide_->setText(current >= 0 && trend_.traces()[static_cast<std::size_t>(current)].hidden ? QStringLiteral("&Show")
                                                                                              : QStringLiteral("&Hide"));

    const std::optional<double> from = trend_.holdsDataFrom();
    holdsFrom_->setText(from ? QStringLiteral("Holds data from %1").arg(trend_.timeText(*from, clock)) : QString());
    switch (trend_.triggerState()) {
    case trend::TriggerState::Off: triggerState_->clear(); break;
    case trend::TriggerState::Armed: triggerState_->setText(QStringLiteral("Waiting for the trigger")); break;
    case trend::TriggerState::Capturing:
        triggerState_->setText(QStringLiteral("Triggered at %1").arg(trend_.timeText(*trend_.triggerTime(), clock)));
        break;
    case trend::TriggerState::Done:
        triggerState_->setText(
            QStringLiteral("Single shot at %1: recording stopped").arg(trend_.timeText(*trend_.triggerTime(), clock)));
        break;
    }
    const trend::TriggerState state = trend_.triggerState();
    arm_->setText(state == trend::TriggerState::Armed || state == trend::TriggerState::Capturing ? QStringLiteral("Disar&m")
                                                                                                 : QStringLiteral("Ar&m"));
    {
        // Keeps pause_'s signals quiet while its check follows the trend's paused state.
        const QSignalBlocker block(pause_);
        pause_->setChecked(trend_.paused());
    }
}

void FormTrend::keyPressEvent(QKeyEvent* event)
{
    // Keys the control with the keyboard left unused: Space pauses; on the plot the arrows move
    // cursor 1, with Shift cursor 2. Any other key goes on to the work area (a drop-down list's
    // Left and Right).
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Space) {
        togglePause();
        return;
    }
    // Arrows move a cursor only while the plot has focus and with no modifier (cursor 1) or Shift
    // alone (cursor 2). Ctrl and other combinations pass on.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && plot_->hasFocus() &&
        (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier)) {
        trend_.stepCursor(event->key() == Qt::Key_Left ? -1 : 1, event->modifiers() == Qt::ShiftModifier ? 1 : 0);
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormTrend::closeEvent(QCloseEvent* event)
{
    // Closing hides the window with its samples: a single shot is not lost by a click. It
    // records nothing until it opens again.
    sampler_->setActive(false);
    QWidget::closeEvent(event);
}

bool FormTrend::eventFilter(QObject* watched, QEvent* event)
{
    // The work area shows the frame again (Tools > Trend, Add to Trend): the window inside it,
    // hidden by its closing, shows with it and records again.
    if (watched == parentWidget() && event->type() == QEvent::Show && isHidden()) {
        show();
        sampler_->setActive(true);
        dirty_ = true;
    }
    if (watched == plot_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocusMark(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void FormTrend::showEvent(QShowEvent* event)
{
    // The MDI frame starts at the window's design size, once.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sized_) {
        sized_ = true;
        sub->resize(sub->sizeHint());
        // With delete-on-close off, closing the frame hides it and keeps this window, its trend
        // and its samples.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void FormTrend::plotPressed(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressAt_ = event->position().toPoint();
    dragging_ = false;
    // A press within kLevelGrip (5) pixels of the shown level line starts a level drag. For
    // example, a press 4 px above it grabs the line.
    draggingLevel_ = levelLine_->visible() && std::abs(event->position().y() - triggerLevelPixel()) <= kLevelGrip;
    // The trend time under the pointer at the press is the anchor that panning keeps under the
    // pointer.
    lastDragTime_ = trendTime(plot_->xAxis->pixelToCoord(event->position().x()));
}

void FormTrend::plotMoved(QMouseEvent* event)
{
    // Moves without a left-button press, or after release, are ignored.
    if (!pressAt_)
        return;
    // Movement under the platform's drag distance still counts as a click.
    if (!dragging_ && (event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    if (draggingLevel_) {
        double level = plot_->yAxis->pixelToCoord(event->position().y());
        const int index = trend_.trigger().trace;
        if (trend_.normalise()) {
            const auto low = trend_.minInView(index);
            const auto high = trend_.maxInView(index);
            // The inverse of triggerLevelPixel's mapping: 0.25 in a range of 0..200 gives 50.
            if (low && high && *high > *low)
                level = *low + level * (*high - *low);
        }
        trend::TriggerSettings settings = trend_.trigger();
        settings.level = level;
        trend_.setTrigger(settings);
        // Shows 6 significant digits. setTriggerFromControls at release re-reads this text, so the
        // kept level is rounded to it.
        triggerLevel_->setText(QString::number(level, 'g', 6));
    } else {
        const double time = trendTime(plot_->xAxis->pixelToCoord(event->position().x()));
        // The time under the pointer stays under it.
        trend_.pan(lastDragTime_ - time);
    }
    refresh();
}

void FormTrend::plotReleased(QMouseEvent* event)
{
    if (!pressAt_ || event->button() != Qt::LeftButton)
        return;
    // A release without a drag is a click: it sets cursor 1, or cursor 2 with Shift.
    if (!dragging_) {
        trend_.setCursor(trendTime(plot_->xAxis->pixelToCoord(event->position().x())),
                         event->modifiers() & Qt::ShiftModifier ? 1 : 0);
        refresh();
    } else if (draggingLevel_) {
        // Ending a level drag applies the shown level and saves the trigger settings.
        setTriggerFromControls();
    }
    pressAt_.reset();
    dragging_ = false;
    draggingLevel_ = false;
}

void FormTrend::plotWheel(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // Only the vertical wheel counts. Up narrows the view by 0.8 around the time under the
    // pointer, so a 60 s view becomes 48 s; down widens it by 1.25.
    trend_.zoom(delta > 0 ? 0.8 : 1.25, trendTime(plot_->xAxis->pixelToCoord(event->position().x())));
    refresh();
}

}  // namespace vantrel
