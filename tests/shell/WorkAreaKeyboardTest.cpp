// The windows of the work area worked with the keyboard alone, by real key events on the real
// main window with the real registration: where the keyboard is when a window opens, that Tab
// reaches every control, Return on a value, the arrows, the window's own Alt letters; and that a
// control with the keyboard is drawn otherwise than without it.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/FormCustom.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "trend/ui/RegisterTrendWindow.h"
#include "blocks/ui/ValueBox.h"
#include "compare/ui/RegisterCompare.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "model/ModelFixture.h"
#include "model/ParameterFileFormat.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include "../blocks/CustomSlotStoreFake.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace vantrel::test {
namespace {

using blocks::BlockWindow;
using blocks::FormCustom;
using blocks::ValueBox;

// Where the keyboard is when the window opens.
enum class Opens {
    OnFirstValueBox,  // a block window: the value box its Tab order starts with
    OnNamed,          // the control named in the row
    AsShown,          // the Internal Links entry only shows its window; where the keyboard goes is not the program's
};

// One of the window's own Alt letters and what it has done once it acted.
struct Letter {
    Qt::Key key;
    const char* what;
    std::function<bool(QWidget* window)> acted;
};

struct WindowRow {
    const char* entry;  // the menu entry that opens it
    Opens opens;
    QString first = {};  // OnNamed: the control that has the keyboard on opening
    std::vector<Letter> letters = {};
};

template <typename T>
T* named(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

bool checked(QWidget* window, const char* name)
{
    auto* b = named<QAbstractButton>(window, name);
    return b && b->isChecked();
}

// The block windows (every single one and one of each numbered kind), Custom, the parameter
// lists, Compare and the I/O simulator. The virtual operator panel is a window of its own, outside the
// work area, and has its own keyboard test.
std::vector<WindowRow> workAreaWindows(ModelFixture& f)
{
    std::vector<WindowRow> rows = {
        {"mnuBlockAnalogInput(1)", Opens::OnFirstValueBox},
        {"mnuBlockDigitalInput(3)", Opens::OnFirstValueBox},
        {"mnuBlockFreqInput", Opens::OnFirstValueBox},
        {"mnuBlockAccelDecel", Opens::OnFirstValueBox},
        {"mnuBlockAuxPI", Opens::OnFirstValueBox},
        {"mnuBlockWSCalc", Opens::OnFirstValueBox},
        {"mnuBlockCalibration", Opens::OnFirstValueBox},
        {"mnuBlockCloop", Opens::OnFirstValueBox},
        {"mnuBlockDiagnostics", Opens::OnFirstValueBox},
        {"mnuBlockFaultLog", Opens::OnFirstValueBox},
        {"mnuBlockFaultLogic", Opens::OnFirstValueBox},
        {"mnuBlockFieldCrossover", Opens::OnFirstValueBox},
        {"mnuBlockFloop", Opens::OnFirstValueBox},
        {"mnuBlockAuxillary", Opens::OnFirstValueBox},
        {"mnuBlockDateTime", Opens::OnFirstValueBox},
        {"mnuBlockInternalLinks", Opens::AsShown},
        {"mnuBlockMinMax", Opens::OnFirstValueBox},
        {"mnuBlockMOP", Opens::OnFirstValueBox},
        {"mnuBlockSystem", Opens::OnFirstValueBox},
        {"mnuBlockTimer", Opens::OnFirstValueBox},
        {"mnuBlockMiscThreshold(1)", Opens::OnFirstValueBox},
        {"mnuBlockAnalogOutput(2)", Opens::OnFirstValueBox},
        {"mnuBlockFreqDigOutput", Opens::OnFirstValueBox},
        {"mnuBlockRelayOutput(1)", Opens::OnFirstValueBox},
        {"mnuBlockSetpointS", Opens::OnFirstValueBox},
        {"mnuBlockSetpointSum", Opens::OnFirstValueBox},
        {"mnuBlockStartStopLogic", Opens::OnFirstValueBox},
        {"mnuBlockVloop", Opens::OnFirstValueBox},
        {"mnuBlockZeroSpeed", Opens::OnFirstValueBox},
        {"mnuBlockCustom",
         Opens::OnNamed,
         "Text1(0)",
         {{Qt::Key_D, "Default puts back the factory slots",
           [&f](QWidget* w) {
               return static_cast<FormCustom*>(w)->slotModel().slotTag(0) == blocks::customFactorySlots()[0];
           }}}},
        {"mnuListParameters(0)",
         Opens::OnNamed,
         "ListView",
         {{Qt::Key_D, "Changed from Default", [](QWidget* w) { return checked(w, "OptionView(1)"); }},
          {Qt::Key_A, "All Parameters", [](QWidget* w) { return checked(w, "OptionView(0)"); }}}},
        {"mnuToolsCompare",
         Opens::OnNamed,
         "ComboSource(0)",
         {{Qt::Key_A, "Show All Rows", [](QWidget* w) { return checked(w, "CheckAllRows"); }},
          {Qt::Key_C, "Check All",
           [](QWidget* w) { return !static_cast<compare::FormCompare*>(w)->checkedTags().empty(); }}}},
        {"mnuToolsTrend",
         Opens::OnNamed,
         "CommandAdd",
         {{Qt::Key_N, "Normalise", [](QWidget* w) { return checked(w, "CheckNormalise"); }},
          {Qt::Key_U, "Pause", [](QWidget* w) { return checked(w, "CommandPause"); }}}},
        {"mnuToolsIOSimulator",
         Opens::OnNamed,
         "ComboAnalogInput",
         {{Qt::Key_C, "Closed",
           [&f](QWidget* w) { return checked(w, "OptionDigitalInputState(1)") && f.at(132).Value == 1; }},
          {Qt::Key_O, "Open",
           [&f](QWidget* w) { return checked(w, "OptionDigitalInputState(0)") && f.at(132).Value == 0; }}}},
    };
    return rows;
}

struct WorkAreaKeyboardTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    QTemporaryDir compareDir;
    std::shared_ptr<CustomSection> section = std::make_shared<CustomSection>();
    QTemporaryDir trendSettings;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    WorkAreaKeyboardTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->hideDeveloperMenus();  // as the program starts
        // Smaller than most windows, so that the work area has its scroll bars.
        window->resize(560, 420);
        window->show();
        BlockWindowEnvironment environment;
        environment.customStore = [this] { return std::make_unique<MemoryCustomSlotStore>(section); };
        registerBlockWindows(*window, model, help, environment);
        registerOperatorTools(*window, model, help);
        // Compare asks for a file on opening: one with a value to apply.
        ParameterFileContent compared;
        compared.Settings = shippedPresets();
        compared.Settings[100].Value = -10000;
        compared.Channels = VirtualSettingArray{};
        const QString comparedPath = compareDir.filePath(QStringLiteral("compared.prm"));
        EXPECT_FALSE(writeParameterFile(comparedPath, compared));
        registerCompareWindow(*window, model, nullptr, help,
                              {[comparedPath] { return std::optional<QString>(comparedPath); }, {}});
        registerTrendWindow(*window, model, help, [this] {
            TrendEnvironment trend;
            trend.settingsFile = trendSettings.filePath(QStringLiteral("Vantrel.ini"));
            return trend;
        });
        // Custom opens with a slot of the user's, so that Default shows.
        section->keys[0] = QString::number(blocks::customFactorySlots()[0] + 1);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~WorkAreaKeyboardTest() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    QMdiArea* area() const { return window->mdiArea(); }
    // The offscreen platform hands a menu that has closed its activation late, which a window
    // manager does not; the main window takes it back, and its focus with it.
    void menuClosed()
    {
        (void)QTest::qWaitFor([this] { return QApplication::activeWindow() != window.get(); }, 200);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void closeAll()
    {
        window->action("mnuWindowCloseAll")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // A key as the user presses it: to the open menu if there is one, else to the control that
    // has the keyboard.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* to = QApplication::activePopupWidget();
        if (!to)
            to = focus() ? focus() : window.get();
        QTest::keyClick(to, Qt::Key(key), modifiers);
    }
    QWidget* open(const WindowRow& row)
    {
        window->action(row.entry)->trigger();
        QMdiSubWindow* sub = area()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // The tag of the value box that has the keyboard; -1 when none has.
    static int focusedValueTag(QWidget* w)
    {
        if (auto* block = qobject_cast<BlockWindow*>(w)) {
            for (int k = 0; k < block->rowCount(); ++k)
                if (block->valueBox(k) == focus())
                    return block->model().rowTag(k);
        } else if (auto* custom = qobject_cast<FormCustom*>(w)) {
            for (int k = 0; k < blocks::kCustomSlotCount; ++k)
                if (custom->valueBox(k) == focus())
                    return custom->slotModel().slotTag(k);
        }
        return -1;
    }
    // Whatever the window shows once its refresh has run.
    static void waitForValues(QWidget* w)
    {
        const QList<ValueBox*> boxes = w->findChildren<ValueBox*>();
        if (!boxes.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.front()->text().isEmpty(); }, 5000));
        }
    }
    // The window's Tab stops in the order Tab visits them, from the control that has the
    // keyboard until Tab comes back to it.
    std::vector<QWidget*> tabCycle(QWidget* w)
    {
        std::vector<QWidget*> cycle{focus()};
        for (int i = 0; i < 200; ++i) {
            press(Qt::Key_Tab);
            if (focus() == cycle.front())
                return cycle;
            if (!focus() || !w->isAncestorOf(focus())) {
                ADD_FAILURE() << "Tab left the window";
                return cycle;
            }
            cycle.push_back(focus());
        }
        ADD_FAILURE() << "Tab never came back";
        return cycle;
    }
    // The area's scroll bars, at the middle of their range so that a scroll either way shows.
    std::pair<int, int> centreScrollBars()
    {
        for (QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            bar->setValue((bar->minimum() + bar->maximum()) / 2);
        return {area()->horizontalScrollBar()->value(), area()->verticalScrollBar()->value()};
    }
    std::pair<int, int> scrollBars() const
    {
        return {area()->horizontalScrollBar()->value(), area()->verticalScrollBar()->value()};
    }
};

// The controls a user sets or chooses something with; the scroll bars and headers of a list or
// a text are parts of it, which the keys of the list or text work.
bool isControl(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p))
            return false;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           qobject_cast<QPlainTextEdit*>(w);
}

