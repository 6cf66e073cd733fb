// The block-window frame offscreen, inside the real main window with the real registration:
// menu entries, the MDI frame, keys, help, the I/O Tutorel button, labels and painted pixels.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/ui/ValueBox.h"
#include "blocks/windows/BlockWindows.h"
#include "model/ModelFixture.h"
#include "model/ValueText.h"
#include "model/ui/ColorRefQt.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using blocks::BlockWindow;
using blocks::ButtonKind;
using blocks::WindowSpec;

// Every Blocks entry that opens one of the registered windows.
const char* const kInputEntries[] = {
    "mnuBlockAnalogInputsAll", "mnuBlockAnalogInput(1)", "mnuBlockAnalogInput(2)", "mnuBlockAnalogInput(3)",
    "mnuBlockAnalogInput(4)", "mnuBlockAnalogInput(5)", "mnuBlockDigitalInputsAll", "mnuBlockDigitalInput(1)",
    "mnuBlockDigitalInput(2)", "mnuBlockDigitalInput(3)", "mnuBlockDigitalInput(4)", "mnuBlockDigitalInput(5)",
    "mnuBlockDigitalInput(6)", "mnuBlockDigitalInput(7)", "mnuBlockFreqInput",
    "mnuBlockFaultLog", "mnuBlockTimer", "mnuBlockDateTime", "mnuBlockMinMax", "mnuBlockCustom",
    "mnuBlockAccelDecel", "mnuBlockAuxPI", "mnuBlockCalibration", "mnuBlockCloop", "mnuBlockDiagnostics",
    "mnuBlockFaultLogic", "mnuBlockFloop", "mnuBlockStartStopLogic", "mnuBlockAuxillary", "mnuBlockInternalLinks",
    "mnuBlockMOP", "mnuBlockSystem", "mnuBlockWSCalc",
};

// The Blocks entries for outputs, thresholds, setpoints and loops. Together with kInputEntries
// they make 49 names, and the first test expects exactly these to be enabled.
const char* const kOutputAndLogicEntries[] = {
    "mnuBlockMiscThresholdAll", "mnuBlockMiscThreshold(0)", "mnuBlockMiscThreshold(1)",
    "mnuBlockRelayOutputsAll",  "mnuBlockRelayOutput(1)",   "mnuBlockRelayOutput(2)",
    "mnuBlockRelayOutput(3)",   "mnuBlockAnalogOutputsAll", "mnuBlockAnalogOutput(1)",
    "mnuBlockAnalogOutput(2)",  "mnuBlockFreqDigOutput",    "mnuBlockSetpointS",
    "mnuBlockSetpointSum",      "mnuBlockVloop",            "mnuBlockZeroSpeed",
    "mnuBlockFieldCrossover",
};

// True only when the object name equals one of the names in either table. The first test uses it
// to decide whether each leaf Blocks action must be enabled.
bool isRegisteredEntry(const QString& name)
{
    // Compares the whole name, so a prefix such as "mnuBlockAnalogInput(1" does not count as
    // registered.
    auto named = [&name](const char* e) { return name == QLatin1String(e); };
    return std::any_of(std::begin(kInputEntries), std::end(kInputEntries), named) ||
           std::any_of(std::begin(kOutputAndLogicEntries), std::end(kOutputAndLogicEntries), named);
}

