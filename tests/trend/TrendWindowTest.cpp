// The Trend window offscreen, inside the real main window with the real registration, driven by
// the mouse and by the keyboard alone; the emulated drive fed by the main window's tick.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/ui/ValueBox.h"
#include "emulation/Emulator.h"
#include "emulation/ui/FormIOSimulator.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "model/DateTimeText.h"
#include "support/PdfDocuments.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "trend/TrendFiles.h"
#include "trend/ui/FormTrend.h"
#include "trend/ui/RegisterTrendWindow.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialog>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vantrel::test {
namespace {

constexpr int kReference0 = 217;   // analog input 1's factory destination
constexpr int kRampInput = 224;
constexpr int kRampOutput = 225;

struct TrendWindowTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    QTemporaryDir folder;
    double now = 0;
    QString chosenFile;  // what the file dialog answers
    bool exportDialog = false;  // the program's export dialog instead of chosenFile
    ScriptedPrinterDialog printerDialog;
    PdfDocuments printer;
    trend::OnlineRounds* driveRounds = nullptr;  // the drive's rounds while online
    Emulator emulator{model};
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    TrendWindowTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->setEmulationHook([this] { emulator.runModels(); });
        window->resize(1100, 800);
        window->show();
        registerBlockWindows(*window, model, help);
        registerOperatorTools(*window, model, help);
        registerTrendWindow(*window, model, help, [this] {
            TrendEnvironment environment;
            environment.clock = [this] { return now; };
            environment.origin = QDateTime(QDate(2025, 3, 14), QTime(9, 41, 0));
            environment.settingsFile = folder.filePath(QStringLiteral("Vantrel.ini"));
            if (!exportDialog)
                environment.chooseSaveFile = [this](QWidget*, const QString&, const QString&) { return chosenFile; };
            auto rounds = std::make_unique<trend::OnlineRounds>();
            driveRounds = rounds.get();
            environment.online = std::move(rounds);
            environment.port = [] { return QStringLiteral("/dev/ttyUSB0"); };
            environment.printerDialog = &printerDialog;
            environment.printer = &printer;
            return environment;
        });
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~TrendWindowTest() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    FormTrend* trendWindow() const
    {
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* form = qobject_cast<FormTrend*>(sub->widget()))
                return form;
        return nullptr;
    }
    FormTrend* openTrend()
    {
        window->action("mnuToolsTrend")->trigger();
        return trendWindow();
    }
    // The main window's tick, half a second after the last.
    void tick(int count = 1)
    {
        for (int k = 0; k < count; ++k) {
            now += 0.5;
            window->emulationTick();
        }
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // A key as the user presses it, to the control with the keyboard. The offscreen platform
    // hands the activation back late after a dialog closed, which a window manager does not.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!focus() && !QApplication::activeModalWidget()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        QTest::keyClick(focus(), Qt::Key(key), modifiers);
    }
    static void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(focus(), c.toLatin1());
    }
    bool tabTo(QWidget* target)
    {
        for (int i = 0; i < 60 && focus() != target; ++i)
            press(Qt::Key_Tab);
        return focus() == target;
    }
    // Runs the script in the modal window (a dialog, a context menu) the next action opens.
    static void whenOpened(std::function<void(QWidget*)> script, bool popup = false)
    {
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, script, popup] {
            QWidget* modal = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            // Keys go where the keyboard is: into the window once it is active.
            if (!modal || !modal->isVisible() || (!popup && !modal->isActiveWindow()))
                return;
            poll->stop();
            poll->deleteLater();
            script(modal);
        });
        poll->start();
    }
    // The newest value of a trace.
    static std::optional<std::int32_t> newest(FormTrend* w, int index)
    {
        const trend::Round* r = w->trend().store().newest();
        const int slot = w->trend().traces()[static_cast<std::size_t>(index)].slot;
        return r && r->has(slot) ? std::optional(r->raw[static_cast<std::size_t>(slot)]) : std::nullopt;
    }
    static QPoint plotPoint(FormTrend* w, double time, double value)
    {
        return QPoint(static_cast<int>(w->plot()->xAxis->coordToPixel(time)),
                      static_cast<int>(w->plot()->yAxis->coordToPixel(value)));
    }
    static void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static void drag(QWidget* target, QPoint from, QPoint to)
    {
        mouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(target, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(target, QEvent::MouseMove, to, Qt::LeftButton);
        mouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
};

TEST_F(TrendWindowTest, AStepOnAnAnalogInputInTheSimulatorShowsInTheTraceOfItsDestinationWithinTwoTicks)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    // Add... with the keyboard: the filter takes the tag, Return takes the parameter it leaves.
    whenOpened([](QWidget*) {
        type(QString::number(kReference0));
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandAdd")), Qt::LeftButton);
    ASSERT_EQ(w->trend().traces().size(), 1u);
    ASSERT_EQ(w->trend().traces()[0].tag, kReference0);

    window->action("mnuToolsIOSimulator")->trigger();
    auto* scroll = window->findChild<QScrollBar*>(QStringLiteral("HScrollAnalogInputStatus"));
    ASSERT_NE(scroll, nullptr);
    tick(3);
    const std::optional<std::int32_t> before = newest(w, 0);
    ASSERT_TRUE(before);

    QTest::keyClick(scroll, Qt::Key_End);  // the input steps to its top
    int ticks = 0;
    while (ticks < 2 && newest(w, 0) == before) {
        tick();
        ++ticks;
    }
    EXPECT_NE(newest(w, 0), before) << "the trace did not follow the step within two ticks";
    EXPECT_EQ(newest(w, 0), model.record(kReference0).Value);
}

// What Qt says while the test runs, besides saying it.
QStringList& heardWarnings()
{
    static QStringList heard;
    return heard;
}

void hearWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        heardWarnings() << text;
}

// Minimised, the window draws nothing (a drawing would paint into nothing and say so on
// standard error several times a second); shown again, it draws what came meanwhile.
TEST_F(TrendWindowTest, AMinimisedWindowDrawsNothingAndCatchesUpWhenShownAgain)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->addTag(kReference0));
    tick(2);
    // The time of the newest value drawn in any line.
    const auto newestDrawn = [w] {
        double newestKey = -1e300;
        for (int g = 0; g < w->plot()->graphCount(); ++g)
            for (const QCPGraphData& d : *w->plot()->graph(g)->data())
                if (!std::isnan(d.value))
                    newestKey = std::max(newestKey, d.key);
        return newestKey;
    };
    w->refresh();
    const double drawnBefore = newestDrawn();
    ASSERT_GT(drawnBefore, -1e300);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(sub->isMinimized());

    heardWarnings().clear();
    const QtMessageHandler before = qInstallMessageHandler(hearWarning);
    for (int k = 0; k < 6; ++k) {
        tick();
        QTest::qWait(200);  // the window's redraw timer runs meanwhile
    }
    qInstallMessageHandler(before);
    EXPECT_EQ(heardWarnings().join(QLatin1Char('\n')).toStdString(), "");

    sub->showNormal();
    QTest::qWait(500);
    EXPECT_GT(newestDrawn(), drawnBefore) << "the samples taken meanwhile are drawn";
    EXPECT_FALSE(w->legend()->topLevelItem(0)->text(1).isEmpty());
}