// A control the keyboard must reach: shown and enabled, a control, and for options of one group
// the group (Tab visits the chosen one; the arrows choose among them).
bool reachedBy(QWidget* control, const std::set<QWidget*>& visited)
{
    if (visited.count(control))
        return true;
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
        for (QWidget* sibling : control->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (visited.count(sibling) && (option->group() == static_cast<QRadioButton*>(sibling)->group()))
                return true;
    }
    return false;
}

TEST_F(WorkAreaKeyboardTest, AWindowOpensWithTheKeyboardOnItsFirstControlAndTabReachesEveryControl)
{
    for (const WindowRow& row : workAreaWindows(*this)) {
        SCOPED_TRACE(row.entry);
        QWidget* w = open(row);
        ASSERT_NE(w, nullptr);
        if (row.opens == Opens::AsShown)
            press(Qt::Key_Tab);  // the user moves into it; from here on it is like any other
        ASSERT_NE(focus(), nullptr);
        ASSERT_TRUE(w->isAncestorOf(focus())) << "the keyboard is not in the window";
        QWidget* first = focus();
        const std::vector<QWidget*> cycle = tabCycle(w);
        if (row.opens == Opens::OnNamed) {
            EXPECT_EQ(first->objectName(), row.first);
        }
        if (row.opens == Opens::OnFirstValueBox) {
            // The Tab order runs through the value boxes, then the other controls; the first box
            // is the one that Tab reaches from them.
            EXPECT_TRUE(qobject_cast<ValueBox*>(first)) << first->objectName().toStdString();
            EXPECT_FALSE(qobject_cast<ValueBox*>(cycle.back())) << cycle.back()->objectName().toStdString();
        }
        const std::set<QWidget*> visited(cycle.begin(), cycle.end());
        for (QWidget* control : w->findChildren<QWidget*>()) {
            if (isControl(control) && control->isVisible() && control->isEnabled()) {
                EXPECT_TRUE(reachedBy(control, visited)) << "Tab never reaches " << control->objectName().toStdString();
            }
        }
        closeAll();
    }
}