// Chooses a menu entry with the keyboard alone: Alt and the menu's letter where the keyboard
// is, then the letter of each entry down to it, each in the menu it opened.
void chooseByKeys(QWidget& window, char menu, const char* letters)
{
    // Key events need a receiver. When nothing has focus yet, the Alt press goes to the main
    // window itself.
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(keys, menu, Qt::AltModifier);
    // Remembers the popup that the previous letter went to. The wait below accepts only a
    // different popup, so each letter reaches the submenu that the previous letter opened rather
    // than a parent menu that is still reported as active.
    QWidget* open = nullptr;
    for (const char* letter = letters; *letter; ++letter) {
        QWidget* popup = nullptr;
        // An ASSERT inside this void helper returns from the helper only. The calling test goes on
        // and checks its own expectations.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                popup = QApplication::activePopupWidget();
                return popup && popup != open;
            },
            5000))
            << "no menu open for " << *letter;
        open = popup;
        QTest::keyClick(popup, *letter);
    }
    // The last letter should trigger an entry, and that closes the whole popup chain. A popup
    // still open after 5 seconds means the letters did not reach a leaf entry.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000)) << "a menu stayed open";
}

// The middle of the close box in a child window's title bar, where the style draws it.
QPoint closeBoxOf(QMdiSubWindow& sub)
{
    // Fills in a title-bar style option the way the frame paints itself, so subControlRect places
    // the close button where the current style actually draws it.
    QStyleOptionTitleBar title;
    title.initFrom(&sub);
    title.subControls = QStyle::SC_All;
    title.titleBarFlags = sub.windowFlags();
    title.titleBarState = sub.windowState();
    const int height = sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, &sub);
    const int border = sub.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &sub);
    // The title bar lies inside the frame border. For example, with a border of 4, a width of 300
    // and a title height of 22, this gives QRect(4, 4, 292, 18).
    title.rect = QRect(border, border, sub.width() - 2 * border, height - border);
    return sub.style()->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton, &sub).center();
}

// Moves the pointer over a point of the widget, then clicks there.
void pointAndClick(QWidget& widget, QPoint point)
{
    // A bare QTest click carries no hover. The move is delivered first so the frame has tracked
    // the pointer over the close box before the press arrives.
    QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QTest::mouseClick(&widget, Qt::LeftButton, {}, point);
}

// Members used below, such as model, state, fakes, at() and start(), come from ModelFixture. Each
// test gets a shown main window loaded with the shipped presets and with every block window
// registered.
struct BlockWindowUiTest : ::testing::Test, ModelFixture {
    // Records each help request as a caller and topic pair. It is passed to registerBlockWindows,
    // so windows opened through the menu report to it.
    RecordingHelp help;
    // Held by pointer so the close-path test can destroy the main window in the middle of a test
    // and check the counts afterwards.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    // Loads the presets first, then attaches the model, shows the window and only then registers
    // the block windows.
    BlockWindowUiTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        registerBlockWindows(*window, model, help);
    }
    // Override cursors stack application-wide, and each restore pops one. Looping until none
    // remain keeps a cursor left behind by one test out of the next.
    ~BlockWindowUiTest() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Snapshot of every parameter's ReadFlag in tag order. Tests compare snapshots taken before
    // and after opening and closing windows to prove each count returns.
    std::vector<int> readFlags() const
    {
        std::vector<int> flags;
        for (const ParamRecord& r : state.Params)
            flags.push_back(r.ReadFlag);
        return flags;
    }
    void trigger(const char* entry) { window->action(entry)->trigger(); }
    QList<QMdiSubWindow*> subWindows() const { return window->mdiArea()->subWindowList(); }
    // Returns the first sub-window widget whose title equals the caption. Returns null if none
    // matches or if the widget is not a BlockWindow.
    BlockWindow* blockWindow(const QString& caption) const
    {
        for (QMdiSubWindow* sub : subWindows())
            if (sub->widget() && sub->widget()->windowTitle() == caption)
                return qobject_cast<BlockWindow*>(sub->widget());
        return nullptr;
    }
    // A block window sits directly inside its QMdiSubWindow. The cast yields null for a window
    // that has no frame.
    static QMdiSubWindow* frameOf(BlockWindow* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }
    // Keyboard-driven tests need the main window active before Alt shortcuts and Ctrl+W reach it.
    void activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Null when no sub-window is active or when the active one holds something other than a
    // BlockWindow.
    BlockWindow* activeBlock() const
    {
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<BlockWindow*>(sub->widget()) : nullptr;
    }
    // A missing window only records a failure and returns null. Callers ASSERT on the result
    // before using it.
    BlockWindow* open(const char* entry, const QString& caption)
    {
        trigger(entry);
        BlockWindow* w = blockWindow(caption);
        EXPECT_NE(w, nullptr) << caption.toStdString();
        return w;
    }
    // Flattens the menu tree recursively into leaf actions. Submenu holders and separators are
    // left out, so only the entries that open windows are returned.
    static std::vector<QAction*> blockEntries(QMenu* menu)
    {
        std::vector<QAction*> entries;
        for (QAction* a : menu->actions()) {
            if (a->menu())
                for (QAction* inner : blockEntries(a->menu()))
                    entries.push_back(inner);
            else if (!a->isSeparator())
                entries.push_back(a);
        }
        return entries;
    }
};

