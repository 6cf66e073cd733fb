// The Custom window offscreen, opened from its menu entry with a settings section in memory:
// every way of closing returns the counts and only Close stores; edit mode, the list and typing.
#include "CustomSlotStoreFake.h"
#include "blocks/ui/FormCustom.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/ui/ValueBox.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using blocks::FormCustom;

// The fixture shows a main window on the shipped presets and registers the block windows. Its
// store factory gives each Custom window a new memory store over the same section, so a window
// opened later loads what an earlier one stored.
struct CustomWindowUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    std::shared_ptr<CustomSection> section = std::make_shared<CustomSection>();
    // Held by pointer so that a test can destroy the main window while a Custom window is still
    // open.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    CustomWindowUiTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        BlockWindowEnvironment environment;
        environment.customStore = [this] { return std::make_unique<MemoryCustomSlotStore>(section); };
        registerBlockWindows(*window, model, help, environment);
    }
    // Takes one ReadFlag for each parameter in state.Params order, so a whole snapshot can be
    // compared before and after.
    std::vector<int> readFlags() const
    {
        std::vector<int> flags;
        for (const ParamRecord& r : state.Params)
            flags.push_back(r.ReadFlag);
        return flags;
    }
    // Opens the window from its menu action and returns the active MDI subwindow's widget, or
    // nullptr when there is none or it is not a FormCustom.
    FormCustom* open()
    {
        window->action("mnuBlockCustom")->trigger();
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<FormCustom*>(sub->widget()) : nullptr;
    }
    // A closed window is only deleted later; delivering the DeferredDelete events now destroys the
    // form, so the counts it gives back show in readFlags at once.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void pick(FormCustom* w, int item)
    {
        w->list()->setCurrentIndex(item);
        // setCurrentIndex alone does not emit activated, because Qt emits that signal only for a
        // user's choice, so the test emits it here.
        emit w->list()->activated(item);  // as the user's pick
    }
};

TEST_F(CustomWindowUiTest, EveryClosePathReturnsEveryCountAndOnlyCloseStores)
{
    enum class Path { CloseButton, CloseBox, CloseAll, Exit };
    const std::vector<int> before = readFlags();
    // CloseButton runs last, so the three earlier paths are checked to write nothing, and keys[0]
    // after the loop holds the tag that only Close stored.
    for (Path path : {Path::CloseBox, Path::CloseAll, Path::Exit, Path::CloseButton}) {
        SCOPED_TRACE(int(path));
        // Shown again on each pass because the Exit path closes the main window.
        window->show();
        FormCustom* w = open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Custom");
        w->refresh();
        QTest::mouseClick(w->findChild<QPushButton*>("CommandDefault"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QCheckBox*>("CheckEdit"), Qt::LeftButton);
        // Default and then edit mode leave the list over slot 0, so picking item 5 re-assigns slot
        // 0 to tag 5.
        pick(w, 5);  // slot 0 now shows tag 5
        const int writesBefore = section->writes;
        switch (path) {
        case Path::CloseButton: QTest::mouseClick(w->findChild<QPushButton*>("CommandClose"), Qt::LeftButton); break;
        case Path::CloseBox: w->parentWidget()->close(); break;
        case Path::CloseAll: window->windows().closeAll(); break;
        case Path::Exit: window->close(); break;
        }
        settle();
        EXPECT_TRUE(window->mdiArea()->subWindowList().empty());
        EXPECT_EQ(readFlags(), before);
        EXPECT_EQ(section->writes, writesBefore + (path == Path::CloseButton ? 1 : 0));
    }
    EXPECT_EQ(section->keys[0], "5");
    // The main window destroyed with the window open.
    window->show();
    ASSERT_NE(open(), nullptr);
    // Destroying the main window while a Custom window is open must still give back every count.
    window.reset();
    EXPECT_EQ(readFlags(), before);
}

TEST_F(CustomWindowUiTest, DefaultThenTheCloseBoxKeepsTheStoredAssignment)
{
    section->keys[3] = QStringLiteral("12");
    FormCustom* w = open();
    ASSERT_NE(w, nullptr);
    // This caption is "(tag) " followed by the name cut to fifteen characters, with "..." added
    // only when the name is longer.
    EXPECT_EQ(w->slotLabel(3)->text(), QStringLiteral("(12) ") + at(12).Name.left(15) + (at(12).Name.size() > 15 ? "..." : ""));
    QTest::mouseClick(w->findChild<QPushButton*>("CommandDefault"), Qt::LeftButton);
    // Default shows slot 3's factory tag 114 but does not store it; the close box writes nothing,
    // so opening again loads the stored 12.
    EXPECT_EQ(w->slotModel().slotTag(3), 114);
    w->parentWidget()->close();
    settle();
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->slotModel().slotTag(3), 12);
}