TEST_F(WorkAreaKeyboardTest, ReturnRightAfterOpeningEditsTheFirstValue)
{
    for (const WindowRow& row : workAreaWindows(*this)) {
        if (row.opens == Opens::AsShown)
            continue;
        SCOPED_TRACE(row.entry);
        QWidget* w = open(row);
        ASSERT_NE(w, nullptr);
        waitForValues(w);
        if (!qobject_cast<BlockWindow*>(w) && !qobject_cast<FormCustom*>(w))
            continue;  // the lists and the simulator have no value to edit
        const int tag = focusedValueTag(w);
        ASSERT_GE(tag, 0) << "the keyboard is not on a value box";
        fakes.editor.calls.clear();
        press(Qt::Key_Return);
        const AccessKind kind = model.GetAccessKind(tag);
        if (kind == AccessKindReadWrite || kind == AccessKindIcrReadWrite) {
            ASSERT_EQ(fakes.editor.calls.size(), 1u) << "tag " << tag;
            EXPECT_EQ(fakes.editor.calls.front().tag, tag);
        } else {
            EXPECT_TRUE(fakes.editor.calls.empty()) << "tag " << tag << " is not editable";
        }
        closeAll();
    }
}

TEST_F(WorkAreaKeyboardTest, ArrowsActInTheFocusedControlAndNeverScrollTheWorkArea)
{
    const int keys[] = {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp};
    for (const WindowRow& row : workAreaWindows(*this)) {
        SCOPED_TRACE(row.entry);
        QWidget* w = open(row);
        ASSERT_NE(w, nullptr);
        waitForValues(w);
        if (row.opens == Opens::AsShown)
            press(Qt::Key_Tab);
        const std::vector<QWidget*> cycle = tabCycle(w);
        for (QWidget* control : cycle) {
            SCOPED_TRACE(control->objectName().toStdString());
            control->setFocus(Qt::TabFocusReason);
            const std::pair<int, int> before = centreScrollBars();
            // What the arrows do in the control itself.
            if (auto* list = qobject_cast<QComboBox*>(control); list && !list->isEditable()) {
                const int at = list->currentIndex();
                press(Qt::Key_Right);
                EXPECT_EQ(list->currentIndex(), at + 1) << "Right steps the list";
                press(Qt::Key_Left);
                EXPECT_EQ(list->currentIndex(), at) << "Left steps the list back";
            } else if (auto* bar = qobject_cast<QScrollBar*>(control)) {
                const int at = bar->value();
                press(Qt::Key_Right);
                EXPECT_EQ(bar->value(), at + bar->singleStep());
                press(Qt::Key_PageDown);
                EXPECT_EQ(bar->value(), at + bar->singleStep() + bar->pageStep());
                press(Qt::Key_PageUp);
                press(Qt::Key_Left);
                EXPECT_EQ(bar->value(), at);
            }
            for (int key : keys) {
                if (focus() != control)
                    control->setFocus(Qt::TabFocusReason);
                press(key);
                EXPECT_EQ(scrollBars(), before) << "the work area scrolled on key " << QTest::toString(QKeySequence(key));
                ASSERT_TRUE(focus() && w->isAncestorOf(focus()));
            }
        }
        closeAll();
    }
}