TEST_F(TrendWindowTest, TheWindowDrivenByTheMouseAndTheKeyboard)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    QCustomPlot* plot = w->plot();
    const trend::Trend& t = w->trend();

    // Alt+A opens Add...; "ramp" leaves the ramp's parameters, Down goes into the list to the
    // second, Return adds it.
    whenOpened([](QWidget*) {
        type(QStringLiteral("ramp"));
        QTest::keyClick(focus(), Qt::Key_Down);
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    press(Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.traces().size() == 1; }, 3000));
    EXPECT_EQ(t.traces()[0].tag, kRampOutput);
    // And by the mouse: a click on the entry, a click on OK.
    whenOpened([](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListParameters"));
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("224 "), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CommandOK")), Qt::LeftButton);
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandAdd")), Qt::LeftButton);
    ASSERT_EQ(t.traces().size(), 2u);
    EXPECT_EQ(t.traces()[1].tag, kRampInput);

    // Samples: a ramp up and down on both.
    for (int k = 0; k < 40; ++k) {
        at(kRampOutput).Value = (k < 20 ? k : 40 - k) * 500;
        at(kRampInput).Value = k < 20 ? 10000 : 0;
        tick();
    }
    w->refresh();
    EXPECT_DOUBLE_EQ(t.view().to, now);
    EXPECT_DOUBLE_EQ(t.view().to - t.view().from, 10.0);
    QTreeWidget* legend = w->legend();
    EXPECT_EQ(legend->topLevelItem(0)->text(1), QStringLiteral("5.00 % (emulation)"));  // now, offline
    EXPECT_EQ(legend->topLevelItem(0)->text(3), QStringLiteral("100.00 %"));  // highest in view

    // A click on the plot sets the cursor; the legend reads every trace there.
    QTest::mouseClick(plot, Qt::LeftButton, {}, plotPoint(w, now - 5.0, 0));
    ASSERT_TRUE(t.cursor());
    EXPECT_NEAR(*t.cursor(), now - 5.0, 0.1);
    EXPECT_FALSE(legend->topLevelItem(0)->text(4).isEmpty());
    // The arrows move it sample by sample, from the plot that has the keyboard.
    ASSERT_TRUE(tabTo(plot));
    const double cursorAt = *t.cursor();
    press(Qt::Key_Left);
    EXPECT_NEAR(*t.cursor(), cursorAt - 0.5, 0.01);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_NEAR(*t.cursor(), cursorAt + 0.5, 0.01);

    // Space pauses the view while recording goes on, and again follows the newest sample.
    press(Qt::Key_Space);
    EXPECT_TRUE(t.paused());
    const double frozen = t.view().to;
    tick(4);
    EXPECT_EQ(t.view().to, frozen);
    EXPECT_EQ(t.store().newest()->time, now);
    press(Qt::Key_Space);
    EXPECT_FALSE(t.paused());
    EXPECT_EQ(t.view().to, now);

    // The wheel zooms about the pointer; a drag pans (and holds the view).
    QWheelEvent wheel(QPointF(plotPoint(w, now - 2, 0)), QPointF(plot->mapToGlobal(plotPoint(w, now - 2, 0))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &wheel);
    EXPECT_DOUBLE_EQ(t.view().to - t.view().from, 8.0);
    const double end = t.view().to;
    drag(plot, plotPoint(w, now - 6, 30), plotPoint(w, now - 2, 30));  // away from the level line at 0
    EXPECT_TRUE(t.paused());
    EXPECT_NEAR(t.view().to, end - 4.0, 0.1);
    press(Qt::Key_Space);
    EXPECT_FALSE(t.paused());
    EXPECT_EQ(t.view().to, now);

    // The span by the keyboard: the list steps to 30 s.
    ASSERT_TRUE(tabTo(w->findChild<QComboBox*>(QStringLiteral("ComboSpan"))));
    press(Qt::Key_Down);
    EXPECT_EQ(t.span(), 30);
    // Normalise and Hide by their letters; Hide acts on the trace chosen in the legend.
    press(Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.normalise(); }, 2000));
    QTest::mouseClick(legend->viewport(), Qt::LeftButton, {}, legend->visualItemRect(legend->topLevelItem(1)).center());
    press(Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.traces()[1].hidden; }, 2000));
    EXPECT_FALSE(t.traces()[0].hidden);

    // The trigger level typed, then dragged by its line on the plot.
    auto* level = w->findChild<QLineEdit*>(QStringLiteral("TextTriggerLevel"));
    ASSERT_TRUE(tabTo(level));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("50"));
    press(Qt::Key_Tab);
    EXPECT_EQ(t.trigger().level, 50.0);
    press(Qt::Key_N, Qt::AltModifier);  // the drag below is in the trace's units
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.normalise(); }, 2000));
    w->refresh();
    drag(plot, plotPoint(w, now - 3, 50.0), plotPoint(w, now - 3, 75.0));
    EXPECT_NEAR(t.trigger().level, 75.0, 2.0);
    EXPECT_NEAR(level->text().toDouble(), t.trigger().level, 0.01);
    press(Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.triggerState() == trend::TriggerState::Armed; }, 2000));

    // A picture of the plot for a person to look at.
    const QString shots = QStringLiteral(VANTREL_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    chosenFile = shots + QStringLiteral("/trend-plot.png");
    QFile::remove(chosenFile);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandExportPng")), Qt::LeftButton);
    const QImage picture(chosenFile);
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1600, 900));  // the default size, larger than the window
    chosenFile = shots + QStringLiteral("/trend-plot.svg");
    QFile::remove(chosenFile);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandExportSvg")), Qt::LeftButton);
    QFile svg(chosenFile);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    EXPECT_TRUE(fakes.messages.shown().empty());

    // An export that cannot be written says so and loses nothing.
    chosenFile = folder.filePath(QStringLiteral("trend.csv"));
    press(Qt::Key_C, Qt::AltModifier);
    QFile csv(chosenFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return csv.exists(); }, 2000));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray written = csv.readAll();
    csv.close();
    EXPECT_TRUE(written.startsWith("time_s,225 Ramp Output,224 Ramp Input,source,clock\n")) << written.left(80).toStdString();
    const std::size_t rounds = t.store().size();
    chosenFile = folder.filePath(QStringLiteral("trend.csv/in a file.csv"));
    press(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fakes.messages.shown().empty(); }, 2000));
    EXPECT_TRUE(fakes.messages.shown().front().text.startsWith(
        QStringLiteral("The trend could not be written to ") + QDir::toNativeSeparators(chosenFile)));
    EXPECT_EQ(t.store().size(), rounds);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), written);

    // F1 from any control, and the Help button, show the window's page.
    press(Qt::Key_F1);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandHelp")), Qt::LeftButton);
    ASSERT_EQ(help.shown.size(), 2u);
    for (const auto& [caller, topic] : help.shown)
        EXPECT_EQ(topic, QStringLiteral("Trend.htm"));

    // Remove by its letter; what is left comes back at the next start.
    press(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.traces().size() == 1; }, 2000));
    const double levelSet = t.trigger().level;
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandClose")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    window = std::make_unique<MainWindow>();
    window->attachModel(model);
    window->show();
    registerBlockWindows(*window, model, help);
    registerTrendWindow(*window, model, help, [this] {
        TrendEnvironment environment;
        environment.clock = [this] { return now; };
        environment.settingsFile = folder.filePath(QStringLiteral("Vantrel.ini"));
        return environment;
    });
    FormTrend* again = openTrend();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->trend().traces().size(), 1u);
    EXPECT_EQ(again->trend().traces()[0].tag, kRampOutput);
    EXPECT_EQ(again->trend().span(), 30);
    EXPECT_EQ(again->trend().trigger().level, levelSet);
}