// Both the offline and online states must give the same result: each leaf Blocks entry is enabled
// exactly when it is registered. The I/O Tutorel entry stays disabled because no wizard opener has
// been set.
TEST_F(BlockWindowUiTest, ExactlyTheRegisteredWindowsEntriesAreEnabledOfflineAndOnline)
{
    for (bool online : {false, true}) {
        SCOPED_TRACE(online);
        // Flips the fake connection state, then has the main window re-evaluate its menus against
        // it.
        fakes.online.online = online;
        window->applyComStatus();
        const std::vector<QAction*> entries = blockEntries(window->menu("mnuBlock"));
        // Guards against an empty or half-built menu, which would let the per-entry loop pass
        // vacuously.
        ASSERT_GT(entries.size(), 40u);
        for (QAction* a : entries) {
            EXPECT_EQ(a->isEnabled(), isRegisteredEntry(a->objectName())) << a->objectName().toStdString();
        }
        EXPECT_FALSE(window->action("mnuTutorelIO")->isEnabled());
    }
}

// Each table's form gets an opener in a fresh, unregistered main window. At least one Blocks entry
// must then become enabled, which shows the form name matches some menu entry. The opener is never
// called here.
TEST_F(BlockWindowUiTest, EveryTableNamesAFormOfTheBlocksMenu)
{
    for (const WindowSpec* spec : blocks::allWindowSpecs()) {
        SCOPED_TRACE(spec->form);
        MainWindow fresh;
        fresh.attachModel(model);
        fresh.windows().setWindowOpener(QString::fromUtf8(spec->form), [] { return new QWidget; });
        const std::vector<QAction*> entries = blockEntries(fresh.menu("mnuBlock"));
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](QAction* a) { return a->isEnabled(); }));
    }
}

// Choosing an already-open number brings that window forward without a second copy or extra
// counts. "All" opens only the missing numbers and leaves the last in front. Closing everything
// returns every count to its starting value.
TEST_F(BlockWindowUiTest, MenuOpensEachNumberOnceAndAllEndsWithTheLastInFront)
{
    const std::vector<int> before = readFlags();
    open("mnuBlockAnalogInput(3)", "Analog Input 3");
    open("mnuBlockAnalogInput(1)", "Analog Input 1");
    const std::vector<int> withTwo = readFlags();
    trigger("mnuBlockAnalogInput(3)");
    EXPECT_EQ(subWindows().size(), 2);
    EXPECT_EQ(activeBlock()->windowTitle(), "Analog Input 3");
    EXPECT_EQ(readFlags(), withTwo);

    // Inputs 1 and 3 are already open, so "All" adds 2, 4 and 5. That makes five windows, with 5
    // active.
    trigger("mnuBlockAnalogInputsAll");
    EXPECT_EQ(subWindows().size(), 5);
    EXPECT_EQ(activeBlock()->windowTitle(), "Analog Input 5");
    trigger("mnuBlockFreqInput");
    trigger("mnuBlockFreqInput");
    EXPECT_EQ(subWindows().size(), 6);
    EXPECT_EQ(activeBlock()->windowTitle(), "Frequency Input 1");

    trigger("mnuWindowCloseAll");
    // Sub-windows are deleted later. Only an explicit flush of DeferredDelete events makes the
    // list and the counts reflect the closes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(subWindows().empty());
    EXPECT_EQ(readFlags(), before);
}