TEST_F(WorkAreaKeyboardTest, AWindowsOwnAltLettersActBeforeTheMenuBarsAndTheMenuBarKeepsTheRest)
{
    for (const WindowRow& row : workAreaWindows(*this)) {
        if (row.letters.empty())
            continue;
        SCOPED_TRACE(row.entry);
        QWidget* w = open(row);
        ASSERT_NE(w, nullptr);
        waitForValues(w);
        for (const Letter& letter : row.letters) {
            SCOPED_TRACE(letter.what);
            press(letter.key, Qt::AltModifier);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return letter.acted(w); }, 2000)) << "the letter did not act";
            ASSERT_TRUE(focus() && w->isAncestorOf(focus())) << (focus() ? focus()->objectName().toStdString() : "none");
        }
        if (row.entry != std::string("mnuToolsIOSimulator")) {
            closeAll();
            continue;
        }
        // A letter the window has no control for opens its menu, here Alt+W the Window menu.
        press(Qt::Key_W, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), window->menu("mnuWindow"));
        press(Qt::Key_Escape);
        closeAll();
    }
}

// Tab goes through a block window's value boxes in the order of the rows of its table (a table
// whose row numbers run against the window gives its Tab positions), not by height across its
// columns: in Accel/Decel from (308) down its column to (309), not across to the Ramp Output.
TEST_F(WorkAreaKeyboardTest, TabVisitsTheValueBoxesInTheOrderOfTheWindowsRows)
{
    struct Next {
        const char* entry;
        int from;
        int to;
    };
    const Next named[] = {{"mnuBlockAccelDecel", 308, 309}, {"mnuBlockStartStopLogic", 246, 232}};
    for (const WindowRow& row : workAreaWindows(*this)) {
        auto* block = qobject_cast<BlockWindow*>(open(row));
        if (!block) {
            closeAll();
            continue;
        }
        SCOPED_TRACE(row.entry);
        waitForValues(block);
        const std::vector<blocks::RowSpec>& rows = block->spec().rows;
        const auto position = [&rows](int k) {
            const auto at = static_cast<std::size_t>(k);
            return at < rows.size() && rows[at].tabIndex >= 0 ? rows[at].tabIndex : k;
        };
        std::vector<int> expected;
        for (int k = 0; k < block->rowCount(); ++k)
            if (block->valueBox(k)->isEnabled())
                expected.push_back(k);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return position(a) < position(b); });
        ASSERT_FALSE(expected.empty());
        block->valueBox(expected.front())->setFocus(Qt::TabFocusReason);
        std::vector<int> visited{expected.front()};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            press(Qt::Key_Tab);
            int k = 0;
            while (k < block->rowCount() && block->valueBox(k) != focus())
                ++k;
            visited.push_back(k < block->rowCount() ? k : -1);
        }
        EXPECT_EQ(visited, expected);
        for (const Next& next : named) {
            if (row.entry != std::string(next.entry))
                continue;
            const auto from = std::find_if(expected.begin(), expected.end(),
                                           [&](int k) { return block->model().rowTag(k) == next.from; });
            ASSERT_NE(from, expected.end());
            block->valueBox(*from)->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Tab);
            EXPECT_EQ(focusedValueTag(block), next.to) << "Tab from (" << next.from << ")";
        }
        closeAll();
    }
}