// Add... with the keyboard: what is typed, then Return.
void addByTyping(FormTrend* w, const QString& text)
{
    TrendWindowTest::whenOpened([text](QWidget*) {
        TrendWindowTest::type(text);
        QTest::keyClick(TrendWindowTest::focus(), Qt::Key_Return);
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandAdd")), Qt::LeftButton);
}

TEST_F(TrendWindowTest, AddTakesTheTagOfANumberTypedBeforeTheNamesThatHoldIt)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    const std::pair<const char*, int> cases[] = {
        {"100", 100},  // not "43 Analog Input 1 100% Calibration"
        {"43", 43},
        {"107", 107},
        {"ramp output", kRampOutput},
    };
    for (const auto& [text, tag] : cases) {
        addByTyping(w, QString::fromLatin1(text));
        ASSERT_FALSE(w->trend().traces().empty()) << text;
        EXPECT_EQ(w->trend().traces().back().tag, tag) << text;
    }
}

TEST_F(TrendWindowTest, ClosingKeepsTheSamplesAndClearAsksBeforeItDropsASingleShot)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    addByTyping(w, QString::number(kRampOutput));
    ASSERT_EQ(w->trend().traces().size(), 1u);
    const trend::Trend& t = w->trend();
    // A single shot on a step of the ramp's output.
    ASSERT_TRUE(tabTo(w->findChild<QLineEdit*>(QStringLiteral("TextTriggerLevel"))));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("50"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandArm")), Qt::LeftButton);
    ASSERT_EQ(t.triggerState(), trend::TriggerState::Armed);
    for (int k = 0; k < 40 && t.triggerState() != trend::TriggerState::Done; ++k) {
        at(kRampOutput).Value = k < 6 ? 0 : 10000;
        tick();
    }
    ASSERT_EQ(t.triggerState(), trend::TriggerState::Done);
    const double first = *t.holdsDataFrom();

    // Closed by its button: hidden, not gone; it records nothing while closed.
    QMdiSubWindow* frame = window->mdiArea()->subWindowList().front();
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandClose")), Qt::LeftButton);
    const std::size_t held = t.store().size();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(trendWindow(), w);
    EXPECT_FALSE(frame->isVisible());
    press(Qt::Key_Space);  // a resume would record again
    tick(4);
    EXPECT_EQ(t.store().size(), held);

    // Tools > Trend shows it again with its shot.
    ASSERT_EQ(openTrend(), w);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(t.store().size(), held);
    EXPECT_EQ(*t.holdsDataFrom(), first);
    EXPECT_EQ(t.triggerState(), trend::TriggerState::Done);

    // Clear asks: No keeps the shot, Yes clears it.
    fakes.messages.answer(MessageResult::No);
    press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.messages.shown().size() == 1; }, 2000));
    EXPECT_TRUE(fakes.messages.shown()[0].text.startsWith(QStringLiteral("The trend holds the single shot taken at 09:41:")))
        << fakes.messages.shown()[0].text.toStdString();
    EXPECT_EQ(t.store().size(), held);
    fakes.messages.answer(MessageResult::Yes);
    press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.store().size() == 0; }, 2000));
    EXPECT_EQ(fakes.messages.shown().size(), 2u);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LabelHoldsFrom"))->text(), QString());

    // Recording goes on; a trend without a shot clears without a question.
    tick(3);
    EXPECT_EQ(t.store().size(), 3u);
    press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.store().size() == 0; }, 2000));
    EXPECT_EQ(fakes.messages.shown().size(), 2u);
}

