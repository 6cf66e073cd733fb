// The ramp, loop, diagnostics and plain block windows offscreen in the main window: their menu
// entries, the Winder Speed Calculator's tab order, and the pixels of the marks and blades.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/ui/ValueBox.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using blocks::BlockWindow;
using blocks::ButtonKind;

struct Entry {
    const char* action;
    const char* caption;
};

const Entry kEntries[] = {
    {"mnuBlockAccelDecel", "Accel/Decel"},
    {"mnuBlockAuxPI", "Aux PI"},
    {"mnuBlockCalibration", "Calibration"},
    {"mnuBlockCloop", "Current Loop"},
    {"mnuBlockDiagnostics", "Diagnostics"},
    {"mnuBlockFaultLogic", "Fault Logic"},
    {"mnuBlockFloop", "Field Loop"},
    {"mnuBlockStartStopLogic", "Start/Stop Logic"},
    {"mnuBlockAuxillary", "Auxillary Parameters"},
    {"mnuBlockInternalLinks", "Internal Links"},
    {"mnuBlockMOP", "MOP (Motor Operated Pot)"},
    {"mnuBlockSystem", "System"},
    {"mnuBlockWSCalc", "Winder Speed Calculator"},
};

struct ControlWindowsUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    ControlWindowsUiTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1100, 800);
        window->show();
        registerBlockWindows(*window, model, help);
    }
    QList<QMdiSubWindow*> subWindows() const { return window->mdiArea()->subWindowList(); }
    BlockWindow* blockWindow(const QString& caption) const
    {
        for (QMdiSubWindow* sub : subWindows())
            if (sub->widget() && sub->widget()->windowTitle() == caption)
                return qobject_cast<BlockWindow*>(sub->widget());
        return nullptr;
    }
    BlockWindow* open(const char* action, const char* caption)
    {
        window->action(action)->trigger();
        BlockWindow* w = blockWindow(QString::fromUtf8(caption));
        EXPECT_NE(w, nullptr) << caption;
        return w;
    }
    std::vector<int> readFlags() const
    {
        std::vector<int> flags;
        for (const ParamRecord& r : state.Params)
            flags.push_back(r.ReadFlag);
        return flags;
    }
    static QImage picture(BlockWindow* w) { return w->canvas()->grab().toImage(); }
    static bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; }
    // Ink within a pixel of a point given in twips.
    static bool inkNear(const QImage& image, int xTwips, int yTwips)
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dark(image, qRound(xTwips / 15.0) + dx, qRound(yTwips / 15.0) + dy))
                    return true;
        return false;
    }
    // The dark rows of one pixel column between two heights in twips.
    static int darkRows(const QImage& image, int xTwips, int fromTwips, int toTwips)
    {
        int rows = 0;
        for (int y = qRound(fromTwips / 15.0); y <= qRound(toTwips / 15.0); ++y)
            rows += dark(image, qRound(xTwips / 15.0), y) ? 1 : 0;
        return rows;
    }
};

TEST_F(ControlWindowsUiTest, EachEntryIsEnabledAndOpensItsWindowOnce)
{
    for (bool online : {false, true}) {
        SCOPED_TRACE(online);
        fakes.online.online = online;
        window->applyComStatus();
        const std::vector<int> before = readFlags();
        for (const Entry& e : kEntries) {
            SCOPED_TRACE(e.action);
            QAction* action = window->action(e.action);
            ASSERT_NE(action, nullptr);
            EXPECT_TRUE(action->isEnabled());
            BlockWindow* w = open(e.action, e.caption);
            ASSERT_NE(w, nullptr);
            const std::vector<int> opened = readFlags();
            const qsizetype windows = subWindows().size();
            action->trigger();  // chosen again: the same window, no second load
            EXPECT_EQ(subWindows().size(), windows);
            EXPECT_EQ(blockWindow(QString::fromUtf8(e.caption)), w);
            EXPECT_EQ(readFlags(), opened);
        }
        EXPECT_EQ(subWindows().size(), static_cast<qsizetype>(std::size(kEntries)));
        window->windows().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(readFlags(), before);
    }
}