// Return presses the button that has the keyboard, as Space does: Help shows the window's topic,
// Close closes it.
TEST_F(WorkAreaKeyboardTest, ReturnPressesTheFocusedButtonOfABlockWindow)
{
    const WindowRow accelDecel{"mnuBlockAccelDecel", Opens::OnFirstValueBox};
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        SCOPED_TRACE(QTest::toString(QKeySequence(key)));
        auto* block = qobject_cast<BlockWindow*>(open(accelDecel));
        ASSERT_NE(block, nullptr);
        waitForValues(block);
        QPushButton* helpButton = block->button(blocks::ButtonKind::Help);
        for (int i = 0; i < 40 && focus() != helpButton; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focus(), helpButton);
        help.shown.clear();
        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_EQ(help.shown.size(), 1u) << "Help was not pressed";
        EXPECT_EQ(help.shown.front().first, block);

        press(Qt::Key_Backtab);
        ASSERT_EQ(focus(), block->button(blocks::ButtonKind::Close));
        QPointer<BlockWindow> alive(block);
        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << "Close was not pressed";
        closeAll();
    }
}

// F1 on the main window with no child window opens the help's contents, as Help > Contents
// does; a window of the work area keeps its own topic.
TEST_F(WorkAreaKeyboardTest, F1OnTheMainWindowAloneOpensTheContents)
{
    int contents = 0;
    window->setCommand(QStringLiteral("mnuHelpContents"), [&contents] { ++contents; });
    press(Qt::Key_F1);
    EXPECT_EQ(contents, 1);

    QWidget* block = open({"mnuBlockAccelDecel", Opens::OnFirstValueBox});
    ASSERT_NE(block, nullptr);
    help.shown.clear();
    press(Qt::Key_F1);
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown.front().first, block);
    EXPECT_EQ(contents, 1);

    closeAll();
    press(Qt::Key_F1);
    EXPECT_EQ(contents, 2);
}