// The time the window was closed is a gap in the export: the samples on either side of it are
// not joined, in the CSV as on the plot.
TEST_F(TrendWindowTest, TheSpanWhileClosedIsAGapRowInTheExport)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    addByTyping(w, QString::number(kRampOutput));
    ASSERT_EQ(w->trend().traces().size(), 1u);
    tick(4);
    const double closedAt = now;
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandClose")), Qt::LeftButton);
    tick(70);  // 35 s closed
    ASSERT_EQ(openTrend(), w);
    tick(4);
    const QStringList lines = QString::fromLatin1(trend::trendCsv(w->trend(), model)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int gapRows = 0;
    double before = -1, after = -1;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char(','));
        const double time = cells.front().toDouble();
        if (cells[2].isEmpty()) {
            ++gapRows;
            EXPECT_GE(time, closedAt - 0.5) << line.toStdString();
            continue;
        }
        (time <= closedAt ? before : after) = time;
        if (time > closedAt)
            break;
    }
    EXPECT_EQ(gapRows, 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(after - before, 35.0);
}

TEST_F(TrendWindowTest, TwoCursorsShowTheirTimesTheChangeOfEachTraceAndTheClockTime)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    addByTyping(w, QString::number(kRampOutput));
    addByTyping(w, QString::number(kRampInput));
    ASSERT_EQ(w->trend().traces().size(), 2u);
    const trend::Trend& t = w->trend();
    for (int k = 0; k < 20; ++k) {
        at(kRampOutput).Value = k * 100;
        at(kRampInput).Value = 5000;
        tick();
    }
    w->refresh();
    QCustomPlot* plot = w->plot();
    // Samples every 0.5 s up to 10 s: a click just after 2 s, a Shift+click just after 7 s.
    QTest::mouseClick(plot, Qt::LeftButton, {}, plotPoint(w, 2.2, 0));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, plotPoint(w, 7.2, 0));
    ASSERT_TRUE(t.cursor(0) && t.cursor(1));
    EXPECT_NEAR(*t.cursor(1), 7.2, 0.1);
    // The arrows put each on a sample: Left for the first, Shift+Left for the second.
    ASSERT_TRUE(tabTo(plot));
    press(Qt::Key_Left);
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(*t.cursor(0), 2.0);
    EXPECT_DOUBLE_EQ(*t.cursor(1), 7.0);
    auto* label = w->findChild<QLabel*>(QStringLiteral("LabelCursors"));
    EXPECT_EQ(label->text(), QStringLiteral("Cursor 1: 2.000 s    Cursor 2: 7.000 s    \u0394t: 5.000 s"));
    QTreeWidget* legend = w->legend();
    EXPECT_EQ(legend->headerItem()->text(6), QStringLiteral("Change"));
    EXPECT_EQ(legend->topLevelItem(0)->text(4), QStringLiteral("3.00 %"));
    EXPECT_EQ(legend->topLevelItem(0)->text(5), QStringLiteral("13.00 %"));
    EXPECT_EQ(legend->topLevelItem(0)->text(6), QStringLiteral("+10.00 %"));
    EXPECT_EQ(legend->topLevelItem(1)->text(6), QStringLiteral("+0.00 %"));

    // Clock Time by its letter: the axis, the cursors and the holding time in the time of day.
    press(Qt::Key_K, Qt::AltModifier);
    auto* clock = w->findChild<QCheckBox*>(QStringLiteral("CheckClockTime"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->isChecked(); }, 2000));
    w->refresh();
    EXPECT_EQ(label->text(), QStringLiteral("Cursor 1: 09:41:02.000    Cursor 2: 09:41:07.000    \u0394t: 5.000 s"));
    const QVector<QString> ticks = plot->xAxis->tickVectorLabels();
    ASSERT_FALSE(ticks.isEmpty());
    for (const QString& tickText : ticks)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^09:41:(0\\d|10)$")).match(tickText).hasMatch()) << tickText.toStdString();
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LabelHoldsFrom"))->text(), QStringLiteral("Holds data from 09:41:00.500"));
    // A click still lands where the pointer is.
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(static_cast<int>(plot->xAxis->coordToPixel(
                                                        QDateTime(QDate(2025, 3, 14), QTime(9, 41, 4)).toMSecsSinceEpoch() / 1000.0)),
                                                    plot->height() / 2));
    EXPECT_NEAR(*t.cursor(0), 4.0, 0.1);

    const QString shots = QStringLiteral(VANTREL_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    w->parentWidget()->grab().save(shots + QStringLiteral("/trend-window-cursors.png"));
}