// Every table, instance and close path: open through the main window as its menu entry does,
// refresh, move the link after the last refresh, close; every count is back.
TEST_F(BlockWindowUiTest, EveryClosePathReturnsEveryCount)
{
    // The four ways a block window can leave: its own Close button, the frame's close, Window >
    // Close All, and closing the main window.
    enum class Path { CloseButton, CloseBox, CloseAll, Exit };
    const std::vector<int> before = readFlags();
    auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // Mirrors the menu entry. For example, a Letter caption with instance 1 gets the suffix "B",
    // and a numbered caption gets "1".
    auto openSpec = [this](const WindowSpec& spec, int instance) {
        const QString form = QString::fromUtf8(spec.form);
        if (spec.numbered()) {
            const QString suffix = spec.captionKind == blocks::CaptionKind::Letter ? QString(QChar(u'A' + instance))
                                                                                   : QString::number(instance);
            window->openNumbered(form, QString::fromUtf8(spec.caption) + suffix, static_cast<std::uint8_t>(instance));
        } else {
            window->openSingle(form);
        }
        // Opening through the main window is expected to leave the new window active, so it is
        // taken from the active sub-window.
        BlockWindow* w = activeBlock();
        EXPECT_NE(w, nullptr);
        w->refresh();
        // In a linked table, row 0's parameter selects the target. The count taken for the target
        // read at the refresh must still be returned after that parameter has changed.
        if (spec.link)
            at(w->model().rowTag(0)).Value = 100;  // the link moves after the last refresh
        return w;
    };
    // Every spec, every instance and every path. Each iteration starts and ends with no
    // sub-windows, so counts can be compared against the first snapshot each time.
    for (const WindowSpec* spec : blocks::allWindowSpecs()) {
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            for (Path path : {Path::CloseButton, Path::CloseBox, Path::CloseAll, Path::Exit}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 path %3").arg(spec->form).arg(instance).arg(int(path)).toStdString());
                // The Exit path closes the main window, so it is shown again before the next open.
                window->show();
                BlockWindow* w = openSpec(*spec, instance);
                ASSERT_NE(w, nullptr);
                switch (path) {
                case Path::CloseButton: QTest::mouseClick(w->button(ButtonKind::Close), Qt::LeftButton); break;
                case Path::CloseBox: w->parentWidget()->close(); break;
                case Path::CloseAll: window->windows().closeAll(); break;
                case Path::Exit: window->close(); break;
                }
                // Every path ends in deferred deletes, which are flushed before the counts are
                // compared.
                settle();
                EXPECT_TRUE(subWindows().empty());
                EXPECT_EQ(readFlags(), before);
                // Puts every value back to its preset, including a moved link, so the next
                // iteration starts from the same data.
                for (std::size_t tag = 0; tag < before.size(); ++tag)
                    at(static_cast<int>(tag)).Value = shippedPresets()[tag].Value;
            }
        }
    }
    // Destruction of the main window with every window open.
    window->show();
    // Opens all instances of all tables at once. Destroying the main window must then return every
    // count.
    for (const WindowSpec* spec : blocks::allWindowSpecs())
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance)
            openSpec(*spec, instance);
    window.reset();
    EXPECT_EQ(readFlags(), before);
}