// Chosen with the keys, from the Blocks menu and the Window list, a block window has the
// keyboard on its first value box once the menu has closed, and Return edits that value.
TEST_F(WorkAreaKeyboardTest, TheBlocksMenuAndTheWindowListByKeysLeaveTheKeyboardOnTheFirstValue)
{
    auto keyboardInWindow = [this](const QString& caption) {
        QMdiSubWindow* active = area()->activeSubWindow();
        return active && active->widget()->windowTitle() == caption && focus() &&
               qobject_cast<ValueBox*>(focus()) && active->widget()->isAncestorOf(focus());
    };
    press(Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), window->menu("mnuBlock"));
    press(Qt::Key_A);  // &Accel/Decel
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    menuClosed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardInWindow("Accel/Decel"); }, 2000));
    QWidget* accelDecel = area()->activeSubWindow()->widget();
    QWidget* accelDecelFirst = focus();

    press(Qt::Key_B, Qt::AltModifier);
    press(Qt::Key_L);  // Fie&ld Crossover
    menuClosed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardInWindow("Field Crossover"); }, 2000));

    // Window > 1: the first window opened comes forward with the keyboard where it was.
    press(Qt::Key_W, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), window->menu("mnuWindow"));
    press(Qt::Key_1);
    menuClosed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardInWindow("Accel/Decel"); }, 2000));
    EXPECT_EQ(focus(), accelDecelFirst);
    waitForValues(accelDecel);
    fakes.editor.calls.clear();
    press(Qt::Key_Return);
    ASSERT_EQ(fakes.editor.calls.size(), 1u);
    EXPECT_EQ(fakes.editor.calls.front().tag, focusedValueTag(accelDecel));
}

// Grabs a control as drawn now.
QImage picture(QWidget* control)
{
    control->repaint();
    return control->grab().toImage();
}

void saveFor(const QImage& image, const QString& name)
{
#ifdef VANTREL_SCREENSHOT_DIR
    QDir().mkpath(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    image.save(QStringLiteral(VANTREL_SCREENSHOT_DIR "/focus-%1.png").arg(name));
#else
    Q_UNUSED(image);
    Q_UNUSED(name);
#endif
}

// Each kind of control in the work area's windows, drawn with the keyboard and without.
TEST_F(WorkAreaKeyboardTest, EveryKindOfControlShowsThatItHasTheKeyboard)
{
    struct Kind {
        const char* entry;
        const char* control;
    };
    const Kind kinds[] = {
        {"mnuBlockAnalogInput(1)", "Text1(0)"},            // value box
        {"mnuBlockAnalogInput(1)", "CommandClose"},        // button
        {"mnuBlockCustom", "CheckEdit"},                           // check box
        {"mnuToolsIOSimulator", "ComboAnalogInput"},        // drop-down list
        {"mnuToolsIOSimulator", "HScrollAnalogInputStatus"},  // slider
        {"mnuToolsIOSimulator", "OptionDigitalInputState(0)"},  // option
        {"mnuListParameters(0)", "ListView"},             // list view
        {"mnuBlockFaultLog", "TextFaultLog"},               // text
        {"mnuToolsTrend", "Plot"},                          // plot
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.control);
        QWidget* w = open({kind.entry, Opens::OnNamed});
        ASSERT_NE(w, nullptr);
        waitForValues(w);
        QWidget* control = named<QWidget>(w, kind.control);
        ASSERT_NE(control, nullptr);
        // Without the keyboard: another control of the window has it.
        const std::vector<QWidget*> cycle = tabCycle(w);
        QWidget* other = cycle.front() == control ? cycle.back() : cycle.front();
        other->setFocus(Qt::TabFocusReason);
        const QImage without = picture(control);
        // With it, reached by Tab.
        for (int i = 0; i < 100 && focus() != control; ++i)
            press(Qt::Key_Tab);
        ASSERT_EQ(focus(), control);
        const QImage with = picture(control);
        saveFor(with, QString::fromLatin1(kind.control));
        saveFor(w->grab().toImage(), QStringLiteral("window-") + QString::fromLatin1(kind.control));
        EXPECT_NE(with, without) << "no focus mark";
        closeAll();
    }
}