TEST_F(TrendWindowTest, TheTriggerRowKeepsItsPlaceWithWholeNamesAndHeldValuesDrawAsSteps)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    addByTyping(w, QStringLiteral("107"));
    addByTyping(w, QString::number(kRampOutput));
    ASSERT_EQ(w->trend().traces().size(), 2u);
    auto* chooser = w->findChild<QComboBox*>(QStringLiteral("ComboTriggerTrace"));
    auto* level = w->findChild<QLineEdit*>(QStringLiteral("TextTriggerLevel"));
    QApplication::processEvents();
    EXPECT_GE(chooser->width(), chooser->fontMetrics().horizontalAdvance(QStringLiteral("107 I Proportional Gain")) + 16)
        << "the chooser cuts the name";
    // Eight traces, among them long names, in a window as narrow as a small screen gives it:
    // the row still shows the longest whole, and the Level box beside it.
    for (int tag : {100, 226, 228, 230, 234, 99})
        w->addTag(tag);
    ASSERT_EQ(w->trend().traces().size(), 8u);
    w->parentWidget()->resize(520, w->parentWidget()->height());
    QApplication::processEvents();
    EXPECT_LE(level->geometry().right(), w->width()) << "the Level box lies outside the window";
    int longest = 0;
    for (int i = 0; i < chooser->count(); ++i)
        longest = std::max(longest, chooser->fontMetrics().horizontalAdvance(chooser->itemText(i)));
    EXPECT_GE(chooser->width(), longest + 16) << "eight traces squeeze the chooser";

    const QRect levelBefore = level->geometry();
    ASSERT_TRUE(tabTo(chooser));
    press(Qt::Key_Down);  // the ramp's output
    press(Qt::Key_M, Qt::AltModifier);
    auto* state = w->findChild<QLabel*>(QStringLiteral("LabelTriggerState"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->text() == QStringLiteral("Waiting for the trigger"); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(level->geometry(), levelBefore) << "the Level box moved or shrank when the state appeared";

    // The emulation's values are held from one tick to the next: a step at a tick is drawn
    // as a step, with nothing of the trace half-way between the ticks around it.
    for (int k = 0; k < 12; ++k) {
        at(kRampOutput).Value = k < 8 ? 0 : 10000;
        tick();
    }
    w->refresh();
    const double stepAt = 4.0;  // the eighth tick
    const QImage picture = w->plot()->toPixmap().toImage();
    const QColor color = QColor::fromRgb(static_cast<QRgb>(w->trend().traces()[1].color));
    const int x = static_cast<int>(w->plot()->xAxis->coordToPixel(stepAt - 0.25));
    const int top = static_cast<int>(w->plot()->yAxis->coordToPixel(80.0));
    const int bottom = static_cast<int>(w->plot()->yAxis->coordToPixel(20.0));
    int traced = 0;
    for (int y = top; y <= bottom; ++y)
        traced += picture.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    EXPECT_EQ(traced, 0) << "the step is drawn as a ramp";

    const QString shots = QStringLiteral(VANTREL_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    w->parentWidget()->grab().save(shots + QStringLiteral("/trend-window-trigger.png"));
}

TEST_F(TrendWindowTest, AValueBoxsContextMenuAddsItsParameterToTheTrend)
{
    window->action("mnuBlockAnalogInput(1)")->trigger();
    auto* block = qobject_cast<blocks::BlockWindow*>(window->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(block, nullptr);
    blocks::ValueBox* box = block->valueBox(0);
    const int tag = block->model().rowTag(0);
    whenOpened([](QWidget* menu) { QTest::keyClick(menu, Qt::Key_T); }, true);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box, &menuKey);
    FormTrend* w = trendWindow();
    ASSERT_NE(w, nullptr) << "the trend did not open";
    ASSERT_EQ(w->trend().traces().size(), 1u);
    EXPECT_EQ(w->trend().traces()[0].tag, tag);
    EXPECT_EQ(window->mdiArea()->activeSubWindow()->widget(), block) << "the block window keeps the keyboard";

    // A ninth parameter is refused with a message; the eight stay.
    for (int extra = 1; extra <= 7; ++extra)
        w->addTag(300 + extra);
    whenOpened([](QWidget* menu) { QTest::keyClick(menu, Qt::Key_T); }, true);
    QContextMenuEvent again(QContextMenuEvent::Keyboard, box->rect().center(), box->mapToGlobal(box->rect().center()));
    block->valueBox(1)->setFocus();
    QApplication::sendEvent(block->valueBox(1), &again);
    EXPECT_EQ(w->trend().traces().size(), 8u);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_TRUE(fakes.messages.shown().front().text.startsWith(QStringLiteral("The trend shows at most 8 traces.")));
}

// Export CSV offers a name of the source and the day; a name typed without an extension gets
// ".csv".
TEST_F(TrendWindowTest, ExportOffersANameAndAddsTheExtension)
{
    exportDialog = true;
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    QString offered;
    whenOpened([&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!name || !buttons) {
            ADD_FAILURE() << "not the export dialog";
            modal->close();
            return;
        }
        offered = name->text();
        name->selectAll();
        QTest::keyClicks(name, folder.filePath(QStringLiteral("run")));
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        if (modal->isVisible()) {
            ADD_FAILURE() << "the export dialog stayed open";
            modal->close();
        }
    });
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandExportCsv")), Qt::LeftButton);
    EXPECT_EQ(offered, QStringLiteral("Trend unnamed %1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("run.csv"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("run"))));
}

// The emulation's samples of two traces, one of them with a long name, from a file open.
struct TrendPictureTest : TrendWindowTest {
    FormTrend* w = nullptr;

    void SetUp() override
    {
        model.state().FileName = folder.filePath(QStringLiteral("Line 4 drive 2.Qel"));
        w = openTrend();
        ASSERT_NE(w, nullptr);
        addByTyping(w, QStringLiteral("107"));
        addByTyping(w, QString::number(kRampOutput));
        ASSERT_EQ(w->trend().traces().size(), 2u);
        for (int k = 0; k < 20; ++k) {
            at(kRampOutput).Value = k * 500;
            tick();
        }
        w->refresh();
    }
    // The printout by Alt+I, the printer dialog answering with the choice.
    void print(const PrinterChoice& choice)
    {
        printerDialog.answer = choice;
        press(Qt::Key_I, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printerDialog.shown > 0; }, 2000));
        printerDialog.shown = 0;
    }
    static QString screenshot(const QString& name)
    {
        const QString shots = QStringLiteral(VANTREL_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        return shots + QLatin1Char('/') + name;
    }
    static bool isNumber(const QString& text) { return QRegularExpression(QStringLiteral("^-?\\d+(\\.\\d+)?$")).match(text).hasMatch(); }
};

// What is drawn on a page: the box of everything darker than a light grey.
QRect drawnRect(const QImage& page)
{
    QRect drawn;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

const PdfWord* findWord(const PdfPage& page, const QString& text)
{
    for (const PdfWord& word : page.words)
        if (word.text == text)
            return &word;
    return nullptr;
}

// The printout is laid out for its page, whatever the printer's resolution: text of the points
// the screen shows, the whole names in a legend below the axes, the title with the date and the
// source, the axis titles, and the plot over the page's printable area.
TEST_F(TrendPictureTest, ThePrintoutFillsThePageWithTextOfScreenSizeTheWholeLegendAndItsTitle)
{
    const Paper a4Portrait{"A4 portrait", QPageSize::A4, QPageLayout::Portrait, {0.5, 0.4, 0.3, 0.6}};
    const Paper letterLandscape{"Letter landscape", QPageSize::Letter, QPageLayout::Landscape, {0.25, 0.25, 0.25, 0.25}};
    struct Case {
        const char* name;
        Paper paper;
        int resolution;
        bool toFile;
    } const cases[] = {
        {"to a file from a 1200 dpi printer", letterLandscape, 1200, true},
        {"to a file from a 300 dpi printer", a4Portrait, 300, true},
        {"on the printer", letterLandscape, 600, false},
    };
    const DateTimeText texts = DateTimeText::system();
    const QString title = QStringLiteral("Trend %1 %2 to %3, emulation of Line 4 drive 2.Qel")
                              .arg(texts.shortDate(QDate(2025, 3, 14)), texts.longTime(QTime(9, 41, 0)),
                                   texts.longTime(QTime(9, 41, 10)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPageLayout layout(QPageSize(c.paper.size), c.paper.orientation, c.paper.margins, QPageLayout::Inch);
        QString file = folder.filePath(QStringLiteral("trend.pdf"));
        QFile::remove(file);
        if (c.toFile) {
            print(PrinterChoice{1, true, file, layout, c.resolution});
        } else {
            printer.paper = c.paper;
            printer.documents.clear();
            print(PrinterChoice{1, false, {}, layout, c.resolution});
            ASSERT_EQ(printer.documents.size(), 1u);
            EXPECT_FALSE(printer.documents[0].discarded);
            file = printer.file(0);
        }
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_TRUE(fakes.messages.shown().empty());

        const QString text = pdfPages(file).join(QLatin1Char(' ')).simplified();
        for (const char* expected : {"107 I Proportional Gain (emulation)", "225 Ramp Output (emulation)",
                                     "Time (s) from 09:41:00", "%"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << " not in: " << text.toStdString();
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << " not in: " << text.toStdString();

        const std::vector<PdfPage> pages = pdfWordBoxes(file);
        ASSERT_EQ(pages.size(), 1u);
        const PdfPage& page = pages[0];
        const PdfWord* heading = findWord(page, QStringLiteral("Trend"));
        const PdfWord* axisTitle = findWord(page, QStringLiteral("Time"));
        const PdfWord* legendName = findWord(page, QStringLiteral("Proportional"));
        ASSERT_TRUE(heading && axisTitle && legendName);
        // The tick labels: the numbers between the title and the time axis's title, 8 points
        // as on screen (a box a little taller than the font).
        int ticks = 0;
        for (const PdfWord& word : page.words) {
            if (!isNumber(word.text) || word.box.top() < heading->box.bottom() || word.box.bottom() > axisTitle->box.top())
                continue;
            ++ticks;
            EXPECT_GE(word.box.height(), 7.0) << word.text.toStdString();
            EXPECT_LE(word.box.height(), 11.0) << word.text.toStdString();
        }
        EXPECT_GE(ticks, 6);
        EXPECT_GT(heading->box.height(), axisTitle->box.height()) << "the title is no larger than the plot's text";
        EXPECT_LE(heading->box.height(), 16.0);
        // The legend below the axes with their tick labels and title, clear of the data.
        EXPECT_GE(legendName->box.top(), axisTitle->box.bottom());

        // The plot covers the printable area: what is drawn reaches nearly to its edges.
        constexpr int dpi = 72;
        const QImage picture = pdfPicture(file, dpi);
        ASSERT_FALSE(picture.isNull());
        if (&c == &cases[0])
            picture.save(screenshot(QStringLiteral("trend-print.png")));
        const QRect drawn = drawnRect(picture);
        const QRectF area = layout.paintRect(QPageLayout::Point);  // at 72 dpi, points are pixels
        EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(drawn)) << "drawn outside the printable area";
        EXPECT_GE(drawn.width(), 0.9 * area.width());
        EXPECT_GE(drawn.height(), 0.9 * area.height());
    }

    // A file that cannot be written: a message that names it, and nothing written.
    const QString blocked = folder.filePath(QStringLiteral("trend.pdf/in a file.pdf"));
    print(PrinterChoice{1, true, blocked, QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, {}), 600});
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_TRUE(fakes.messages.shown().front().text.startsWith(QStringLiteral("The trend could not be written to ") +
                                                               QDir::toNativeSeparators(blocked)));
    EXPECT_FALSE(QFile::exists(blocked));
}

// The title names where the samples in view came from: the drive and its port, the emulation
// and the file open, or both.
TEST_F(TrendPictureTest, TheTitleNamesTheSourceOfTheSamplesInView)
{
    struct Case {
        const char* name;
        int driveRounds;  // after the emulation's ticks
        const char* source;
    } const cases[] = {
        {"the emulation's, then the drive's", 6, ", drive on /dev/ttyUSB0 and emulation of Line 4 drive 2.Qel"},
        {"the drive's alone", 40, ", drive on /dev/ttyUSB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->tick(true);
        for (int k = 0; k < c.driveRounds; ++k) {
            now += 0.5;
            const std::int32_t values[] = {100, 5000};
            driveRounds->roundRead(now, values);
            w->tick(true);
        }
        w->refresh();
        print(PrinterChoice{1, true, folder.filePath(QStringLiteral("source.pdf")),
                            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, {}), 300});
        const QStringList lines = pdfPages(folder.filePath(QStringLiteral("source.pdf"))).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
        const auto heading = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.startsWith(QStringLiteral("Trend ")); });
        ASSERT_NE(heading, lines.end()) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(heading->trimmed().endsWith(QString::fromLatin1(c.source))) << heading->toStdString();
    }
}

// A picture comes at the size chosen beside its buttons, larger than the window unless asked
// otherwise, with the legend below the axes.
TEST_F(TrendPictureTest, PicturesComeAtTheChosenSizeWithTheLegendBelowTheData)
{
    auto* sizes = w->findChild<QComboBox*>(QStringLiteral("ComboPictureSize"));
    ASSERT_NE(sizes, nullptr);
    struct Case {
        const char* name;
        std::vector<int> keys;  // pressed on the size list, reached by Alt+Z, from its top
        QSize size;             // none: the plot's on screen
    } const cases[] = {
        {"the default", {}, QSize(1600, 900)},
        {"one down", {Qt::Key_Down}, QSize(1920, 1080)},
        {"the largest", {Qt::Key_Down, Qt::Key_Down}, QSize(3840, 2160)},
        {"as on screen", {Qt::Key_End}, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(Qt::Key_Z, Qt::AltModifier);
        ASSERT_EQ(focus(), sizes);
        press(Qt::Key_Home);
        for (int key : c.keys)
            press(key);
        const QSize expected = c.size.isValid() ? c.size : w->plot()->size();

        chosenFile = folder.filePath(QStringLiteral("trend.png"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandExportPng")), Qt::LeftButton);
        const QImage picture(chosenFile);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), expected);
        if (c.keys.empty())
            picture.save(screenshot(QStringLiteral("trend-picture.png")));
        // The time axis: the lowest black line across most of the picture. Below it lie the
        // legend's samples of both traces' lines; within the axes only the data.
        int axis = -1;
        for (int y = picture.height() - 1; y >= 0 && axis < 0; --y) {
            int black = 0;
            for (int x = 0; x < picture.width(); ++x)
                black += picture.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
            if (black > picture.width() / 2)
                axis = y;
        }
        ASSERT_GE(axis, 0);
        for (const trend::Trace& trace : w->trend().traces()) {
            const QColor color = QColor::fromRgb(static_cast<QRgb>(trace.color));
            int below = 0;
            for (int y = axis + 1; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor p = picture.pixelColor(x, y);
                    below += std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) +
                                     std::abs(p.blue() - color.blue()) < 60
                                 ? 1
                                 : 0;
                }
            EXPECT_GE(below, 10) << "no legend entry below the axes for " << trace.tag;
        }

        chosenFile = folder.filePath(QStringLiteral("trend.svg"));
        QFile::remove(chosenFile);
        press(Qt::Key_V, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(chosenFile); }, 5000));
        QFile svg(chosenFile);
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        EXPECT_TRUE(svg.readAll().contains(QStringLiteral(R"(viewBox="0 0 %1 %2")").arg(expected.width()).arg(expected.height()).toUtf8()));
    }
    EXPECT_TRUE(fakes.messages.shown().empty());
}

// A trend without traces prints its title and axes over the page: no empty legend narrows them.
TEST_F(TrendWindowTest, AnEmptyTrendPrintsItsAxesAcrossThePage)
{
    FormTrend* w = openTrend();
    ASSERT_NE(w, nullptr);
    const QString file = folder.filePath(QStringLiteral("empty.pdf"));
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    printerDialog.answer = PrinterChoice{1, true, file, layout, 600};
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandPrint")), Qt::LeftButton);
    const QImage page = pdfPicture(file, 72);
    ASSERT_FALSE(page.isNull());
    const QRectF area = layout.paintRect(QPageLayout::Point);
    EXPECT_GE(drawnRect(page).width(), 0.9 * area.width());
    EXPECT_TRUE(pdfPages(file).join(QLatin1Char(' ')).contains(QStringLiteral("Time (s) from 09:41:00")));
    EXPECT_TRUE(fakes.messages.shown().empty());
}

}  // namespace
}  // namespace vantrel::test