// Restoring a minimised window by keyboard must un-minimise it, activate it and put focus inside
// its frame. This is checked for the Window list and for two Blocks submenu paths.
TEST_F(BlockWindowUiTest, TheWindowListAndTheBlocksMenuBringBackAMinimisedWindow)
{
    activate();
    BlockWindow* thresholdA = open("mnuBlockMiscThreshold(0)", "Threshold A");
    BlockWindow* thresholdB = open("mnuBlockMiscThreshold(1)", "Threshold B");
    BlockWindow* output = open("mnuBlockFreqDigOutput", "Frequency/Digital Output");
    ASSERT_TRUE(thresholdA && thresholdB && output);
    struct Case {
        const char* what;
        BlockWindow* chosen;
        char menu;
        const char* letters;
    };
    // Threshold A was opened first, so it is number 1 in the Window list. The other cases walk the
    // Blocks menus by their access letters.
    const Case cases[] = {
        {"Window > 1", thresholdA, 'w', "1"},
        {"Blocks > Miscellaneous > Thresholds > Threshold B", thresholdB, 'b', "mhb"},
        {"Blocks > Outputs > Frequency/Digital Output", output, 'b', "of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMdiSubWindow* sub = frameOf(c.chosen);
        sub->showMinimized();
        chooseByKeys(*window, c.menu, c.letters);
        EXPECT_FALSE(sub->isMinimized());
        EXPECT_EQ(activeBlock(), c.chosen);
        EXPECT_TRUE(sub->isAncestorOf(QApplication::focusWidget()));
    }
}

// After a close, the window that was used before the closed one must become active, not the one
// that was merely opened before it. This is checked for three ways of closing.
TEST_F(BlockWindowUiTest, ClosingTheActiveWindowActivatesTheOneUsedBeforeIt)
{
    enum class Way { CtrlW, CloseButton, CloseBox };
    struct Case {
        const char* what;
        std::vector<int> used;  // Window list numbers chosen in turn; the last is closed
        int expected;           // the number that is active afterwards
    };
    // Relay Outputs 1, 2 and 3 are opened in that order, so 3 is in front before any choice.
    const Case cases[] = {
        {"1, then 3", {1, 3}, 1},
        {"2, then 3", {2, 3}, 2},
        {"1, then 2", {1, 2}, 1},
    };
    activate();
    for (Way way : {Way::CtrlW, Way::CloseButton, Way::CloseBox}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, closed by way %2").arg(c.what).arg(int(way)).toStdString());
            std::vector<BlockWindow*> relays;
            for (const char* entry : {"mnuBlockRelayOutput(1)", "mnuBlockRelayOutput(2)", "mnuBlockRelayOutput(3)"})
                relays.push_back(open(entry, QStringLiteral("Relay Output %1").arg(relays.size() + 1)));
            ASSERT_TRUE(relays[0] && relays[1] && relays[2]);
            for (int number : c.used)
                chooseByKeys(*window, 'w', QByteArray::number(number).constData());
            // Window numbers are 1-based. In "1, then 3", used.back() is 3, so relays[2] is
            // closed, and relays[0] must become active rather than relays[1].
            BlockWindow* closing = relays[static_cast<std::size_t>(c.used.back() - 1)];
            ASSERT_EQ(activeBlock(), closing);

            QMdiSubWindow* sub = frameOf(closing);
            switch (way) {
            case Way::CtrlW: QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); break;
            case Way::CloseButton: QTest::mouseClick(closing->button(ButtonKind::Close), Qt::LeftButton); break;
            case Way::CloseBox:  // the frame acts on the part the pointer came over first
                pointAndClick(*sub, closeBoxOf(*sub));
                break;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Only the closed window is gone, so two of the three remain.
            ASSERT_EQ(subWindows().size(), 2);
            BlockWindow* expected = relays[static_cast<std::size_t>(c.expected - 1)];
            EXPECT_EQ(activeBlock(), expected);
            EXPECT_TRUE(frameOf(expected)->isAncestorOf(QApplication::focusWidget()));
            // Each case reopens all three relays, so everything is closed between cases.
            window->windows().closeAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Sizes are given in twips and converted at 15 per pixel. For example, 8535 by 3735 becomes 569 by
// 249, and 5625 by 2175 becomes 375 by 145.
TEST_F(BlockWindowUiTest, TheFrameIsFixedWithMinimiseButNoMaximise)
{
    for (const auto& [entry, caption, width, height] :
         {std::tuple{"mnuBlockAnalogInput(1)", "Analog Input 1", 8535, 3735},
          std::tuple{"mnuBlockDigitalInput(1)", "Digital Input 1", 5625, 2175},
          std::tuple{"mnuBlockFreqInput", "Frequency Input 1", 7710, 3060}}) {
        SCOPED_TRACE(caption);
        BlockWindow* w = open(entry, caption);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(w->size(), QSize(qRound(width / 15.0), qRound(height / 15.0)));
        const Qt::WindowFlags flags = sub->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        // Access-key ampersands are stripped so that "&Size" and "Ma&ximize" still match the texts
        // being ruled out.
        for (QAction* a : sub->systemMenu()->actions()) {
            const QString text = a->text().remove('&');
            EXPECT_NE(text, "Size");
            EXPECT_NE(text, "Maximize");
        }
        const QSize frame = sub->size();
        EXPECT_EQ(sub->contentsRect().size(), w->size());
        EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint);  // no resizing by the border
        // Growing the frame by hand must leave the inner window at its fixed size.
        sub->resize(frame + QSize(200, 100));
        EXPECT_EQ(w->size(), QSize(qRound(width / 15.0), qRound(height / 15.0)));
        EXPECT_FALSE(sub->windowIcon().isNull());
    }
}

// Three ways of asking for help: F1 on a value box, F1 on a button, and the Help button. Each must
// report this window as the caller and give the same topic.
TEST_F(BlockWindowUiTest, F1AndHelpShowTheWindowsTopicForTheWindow)
{
    BlockWindow* w = open("mnuBlockDigitalInput(3)", "Digital Input 3");
    w->refresh();
    // F1 only reaches the focused widget when the main window is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    w->valueBox(1)->setFocus();
    QTest::keyClick(w->valueBox(1), Qt::Key_F1);
    w->button(ButtonKind::Close)->setFocus();
    QTest::keyClick(w->button(ButtonKind::Close), Qt::Key_F1);
    QTest::mouseClick(w->button(ButtonKind::Help), Qt::LeftButton);
    ASSERT_EQ(help.shown.size(), 3u);
    for (const auto& [caller, topic] : help.shown) {
        EXPECT_EQ(caller, w);
        EXPECT_EQ(topic, "Digital Inputs.htm");
    }
}

// Enter pressed before the first refresh starts no edit. Only Return, keypad Enter and a click
// start one, each for row 0's tag 23. Other keys neither edit nor change the shown text.
TEST_F(BlockWindowUiTest, EnterAndAClickEditOtherKeysDoNothing)
{
    BlockWindow* w = open("mnuBlockAnalogInput(1)", "Analog Input 1");
    blocks::ValueBox* box = w->valueBox(0);
    QTest::keyClick(box, Qt::Key_Return);  // before the first refresh
    EXPECT_TRUE(fakes.editor.calls.empty());
    w->refresh();
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Delete, Qt::Key_Escape})
        QTest::keyClick(box, key);
    EXPECT_TRUE(fakes.editor.calls.empty());
    EXPECT_EQ(box->text(), FormatParameterValue(at(23).Value, at(23).Attributes));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(fakes.editor.calls.size(), 3u);
    EXPECT_EQ(fakes.editor.calls[0].tag, 23);
    // Row 2 is read-only, so Return there adds no edit call.
    QTest::keyClick(w->valueBox(2), Qt::Key_Return);  // Read Only
    EXPECT_EQ(fakes.editor.calls.size(), 3u);
}

