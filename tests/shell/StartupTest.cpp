// Start-up and shut-down over recording fakes: the order of every step in each scenario, the
// values that travel from the store to the window and back, and the guards (second instance,
// missing presets, a second close while going offline).
#include "shell/Shutdown.h"
#include "shell/Startup.h"

#include "model/ModelFixture.h"
#include "shell/Settings.h"
#include "shell/StartupFakes.h"
#include "widgets/Twips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::test {
namespace {

// Member order matters: model needs state and fakes.seam, dialogs needs link, and shutdown,
// declared last, takes references to members declared before it.
struct StartupFixture : ::testing::Test {
    Journal journal;
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    FakeStartupWindow window{journal};
    FakeSettingsStore settings{journal};
    FakeLock lock{journal};
    FakeStartupLink link{journal};
    FakeStartupDialogs dialogs{journal, link};
    FakeStartupHelp help{journal};
    FakeAssociation association{journal};
    FakeDocuments documents{journal};
    JournalPresets presets{journal, driveLikeTable()};
    JournalMessages messages{journal, "msg"};
    JournalMessages ownerless{journal, "ownerless msg"};
    // An absent command line (nullopt) differs from an empty one: the empty one still names a file
    // to load.
    std::optional<QString> commandLine;

    // The parts are built on each call, so a case's changes to commandLine and to the fakes are
    // picked up. The directory given is where the help file path is taken from.
    StartupResult start()
    {
        StartupParts parts{window,   settings,  lock,     link,     dialogs,         help,
                           association, documents, model, presets, messages, ownerless,
                           QStringLiteral("/opt/vantrel/bin"), commandLine};
        return runStartup(parts);
    }
    // Built once and reused across cases, so its running flag must be clear after every run.
    Shutdown shutdown{ShutdownParts{window, settings, link, help, documents, state}};
};

// The steps every full start-up shares, up to the port.
QStringList commonStart()
{
    // The tips check is on because the fake store defaults to "True".
    return {"hideMenus", "lock", "title Vantrel", "presets", "tick", "help.file", "help.onTop", "help.verify 26 261",
            "placement", "tipsCheck on"};
}

TEST_F(StartupFixture, ScenariosRunTheirStepsInOrder)
{
    struct Case {
        const char* name;
        const char* storedPort;  // nullptr: nothing stored
        const char* commandLine;  // nullptr: none
        bool chooseOnline;
        bool portOpens;
        bool tips;
        bool versionsGood;
        QStringList afterCommon;
    };
    // A missing or unusable stored port opens the communications dialog, which picks Com2. A
    // command line loads the file instead of asking for the mode. Going online reads all flags and
    // shows progress when the port opens, or falls back to the COM status when it fails. Tips off
    // drops openTips.
    const Case cases[] = {
        {"no stored port", nullptr, nullptr, false, true, true, true,
         {"commDialog", "port Com2", "association", "modeDialog", "comStatus", "show", "openTips"}},
        {"command line", "3", "/home/u/my drive.Qel", false, true, true, true,
         {"port Com3", "association", "load /home/u/my drive.Qel", "comStatus", "show", "openTips"}},
        // A command line of quotes alone still names a file, an empty one: it goes to the load, and
        // no mode dialog asks.
        {"command line of quotes alone", "3", "", false, true, true, true,
         {"port Com3", "association", "load ", "comStatus", "show", "openTips"}},
        {"online, port opens", "/dev/ttyUSB0", nullptr, true, true, true, true,
         {"port /dev/ttyUSB0", "association", "modeDialog", "GoOnLine", "readFlags 1", "formArgument 1", "progress",
          "show", "openTips"}},
        {"online, port fails", "4", nullptr, true, false, true, true,
         {"port Com4", "association", "modeDialog", "GoOnLine", "comStatus", "show", "openTips"}},
        {"offline, tips off", "1", nullptr, false, true, false, true,
         {"port Com1", "association", "modeDialog", "comStatus", "show"}},
        {"version check fails", "1", nullptr, false, true, true, false,
         {"port Com1", "association", "modeDialog", "comStatus", "show", "openTips"}},
        {"stored port that is no port", "Com3", nullptr, false, true, true, true,
         {"commDialog", "port Com2", "association", "modeDialog", "comStatus", "show", "openTips"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal and store are cleared so each case starts from an empty journal and store.
        // link.online is reset below because a previous case may have left it online.
        journal.calls.clear();
        settings.values.clear();
        if (c.storedPort)
            settings.values.insert("CommPort", c.storedPort);
        if (!c.tips)
            settings.values.insert("Show Tips at Startup", "False");
        // A null pointer becomes nullopt, while "" becomes an empty QString, covering the
        // quotes-only command line.
        commandLine = c.commandLine ? std::optional<QString>(QString::fromUtf8(c.commandLine)) : std::nullopt;
        dialogs.chooseOnline = c.chooseOnline;
        link.online = false;
        link.portOpens = c.portOpens;
        help.versionsGood = c.versionsGood;

        EXPECT_EQ(start(), StartupResult::Running);
        QStringList expected = commonStart();
        if (!c.tips)
            expected.replace(expected.indexOf("tipsCheck on"), "tipsCheck off");
        // A failed version check adds the version message just before the placement is applied.
        if (!c.versionsGood)
            expected.insert(expected.indexOf("placement"), "msg Version Information");
        expected << c.afterCommon;
        EXPECT_EQ(journal.actions(), expected);
        // The tips option is read once for the check mark and again for the window.
        EXPECT_EQ(journal.reads().count("Show Tips at Startup"), 2);
        // The placement keys in the store's order, the state last.
        EXPECT_EQ(journal.reads().mid(0, 5), (QStringList{"Top", "Left", "Height", "Width", "WindowState"}));
    }
    // The help file path is the program directory plus "/vantrel.chm".
    EXPECT_EQ(help.file, "/opt/vantrel/bin/vantrel.chm");
    EXPECT_TRUE(help.onTop);
    // Only the "version check fails" case shows an owned message, so exactly one text is collected
    // across all cases.
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts.value(0),
              "HTML Help needs to be updated before the help files may be viewed properly. Internet Explorer 4.0 "
              "or later is also required.\r\n\r\nHTML Help Version: 4.74.8702.0\r\nInternet Explorer Version: "
              "4.71.1712.6");
}

TEST_F(StartupFixture, SecondInstanceReadsAndWritesNothingAndShowsNoWindow)
{
    lock.free = false;
    EXPECT_EQ(start(), StartupResult::AlreadyRunning);
    // The refused lock stops start-up right after the ownerless message: no store reads, no
    // presets and no window.
    EXPECT_EQ(journal.calls, (QStringList{"hideMenus", "lock", "ownerless msg Vantrel"}));
    EXPECT_EQ(ownerless.texts, QStringList{"Vantrel is already running!"});
    // The presets were never loaded, so the parameter table stays empty.
    EXPECT_TRUE(state.Params.empty());
}

TEST_F(StartupFixture, PresetsThatCannotBeReadEndTheStartUpBeforeAnythingElse)
{
    presets.fails = true;
    EXPECT_EQ(start(), StartupResult::NoPresets);
    // Start-up ends right after the presets step, so the timer, help, placement and window steps
    // never run.
    EXPECT_EQ(journal.calls, (QStringList{"hideMenus", "lock", "title Vantrel", "presets"}));
}

TEST_F(StartupFixture, StoredPlacementColoursAndDefaultsReachTheWindowAndTable)
{
    // Nothing stored: 150/100 twips from the corner, 11000 x 7000 twips, normal, default colours.
    start();
    ASSERT_TRUE(window.applied);
    // The order is left, top, width, height in pixels: 150 twips gives 10, 100 gives 7, 11000
    // gives 733 and 7000 gives 467.
    EXPECT_EQ(*window.applied, (WindowPlacement{10, 7, 733, 467}));
    EXPECT_EQ(window.appliedState, WindowStateNormal);
    for (std::size_t kind = 0; kind < 5; ++kind)
        EXPECT_EQ(state.Colors[kind], state.DefaultColors[kind]);
    EXPECT_TRUE(window.tipsChecked);

    settings.values = {{"Top", "1507.5"}, {"Left", "30"}, {"Height", "6000"}, {"Width", "9000"},
                       {"WindowState", "2"}, {"Color0", "255"}, {"Color4", "16711680"}, {"CommPort", "2"}};
    start();
    // Left 30 gives 2, top 1507.5 gives 100.5, rounded to 101, width 9000 gives 600 and height
    // 6000 gives 400. A stored state of 2 gives maximised.
    EXPECT_EQ(*window.applied, (WindowPlacement{2, 101, 600, 400}));
    EXPECT_EQ(window.appliedState, WindowStateMaximized);
    EXPECT_EQ(state.Colors[0], 255);
    // Color1 is not stored, so its default is kept.
    EXPECT_EQ(state.Colors[1], state.DefaultColors[1]);
    // 16711680 is 0xFF0000.
    EXPECT_EQ(state.Colors[4], 0xFF0000);
}

// Shut-down: the writes in their order, then the save question, then the help windows.
QStringList settingsWrites(const char* windowState)
{
    // The expected writes come from the fixture's setup: port Com3 writes "3", the unchecked tips
    // write False, and the pixels {20, 10, 800, 600} times 15 give left 300, top 150, width 12000
    // and height 9000.
    QStringList w{"set CommPort=3", "set Show Tips at Startup=False", "set Top=150", "set Left=300",
                  "set Height=9000", "set Width=12000"};
    // Passing null means no WindowState write at all, used for the minimised case.
    if (windowState)
        w << QStringLiteral("set WindowState=%1").arg(QLatin1String(windowState));
    // The colour values match the kind * 1000 set before the cases run.
    for (int kind = 0; kind < 5; ++kind)
        w << QStringLiteral("set Color%1=%2").arg(kind).arg(kind * 1000);
    w << "sync";
    return w;
}

TEST_F(StartupFixture, ShutDownScenarios)
{
    struct Case {
        const char* name;
        bool online;
        int windowState;
        bool syncWorks;
        bool cancel;
        ShutdownResult result;
        QStringList before;
        const char* storedState;
    };
    // Online adds GoOffLine 0 first. A minimised window keeps the stored state unwritten. A failed
    // sync still exits. Cancelling at the save question returns Cancelled, yet the settings are
    // written and the help is still closed.
    const Case cases[] = {
        {"offline", false, WindowStateNormal, true, false, ShutdownResult::Exit, {}, "0"},
        {"online", true, WindowStateMaximized, true, false, ShutdownResult::Exit, {"GoOffLine 0"}, "2"},
        {"minimised keeps the stored state", false, WindowStateMinimized, true, false, ShutdownResult::Exit, {}, nullptr},
        {"failed settings write", false, WindowStateNormal, false, false, ShutdownResult::Exit, {}, "0"},
        {"cancel at the save question", true, WindowStateNormal, true, true, ShutdownResult::Cancelled,
         {"GoOffLine 0"}, "0"},
    };
    // The model is filled from the presets first, as a completed start-up would leave it.
    model.InitGlobals(presets);
    for (int kind = 0; kind < 5; ++kind)
        state.Colors[static_cast<std::size_t>(kind)] = kind * 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.calls.clear();
        link.port = CommPort::com(3);
        link.online = c.online;
        window.tipsChecked = false;
        window.toStore = {20, 10, 800, 600};
        window.state = c.windowState;
        settings.syncWorks = c.syncWorks;
        documents.cancel = c.cancel;

        EXPECT_EQ(shutdown.run(), c.result);
        // The same order holds in every case: going offline if online, the settings writes ending
        // in sync, the save question, then closing the help.
        EXPECT_EQ(journal.calls, c.before + settingsWrites(c.storedState) + QStringList({"prompt", "help.close"}));
        EXPECT_FALSE(link.online);
        // After each return the shut-down is no longer running, so the next case can start a fresh
        // run.
        EXPECT_FALSE(shutdown.isRunning());
    }
}

TEST_F(StartupFixture, SecondCloseDuringTheGoOffLineWaitIsRefused)
{
    model.InitGlobals(presets);
    link.online = true;
    ShutdownResult nested = ShutdownResult::Exit;
    // The hook calls shut-down again while the first run is inside GoOffLine. The nested call must
    // return Busy without repeating any step.
    link.duringGoOffLine = [&] { nested = shutdown.run(); };
    EXPECT_EQ(shutdown.run(), ShutdownResult::Exit);
    EXPECT_EQ(nested, ShutdownResult::Busy);
    EXPECT_EQ(journal.calls.count("GoOffLine 0"), 1);
    EXPECT_EQ(journal.calls.count("prompt"), 1);
}

TEST(SettingsRoundTrip, WhatTheShutDownWritesTheNextStartReadsBack)
{
    // The process id in the name keeps parallel test runs from sharing a file. The remove clears
    // any file left by an earlier run.
    const QString file = QDir::temp().filePath(QStringLiteral("vantrel-roundtrip-%1.ini").arg(QCoreApplication::applicationPid()));
    QFile::remove(file);
    {
        Settings s(file);
        s.setCommPortText(CommPort::device("/dev/ttyUSB1").settingsText());
        // -7 pixels is -105 twips, which reads back as -7 pixels.
        s.setTop(twipsFromPixels(-7));
        s.setWindowState(WindowStateMaximized);
        s.setColor(2, 0x123456);
        EXPECT_TRUE(s.sync());
    }
    Settings s(file);
    // The port's settings text must convert back to the same device.
    EXPECT_EQ(CommPort::fromSettingsText(s.commPortText()), CommPort::device("/dev/ttyUSB1"));
    EXPECT_EQ(pixelsFromTwips(s.top()), -7);
    EXPECT_EQ(s.windowState(), WindowStateMaximized);
    EXPECT_EQ(s.color(2, 0), 0x123456);
    QFile::remove(file);
}

TEST(WindowPlacement, OffScreenPlacementMovesToTheDefaultCornerOfThePrimaryScreen)
{
    // The left screen lies at negative x, beside the primary screen at the origin.
    const QRect left(-1920, 0, 1920, 1080);
    const QRect primary(0, 0, 2560, 1440);
    struct Case {
        WindowPlacement stored;
        QList<QRect> screens;
        WindowPlacement expected;
    };
    // A placement survives if at least one pixel of it lies on any screen. Otherwise it moves to
    // 10,7 (150 and 100 twips) from the primary screen's corner and keeps its size. 2559,1439
    // still touches the last pixel, while 2560 starts just outside.
    const Case cases[] = {
        // A window closed while minimised on the old platform.
        {{-32000, -32000, 160, 24}, {primary}, {10, 7, 160, 24}},
        // A screen that has gone.
        {{-1500, 200, 800, 600}, {primary}, {10, 7, 800, 600}},
        {{-1500, 200, 800, 600}, {left, primary}, {-1500, 200, 800, 600}},
        // One pixel on screen is enough to keep it.
        {{2559, 1439, 800, 600}, {primary}, {2559, 1439, 800, 600}},
        {{2560, 100, 800, 600}, {primary}, {10, 7, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mendOffScreen(c.stored, c.screens, primary), c.expected);
    // The default corner is measured from the primary screen, wherever that is.
    EXPECT_EQ(mendOffScreen({5000, 5000, 300, 200}, {left, primary}, left), (WindowPlacement{-1910, 7, 300, 200}));
}

TEST(WindowPlacement, NormalPlaceIsTheFrameCornerOfTheLastSettledNormalState)
{
    // A frame with a 20-pixel title bar, 1-pixel sides and a 5-pixel bottom, as openbox draws it.
    const QMargins frame(1, 20, 1, 5);
    // The client rectangle minus the frame's left and top margins gives the frame corner: 101 - 1
    // = 100 and 120 - 20 = 100.
    EXPECT_EQ(placementFromGeometry(QRect(101, 120, 800, 600), frame), (WindowPlacement{100, 100, 800, 600}));

    const WindowPlacement given{100, 100, 800, 600};
    const QRect maximised(0, 19, 1280, 1005);
    const QMargins maximisedFrame(0, 19, 0, 0);
    const Qt::WindowStates minimisedMaximised = Qt::WindowMinimized | Qt::WindowMaximized;
    struct Step {
        Qt::WindowStates state;
        QRect geometry;
        QMargins frame;
        bool settle;
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        WindowPlacement expected;
    };
    // A normal state that settled before the window was maximised sets the stored place, for
    // example 161 - 1, 160 - 20 = 160,140. Normal geometry that never settled before a maximise is
    // dropped. When the window is normal at the end, its current rectangle counts even when
    // unsettled, as the last case shows.
    const Case cases[] = {
        {"opened maximised, then minimised: what it was given", {{Qt::WindowMaximized, maximised, maximisedFrame, true},
                                                                 {minimisedMaximised, maximised, maximisedFrame, true}},
         given},
        {"shown normal, then maximised and minimised", {{Qt::WindowNoState, QRect(101, 120, 800, 600), frame, true},
                                                        {Qt::WindowMaximized, maximised, maximisedFrame, true},
                                                        {minimisedMaximised, maximised, maximisedFrame, true}},
         given},
        {"moved, then maximised", {{Qt::WindowNoState, QRect(161, 160, 800, 600), frame, true},
                                   {Qt::WindowMaximized, maximised, maximisedFrame, true}},
         {160, 140, 800, 600}},
        // The window manager resizes first and reports the new state after, in the same burst.
        {"resized for the maximise before the state came", {{Qt::WindowNoState, QRect(161, 160, 800, 600), frame, true},
                                                            {Qt::WindowNoState, QRect(160, 159, 1280, 1005), frame, false},
                                                            {Qt::WindowMaximized, maximised, maximisedFrame, true}},
         {160, 140, 800, 600}},
        // Restored: the state comes first, the normal rectangle after.
        {"restored from maximised", {{Qt::WindowMaximized, maximised, maximisedFrame, true},
                                     {Qt::WindowNoState, maximised, frame, false},
                                     {Qt::WindowNoState, QRect(41, 60, 640, 480), frame, true}},
         {40, 40, 640, 480}},
        {"normal now, not yet settled", {{Qt::WindowNoState, QRect(41, 60, 640, 480), frame, false}}, {40, 40, 640, 480}},
    };
    for (const Case& c : cases) {
        NormalPlacement placement;
        // Each case starts from the placement the window was given, which is kept when no normal
        // state is observed.
        placement.applied(given);
        for (const Step& step : c.steps) {
            placement.observe(step.state, step.geometry, step.frame);
            if (step.settle)
                placement.settle();
        }
        EXPECT_EQ(placement.placement(), c.expected) << c.label;
    }
}

}  // namespace
}  // namespace vantrel::test