TEST_F(ControlWindowsUiTest, HelpAndF1ShowEachWindowsTopic)
{
    BlockWindow* w = open("mnuBlockCloop", "Current Loop");
    w->refresh();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    w->valueBox(3)->setFocus();
    QTest::keyClick(w->valueBox(3), Qt::Key_F1);
    QTest::mouseClick(w->button(ButtonKind::Help), Qt::LeftButton);
    ASSERT_EQ(help.shown.size(), 2u);
    for (const auto& [caller, topic] : help.shown)
        EXPECT_EQ(topic, "Current Loop.htm");
}

// Tab from the first value box: the Winder Speed Calculator runs through its boxes in row order,
// then Help, then Close; a plain window through its boxes, then Close, then Help.
TEST_F(ControlWindowsUiTest, TabOrders)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    struct Case {
        const char* action;
        const char* caption;
        std::vector<int> boxes;
        std::vector<ButtonKind> buttons;
    };
    const Case cases[] = {
        {"mnuBlockWSCalc", "Winder Speed Calculator", {0, 1, 2, 3, 4}, {ButtonKind::Help, ButtonKind::Close}},
        {"mnuBlockSystem", "System", {0, 1, 2, 3, 4}, {ButtonKind::Close, ButtonKind::Help}},
        // Rows in screen order, not row order.
        {"mnuBlockFaultLogic", "Fault Logic", {2, 0, 3, 1, 4, 6, 7, 5}, {ButtonKind::Close, ButtonKind::Help}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        BlockWindow* w = open(c.action, c.caption);
        ASSERT_NE(w, nullptr);
        std::vector<QWidget*> expected;
        for (int row : c.boxes)
            expected.push_back(w->valueBox(row));
        for (ButtonKind kind : c.buttons)
            expected.push_back(w->button(kind));
        expected.push_back(expected.front());
        expected.front()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == expected.front(); }, 2000));
        for (std::size_t i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "step " << i;
        }
    }
}

// Marks are counted across their middles: a 5-pixel mark is 5 rows of ink, a 1-pixel mark one.
TEST_F(ControlWindowsUiTest, TheCurrentLoopMarksAreDrawnAtTheirWidths)
{
    BlockWindow* w = open("mnuBlockCloop", "Current Loop");
    struct Mark {
        const char* name;
        int x;
        int y;
    };
    const Mark posLimit{"positive limit", 4680, 1320}, negLimit{"negative limit", 4680, 1560};
    const Mark posFoldback{"positive foldback", 5400, 1320}, negFoldback{"negative foldback", 5400, 1560};
    auto rowsAt = [&](const Mark& mark) { return darkRows(picture(w), mark.x, mark.y - 100, mark.y + 100); };

    for (const Mark& mark : {posLimit, negLimit, posFoldback, negFoldback})
        EXPECT_EQ(rowsAt(mark), 1) << mark.name << " before the first refresh";

    at(111).Value = 15000;  // demand at the positive limit
    at(98).Value = 0;
    at(99).Value = 15000;
    at(252).Value = 1;
    w->refresh();
    EXPECT_EQ(rowsAt(posLimit), 5);
    EXPECT_EQ(rowsAt(negLimit), 1);
    EXPECT_EQ(rowsAt(posFoldback), 5);
    EXPECT_EQ(rowsAt(negFoldback), 1);

    at(111).Value = -15000;  // at the negative limit
    at(100).Value = -15000;
    at(252).Value = 0;
    w->refresh();
    EXPECT_EQ(rowsAt(posLimit), 1);
    EXPECT_EQ(rowsAt(negLimit), 5);
    EXPECT_EQ(rowsAt(posFoldback), 1);
}

TEST_F(ControlWindowsUiTest, TheDriveModeBoxShowsTheMode)
{
    BlockWindow* w = open("mnuBlockCloop", "Current Loop");
    at(109).Value = 0;
    at(110).Value = 1;
    const QImage mode = picture(w);
    w->refresh();
    EXPECT_NE(picture(w), mode);  // "Mode" became "Torque"
}