// The interval is cut to 20 ms so the change to tag 12 shows within the wait. Restoring the frame
// gives back the fixed 375 by 145 size.
TEST_F(BlockWindowUiTest, AMinimisedWindowKeepsRefreshing)
{
    BlockWindow* w = open("mnuBlockDigitalInput(5)", "Digital Input 5");
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    w->refreshTimer()->setInterval(20);
    sub->showMinimized();
    at(12).Value = 4321;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->valueBox(1)->text() == "4321"; }, 5000));
    sub->showNormal();
    EXPECT_EQ(w->valueBox(1)->text(), "4321");
    EXPECT_EQ(w->size(), QSize(375, 145));
}

// The button stays disabled until a "FormWizardIO" opener is set. Setting it enables the button of
// a window that is already open. The opener records the arguments and whether the wait cursor was
// up during the call. The cursor must be gone afterwards.
TEST_F(BlockWindowUiTest, IOTutorelIsEnabledOnlyWithAWizardAndSetsItsArguments)
{
    BlockWindow* w = open("mnuBlockDigitalInput(6)", "Digital Input 6");
    QPushButton* button = w->button(ButtonKind::IOTutorel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "I/O Tutorel...");
    EXPECT_EQ(button->toolTip(), "Start I/O Tutorel");
    EXPECT_FALSE(button->isEnabled());

    IOWizardArgs seen{};
    bool hourglass = false;
    window->windows().setDialogOpener("FormWizardIO", [&] {
        seen = state.WizardIOArgs;
        hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    EXPECT_TRUE(button->isEnabled());
    state.WizardIOArgs.WizardIOFreqDigMode = 1;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen, (IOWizardArgs{0, 1, 5, 1}));
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A window opened after the wizard registered starts enabled.
    EXPECT_TRUE(open("mnuBlockFreqInput", "Frequency Input 1")->button(ButtonKind::IOTutorel)->isEnabled());
}

// Labels measured in the window's font: inside the client area, clear of every box, button
// and other label, with their whole text shown; the link row's with every target of the table.
TEST_F(BlockWindowUiTest, LabelsFitTheirTextAndOverlapNothing)
{
    // Windows here are built directly from the model and empty services, without the main window.
    // The value boxes and buttons form the fixed rectangles that no label may touch.
    for (const WindowSpec* spec : blocks::allWindowSpecs()) {
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            auto w = std::make_unique<BlockWindow>(model, *spec, instance, blocks::BlockWindowServices{});
            SCOPED_TRACE(w->windowTitle().toStdString());
            std::vector<QRect> fixed;
            for (int k = 0; k < w->rowCount(); ++k)
                fixed.push_back(w->valueBox(k)->geometry());
            for (QPushButton* b : w->findChildren<QPushButton*>())
                fixed.push_back(b->geometry());
            auto check = [&](QLabel* label, const std::vector<QRect>& labels) {
                SCOPED_TRACE(label->text().toStdString());
                const QFontMetrics metrics(label->font());
                EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
                // A label may be up to 2 pixels shorter than the font's line height.
                EXPECT_LE(metrics.height(), label->height() + 2);
                EXPECT_TRUE(w->rect().contains(label->geometry()));
                for (const QRect& o : fixed)
                    EXPECT_FALSE(label->geometry().intersects(o));
                for (const QRect& l : labels)
                    EXPECT_FALSE(label->geometry().intersects(l));
                // HasFailure covers the whole test so far, so the ASSERT around each check stops
                // at the first label that breaks a rule.
                return !HasFailure();
            };
            std::vector<QRect> rowLabels;
            // The link row's label changes with the target, so it is left out here and checked
            // once for each target below.
            const int last = spec->link ? w->rowCount() - 1 : w->rowCount();
            for (int k = 0; k < last; ++k) {
                ASSERT_TRUE(check(w->rowLabel(k), rowLabels));
                rowLabels.push_back(w->rowLabel(k)->geometry());
            }
            if (!spec->link)
                continue;
            const int source = w->model().rowTag(0);
            // Every target from 0 to PresetsUB inclusive is set and refreshed, so the longest
            // label must fit as well.
            for (int target = 0; target <= state.PresetsUB; ++target) {
                at(source).Value = target;
                w->refresh();
                ASSERT_TRUE(check(w->rowLabel(last), rowLabels)) << target;
            }
        }
    }
}