TEST_F(CustomWindowUiTest, EditPutsTheListOverSlotZeroAndALabelPressReassigns)
{
    FormCustom* w = open();
    ASSERT_NE(w, nullptr);
    const std::vector<int> loaded = readFlags();
    // Outside edit mode a label press neither shows the list nor moves the selection away from
    // slot 0.
    QTest::mousePress(w->slotLabel(12), Qt::LeftButton);  // not in edit mode: nothing
    EXPECT_FALSE(w->list()->isVisible());
    EXPECT_EQ(w->slotModel().selectedSlot(), 0);

    QTest::mouseClick(w->findChild<QCheckBox*>("CheckEdit"), Qt::LeftButton);
    EXPECT_TRUE(w->list()->isVisible());
    // The list's items are indexed by tag, so index 411 is slot 0's factory tag.
    EXPECT_EQ(w->list()->currentIndex(), 411);
    // The list stands 120 pixels left of the box, at the label's height, so it covers the slot's
    // caption.
    EXPECT_EQ(w->list()->pos(), QPoint(w->valueBox(0)->x() - 120, w->slotLabel(0)->y()));  // over the label
    EXPECT_EQ(readFlags(), loaded);

    QTest::mousePress(w->slotLabel(12), Qt::LeftButton);
    EXPECT_EQ(w->slotModel().selectedSlot(), 12);
    EXPECT_EQ(w->list()->x(), w->valueBox(12)->x() - 120);
    // Picking 7 for slot 12 gives back the count on its old tag 221 and takes one on 7. Leaving
    // edit mode then hides the list and keeps the new tag.
    pick(w, 7);
    EXPECT_EQ(w->slotModel().slotTag(12), 7);
    EXPECT_EQ(at(7).ReadFlag, loaded[7] + 1);
    EXPECT_EQ(at(221).ReadFlag, loaded[221] - 1);
    EXPECT_TRUE(w->slotLabel(12)->text().startsWith("(7) "));

    QTest::mouseClick(w->findChild<QCheckBox*>("CheckEdit"), Qt::LeftButton);
    EXPECT_FALSE(w->list()->isVisible());
    EXPECT_EQ(w->slotModel().slotTag(12), 7);
}