// One probe per kind of switch: an absolute one (the Accel/Decel bypass) and a frame switch
// (the Field Loop's field enable), each just short of the blade's free end at both positions.
TEST_F(ControlWindowsUiTest, BladesEndWhereTheirRulesChose)
{
    struct Case {
        const char* action;
        const char* caption;
        int tag;
        std::pair<int, int> whenTrue;   // probe in twips
        std::pair<int, int> whenFalse;
    };
    const Case cases[] = {
        // Bypass: from (4920, 1920) to x 4440, y 1850 closed ("True") or 1680 open.
        {"mnuBlockAccelDecel", "Accel/Decel", 305, {4560, 1868}, {4560, 1740}},
        // Field enable: from (8400, 2160) to x 7920, y 1980 upper ("True") or 2340 lower.
        {"mnuBlockFloop", "Field Loop", 331, {8040, 2025}, {8040, 2295}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        BlockWindow* w = open(c.action, c.caption);
        ASSERT_NE(w, nullptr);
        for (std::int32_t value : {1, 0, 1}) {
            SCOPED_TRACE(value);
            at(c.tag).Value = value;
            w->refresh();
            const QImage image = picture(w);
            const auto on = value == 1 ? c.whenTrue : c.whenFalse;
            const auto off = value == 1 ? c.whenFalse : c.whenTrue;
            EXPECT_TRUE(inkNear(image, on.first, on.second));
            EXPECT_FALSE(inkNear(image, off.first, off.second));
        }
    }
}

// What the screen shows after a refresh, not a fresh picture of the window: a blade that moves
// repaints where it was and where it is, and a new value repaints its box.
TEST_F(ControlWindowsUiTest, ARefreshRepaintsWhatItChangedOnScreen)
{
    BlockWindow* w = open("mnuBlockAccelDecel", "Accel/Decel");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto screen = [&] {
        QCoreApplication::processEvents();
        return window->screen()->grabWindow(window->winId()).toImage();
    };
    auto inkOnScreen = [&](const QImage& image, QPoint twipsPoint) {
        const QPoint p = w->canvas()->mapTo(window.get(), QPoint(qRound(twipsPoint.x() / 15.0), qRound(twipsPoint.y() / 15.0)));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(image.pixel(p.x() + dx, p.y() + dy)) < 100)
                    return true;
        return false;
    };
    const QPoint openEnd(4560, 1740), closedEnd(4560, 1868);  // the bypass blade near its free end
    at(305).Value = 0;
    w->refresh();
    QImage image = screen();
    EXPECT_TRUE(inkOnScreen(image, openEnd));
    EXPECT_FALSE(inkOnScreen(image, closedEnd));
    const QImage boxBefore = image.copy(QRect(w->valueBox(0)->mapTo(window.get(), QPoint(0, 0)), w->valueBox(0)->size()));

    at(305).Value = 1;
    w->refresh();
    image = screen();
    EXPECT_TRUE(inkOnScreen(image, closedEnd));
    EXPECT_FALSE(inkOnScreen(image, openEnd));
    const QImage boxAfter = image.copy(QRect(w->valueBox(0)->mapTo(window.get(), QPoint(0, 0)), w->valueBox(0)->size()));
    EXPECT_NE(boxBefore, boxAfter);  // "False" became "True"
    // The field as the box alone draws it (its rounded corners aside, which it leaves unpainted).
    const QImage alone = w->valueBox(0)->grab().toImage().convertToFormat(boxAfter.format());
    int differing = 0;
    for (int y = 2; y < alone.height() - 2; ++y)
        for (int x = 2; x < alone.width() - 2; ++x)
            differing += alone.pixel(x, y) != boxAfter.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);

    // A mark that a hook widens and narrows again.
    BlockWindow* loop = open("mnuBlockCloop", "Current Loop");
    ASSERT_NE(loop, nullptr);
    auto foldbackRows = [&] {
        const QImage shown = screen();
        const QPoint top = loop->canvas()->mapTo(window.get(), QPoint(5400 / 15, (1320 - 100) / 15));
        int rows = 0;
        for (int y = top.y(); y <= top.y() + 200 / 15; ++y)
            rows += qGray(shown.pixel(top.x(), y)) < 100 ? 1 : 0;
        return rows;
    };
    for (const auto& [status, rows] : {std::pair{1, 5}, std::pair{0, 1}, std::pair{1, 5}}) {
        at(252).Value = status;
        loop->refresh();
        EXPECT_EQ(foldbackRows(), rows) << status;
    }
}

}  // namespace
}  // namespace vantrel::test