// Each channel must be within 59 of the wanted colour, which tolerates antialiased glyph edges.
// For example, (200, 30, 40) counts as red.
bool closeTo(QRgb pixel, QColor want)
{
    return std::abs(qRed(pixel) - want.red()) < 60 && std::abs(qGreen(pixel) - want.green()) < 60 &&
           std::abs(qBlue(pixel) - want.blue()) < 60;
}

// Counts the pixels near the colour in the whole image.
int countNear(const QImage& image, QColor want)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += closeTo(image.pixel(x, y), want) ? 1 : 0;
    return n;
}

TEST_F(BlockWindowUiTest, BoxTextIsDrawnInTheColourOfItsAccessKind)
{
    // These two kinds are given unmistakable colours. Text drawn in a default colour would then
    // fail both pairs of counts.
    state.Colors[AccessKindReadWrite] = 0x0000FF;  // red, as 0x00BBGGRR
    state.Colors[AccessKindReadOnly] = 0xFF0000;   // blue
    BlockWindow* w = open("mnuBlockAnalogInput(1)", "Analog Input 1");
    // Long values put enough glyph pixels in each box for more than 5 of them to match.
    at(23).Value = 88888;
    at(139).Value = 8888;
    w->refresh();
    const QImage readWrite = w->valueBox(0)->grab().toImage();
    const QImage readOnly = w->valueBox(2)->grab().toImage();
    EXPECT_GT(countNear(readWrite, Qt::red), 5);
    EXPECT_EQ(countNear(readWrite, Qt::blue), 0);
    EXPECT_GT(countNear(readOnly, Qt::blue), 5);
    EXPECT_EQ(countNear(readOnly, Qt::red), 0);
}