// In edit mode the list follows the slot whose value box has the keyboard, and comes next in the
// Tab order: with the keyboard alone any slot can be re-assigned, not only the first.
TEST_F(CustomWindowUiTest, InEditModeTheListFollowsTheSlotThatHasTheKeyboard)
{
    FormCustom* w = open();
    ASSERT_NE(w, nullptr);
    window->activateWindow();
    // The window has to be active so that the key clicks reach the focus widget. Each Tab loop
    // stops after forty presses, so a broken Tab order fails the test instead of looping forever.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto focus = [] { return QApplication::focusWidget(); };
    const auto tab = [&](Qt::Key key = Qt::Key_Tab) { QTest::keyClick(focus(), key); };
    auto* edit = w->findChild<QCheckBox*>("CheckEdit");
    for (int i = 0; i < 40 && focus() != edit; ++i)
        tab();
    ASSERT_EQ(focus(), edit);
    QTest::keyClick(edit, Qt::Key_Space);
    ASSERT_TRUE(w->list()->isVisible());
    const std::vector<int> loaded = readFlags();

    // Tab goes on to the slots: box 0, its list, box 1, its list, ...
    for (int i = 0; i < 40 && focus() != w->valueBox(0); ++i)
        tab();
    ASSERT_EQ(focus(), w->valueBox(0));
    // From box k, Tab leads to the list and then to box k+1; the box getting focus selects its
    // slot, moves the list beside it and sets the list to that slot's tag, and none of this
    // re-assigns anything.
    for (int slot = 0; slot < 12; ++slot) {
        SCOPED_TRACE(slot);
        tab();
        ASSERT_EQ(focus(), w->list());
        tab();
        ASSERT_EQ(focus(), w->valueBox(slot + 1));
        EXPECT_EQ(w->slotModel().selectedSlot(), slot + 1);
        EXPECT_EQ(w->list()->pos(), QPoint(w->valueBox(slot + 1)->x() - 120, w->slotLabel(slot + 1)->y()));
        EXPECT_EQ(w->list()->currentIndex(), w->slotModel().slotTag(slot + 1));
    }
    EXPECT_EQ(readFlags(), loaded) << "moving through the slots re-assigns none";

    // Slot 12 (tag 221) re-assigned with the arrows in its list; Shift+Tab goes back to its box.
    tab();
    ASSERT_EQ(focus(), w->list());
    // A Down arrow in the list re-assigns slot 12 at once, from 221 to 222, with no activated
    // signal, and gives back 221's count; slot 0 keeps its factory tag.
    QTest::keyClick(w->list(), Qt::Key_Down);
    EXPECT_EQ(w->slotModel().slotTag(12), 222);
    EXPECT_TRUE(w->slotLabel(12)->text().startsWith("(222) "));
    EXPECT_EQ(at(221).ReadFlag, loaded[221] - 1);
    EXPECT_EQ(w->slotModel().slotTag(0), blocks::customFactorySlots()[0]);
    tab(Qt::Key_Backtab);
    EXPECT_EQ(focus(), w->valueBox(12));
    EXPECT_EQ(w->slotModel().selectedSlot(), 12);

    // Into the right column and back: the list goes with the keyboard.
    w->valueBox(17)->setFocus(Qt::TabFocusReason);
    // Focus given in code, with a Tab reason, also moves the selection, here into the right-hand
    // column.
    EXPECT_EQ(w->slotModel().selectedSlot(), 17);
    EXPECT_EQ(w->list()->x(), w->valueBox(17)->x() - 120);
}

TEST_F(CustomWindowUiTest, TypedTextIsGoneAfterATickAndNothingOpensBeforeTheFirst)
{
    FormCustom* w = open();
    ASSERT_NE(w, nullptr);
    // Values are refreshed every 400 ms. Before the first refresh, Return or a click on a box
    // opens no editor.
    EXPECT_EQ(w->refreshTimer()->interval(), 400);
    blocks::ValueBox* box = w->valueBox(16);  // tag 100
    QTest::keyClick(box, Qt::Key_Return);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(fakes.editor.calls.empty());
    w->refresh();
    const QString shown = box->text();
    const std::int32_t value = at(100).Value;
    box->setFocus();
    // Typed digits show until the next refresh puts back the shown value; the parameter's Value
    // and WriteFlag stay unchanged.
    QTest::keyClicks(box, "999");
    EXPECT_NE(box->text(), shown);
    w->refresh();
    EXPECT_EQ(box->text(), shown);
    EXPECT_EQ(at(100).Value, value);
    EXPECT_EQ(at(100).WriteFlag, 0);
}

TEST_F(CustomWindowUiTest, TheFactoryCaptionsFitBesideTheirBoxes)
{
    FormCustom* w = open();
    ASSERT_NE(w, nullptr);
    // Each caption's text fits its label, the label ends before its own box and starts inside the
    // form, and labels of the right column (slots 10 to 19) start right of the matching
    // left-column box.
    for (int k = 0; k < blocks::kCustomSlotCount; ++k) {
        QLabel* label = w->slotLabel(k);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << k;
        EXPECT_LT(label->geometry().right(), w->valueBox(k)->x()) << k;
        EXPECT_GE(label->x(), 0) << k;
        if (k >= 10) {
            EXPECT_GT(label->x(), w->valueBox(k - 10)->geometry().right()) << k;
        }
    }
}

}  // namespace
}  // namespace vantrel::test