// The menu bar shows which title holds the keyboard whenever it holds it: the first after a tap
// of Alt, the next after Right, and a menu's own after Esc has closed that menu. F10 opens the
// first menu, as on the other Linux desktops.
TEST_F(WorkAreaKeyboardTest, TheMenuBarShowsTheTitleThatHoldsTheKeyboardAndF10OpensTheFirstMenu)
{
    QMenuBar* bar = window->menuBar();
    const auto title = [this, bar](const char* menu) {
        return picture(bar).copy(bar->actionGeometry(window->menu(QString::fromLatin1(menu))->menuAction()));
    };
    const auto marked = [&](const char* menu, const QImage& idle) { return title(menu) != idle; };
    const auto tapAlt = [this] {
        QWidget* to = focus() ? focus() : window.get();
        QTest::keyPress(to, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(to, Qt::Key_Alt, Qt::NoModifier);
    };
    const QImage file = title("mnuFile");
    const QImage options = title("mnuOptions");

    tapAlt();
    ASSERT_EQ(bar->activeAction(), window->menu("mnuFile")->menuAction()) << "Alt puts the bar in keyboard mode";
    EXPECT_TRUE(marked("mnuFile", file)) << "no mark on the title that holds the keyboard";
    saveFor(picture(bar), QStringLiteral("menubar-alt"));
    press(Qt::Key_Right);
    EXPECT_FALSE(marked("mnuFile", file));
    EXPECT_TRUE(marked("mnuOptions", options));
    press(Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_FALSE(marked("mnuOptions", options)) << "the mark stays after the bar let the keyboard go";

    // Esc closes a menu opened with its letter and leaves its title holding the keyboard.
    press(Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), window->menu("mnuOptions"));
    press(Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_EQ(bar->activeAction(), window->menu("mnuOptions")->menuAction());
    EXPECT_TRUE(marked("mnuOptions", options)) << "no mark after Esc closed the menu";
    saveFor(picture(bar), QStringLiteral("menubar-esc"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu("mnuOptions")) << "Return opens the marked menu";
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    menuClosed();

    press(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu("mnuFile")) << "F10 opens the first menu";
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu("mnuOptions"));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    menuClosed();

    // Also from a block window's value box.
    QWidget* block = open({"mnuBlockAccelDecel", Opens::OnFirstValueBox});
    ASSERT_TRUE(block && block->isAncestorOf(focus()));
    press(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), window->menu("mnuFile")) << "F10 in a block window";
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    closeAll();
}

// The drive model list has the keyboard when its dialog opens, and shows it from the start.
TEST_F(WorkAreaKeyboardTest, TheDriveModelListShowsTheKeyboardWhenItsDialogOpens)
{
    QImage opened, without;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QComboBox*>(QStringLiteral("ComboModels"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return focus() == list; }, 2000));
        opened = picture(list);
        dialog->findChild<QPushButton*>(QStringLiteral("CommandCancel"))->setFocus(Qt::TabFocusReason);
        without = picture(list);
        saveFor(opened, QStringLiteral("ComboModels"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window->action("mnuToolsSelectModel")->trigger();
    EXPECT_NE(opened, without) << "no focus mark";
}

}  // namespace
}  // namespace vantrel::test