// Coordinates are in twips, 15 per pixel. The blade runs from (2880, 1920) to its free end at y
// 1200: x 3000 when open, 2760 when closed.
TEST_F(BlockWindowUiTest, TheDigitalBladeEndsWhereItsStatusTextSays)
{
    BlockWindow* w = open("mnuBlockDigitalInput(1)", "Digital Input 1");
    // Grabs the canvas afresh on each call. Any pixel with a grey level below 100 in the 3 by 3
    // block around the point counts as ink.
    auto inkAt = [&](int xTwips, int yTwips) {
        const QImage image = w->canvas()->grab().toImage();
        int dark = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                dark += qGray(image.pixel(qRound(xTwips / 15.0) + dx, qRound(yTwips / 15.0) + dy)) < 100 ? 1 : 0;
        return dark > 0;
    };
    // Just below the blade's free end, clear of the terminals.
    const int probeY = 1290;
    // At y 1290 the open blade is at 2880 + 120 × 630 / 720 = 2985 twips, about pixel 199. The
    // closed blade is at 2775, about pixel 185.
    const int openX = 2880 + (3000 - 2880) * (1920 - probeY) / (1920 - 1200);
    const int closedX = 2880 + (2760 - 2880) * (1920 - probeY) / (1920 - 1200);
    EXPECT_TRUE(inkAt(openX, probeY));  // drawn open before the first refresh
    EXPECT_FALSE(inkAt(closedX, probeY));
    at(132).Value = 1;  // "Closed"
    w->refresh();
    EXPECT_TRUE(inkAt(closedX, probeY));
    EXPECT_FALSE(inkAt(openX, probeY));
    at(132).Value = 0;  // "Open"
    w->refresh();
    EXPECT_TRUE(inkAt(openX, probeY));
}

}  // namespace
}  // namespace vantrel::test
