// The open-window list and the menu openers over stand-in windows: lookup by caption, the
// single and numbered openers, and the "All" entries of the Window menu.
#include "shell/WindowRegistry.h"

#include "shell/TestWindows.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Fixture: a shown main window whose central widget is an MDI area, a registry over both, and
// three openers registered by form name. The journal records the captions of the windows that load
// and close.
struct WindowRegistryTest : ::testing::Test {
    QMainWindow main;
    QMdiArea* area = new QMdiArea(&main);
    // Members initialise in declaration order, so `area` already exists when the registry is built
    // with it.
    WindowRegistry registry{&main, area};
    WindowJournal journal;
    // The number the Analog Input opener hands to numberedWindow; the tests check when
    // showNumbered writes it and when it leaves it alone.
    std::uint8_t formArgument = 77;

    WindowRegistryTest()
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
        registry.setWindowOpener("FormAnalogInputs",
                                 [this] { return numberedWindow(journal, "Analog Input ", formArgument); });
        registry.setWindowOpener("FormAccelDecel", [this] { return new TestWindow(journal, "Accel/Decel"); });
        registry.setWindowOpener("FormVirtualOperator",
                                 [this] { return new TestWindow(journal, "Virtual Operator"); });
    }
    // Looks up the index by caption and returns the widget at that index. A work-area window comes
    // back as its QMdiSubWindow. A caption that is not found gives index 0, which is the main
    // window.
    QWidget* child(const QString& caption) { return registry.at(registry.FindFormByCaption(caption)); }
    QString activeCaption() const
    {
        QMdiSubWindow* active = area->activeSubWindow();
        // Gives an empty caption when no subwindow is active.
        return active ? active->widget()->windowTitle() : QString();
    }
    // For example, n = 3 asks for caption "Analog Input 3" with number 3 as a byte, through the
    // "FormAnalogInputs" opener.
    void openAnalog(int n) { registry.showNumbered("FormAnalogInputs", QStringLiteral("Analog Input %1").arg(n),
                                                  static_cast<std::uint8_t>(n), formArgument); }
};

TEST_F(WindowRegistryTest, FindFormByCaptionSkipsTheMainWindowAndTheLastMatchWins)
{
    main.setWindowTitle("Twin");
    // Index 0 is the main window and lookup skips it, so a match on it alone reads as not found.
    EXPECT_EQ(registry.FindFormByCaption("Twin"), 0);
    registry.addChild(new TestWindow(journal, "Twin"));
    registry.addChild(new TestWindow(journal, "Other"));
    registry.addChild(new TestWindow(journal, "Twin"));
    EXPECT_EQ(registry.count(), 4);
    // "Twin" sits at 1 and 3, and 3 is returned because the last match wins.
    EXPECT_EQ(registry.FindFormByCaption("Twin"), 3);
    EXPECT_EQ(registry.FindFormByCaption("Other"), 2);
    EXPECT_EQ(registry.FindFormByCaption("twin"), 0);  // exact text only
    EXPECT_EQ(registry.FindFormByCaption("Missing"), 0);

    // Once index 3 is gone, the earlier "Twin" at 1 is the only one left.
    delete registry.at(3);  // a window that is gone drops out of the list
    EXPECT_EQ(registry.count(), 3);
    EXPECT_EQ(registry.FindFormByCaption("Twin"), 1);
}

TEST_F(WindowRegistryTest, NumberedWindowFocusesAnOpenOneAndLeavesTheArgument)
{
    // Opening a window that is not yet open sets formArgument to its number before the opener
    // reads it.
    openAnalog(3);
    EXPECT_EQ(formArgument, 3);
    EXPECT_EQ(static_cast<TestWindow*>(static_cast<QMdiSubWindow*>(child("Analog Input 3"))->widget())->argument(), 3);
    openAnalog(1);
    formArgument = 42;
    // Number 3 is already open, so it is only focused: no second load, and formArgument keeps the
    // 42 set above.
    openAnalog(3);
    EXPECT_EQ(formArgument, 42);
    EXPECT_EQ(journal.loads, (QStringList{"Analog Input 3", "Analog Input 1"}));
    EXPECT_EQ(activeCaption(), "Analog Input 3");
}

TEST_F(WindowRegistryTest, AllOpensTheMissingOnesFocusesTheOthersAndEndsWithTheLast)
{
    openAnalog(2);
    openAnalog(4);
    // With 2 and 4 already open, only 1, 3 and 5 load, in that order. Number 5 ends active, and
    // the count is 6: the main window plus five.
    for (int n = 1; n <= 5; ++n)
        openAnalog(n);
    EXPECT_EQ(journal.loads, (QStringList{"Analog Input 2", "Analog Input 4", "Analog Input 1", "Analog Input 3",
                                          "Analog Input 5"}));
    EXPECT_EQ(activeCaption(), "Analog Input 5");
    EXPECT_EQ(registry.count(), 6);
}

TEST_F(WindowRegistryTest, SingleWindowLoadsOnceAndIsCreatedAgainAfterClosing)
{
    QWidget* first = registry.showSingle("FormAccelDecel");
    EXPECT_EQ(registry.showSingle("FormAccelDecel"), first);
    EXPECT_EQ(journal.loads, QStringList{"Accel/Decel"});
    // An unregistered form name opens nothing and returns nullptr.
    EXPECT_EQ(registry.showSingle("FormNotRegistered"), nullptr);

    first->close();
    // close() only schedules deletion; flushing DeferredDelete lets the registry drop the window
    // before the count is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(registry.count(), 1);
    registry.showSingle("FormAccelDecel");
    EXPECT_EQ(journal.loads, (QStringList{"Accel/Decel", "Accel/Decel"}));
}

TEST_F(WindowRegistryTest, OwnedWindowIsATopLevelWindowOfTheMainWindowOpenedOnce)
{
    // An owned window is a top-level window parented to the main window rather than an MDI
    // subwindow, yet it still gets index 1 in the list.
    QWidget* panel = registry.showOwned("FormVirtualOperator");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), &main);
    EXPECT_EQ(registry.showOwned("FormVirtualOperator"), panel);
    EXPECT_EQ(journal.loads, QStringList{"Virtual Operator"});
    EXPECT_EQ(registry.FindFormByCaption("Virtual Operator"), 1);
}

TEST_F(WindowRegistryTest, CloseAllRunsEveryCloseHandlerLastFirstAndKeepsTheMainWindow)
{
    openAnalog(1);
    registry.showSingle("FormAccelDecel");
    registry.showOwned("FormVirtualOperator");
    openAnalog(2);
    registry.closeAll();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Close handlers run in reverse order of opening, and the owned window is included.
    EXPECT_EQ(journal.closes, (QStringList{"Analog Input 2", "Virtual Operator", "Accel/Decel", "Analog Input 1"}));
    EXPECT_EQ(registry.count(), 1);
    EXPECT_EQ(registry.at(0), &main);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(WindowRegistryTest, MinimizeAllThenRestoreAllGivesNormalWindowsAlsoForAMaximisedOne)
{
    openAnalog(1);
    openAnalog(2);
    QWidget* panel = registry.showOwned("FormVirtualOperator");
    auto* maximised = static_cast<QMdiSubWindow*>(child("Analog Input 1"));
    // Maximised before minimizeAll, so restoreAll must undo the maximised state too, not only the
    // minimised one.
    maximised->showMaximized();
    ASSERT_TRUE(maximised->isMaximized());

    registry.minimizeAll();
    for (int i = 1; i < registry.count(); ++i)
        EXPECT_TRUE(registry.at(i)->isMinimized()) << registry.caption(i).toStdString();
    EXPECT_TRUE(panel->isMinimized());
    EXPECT_FALSE(main.isMinimized());

    registry.restoreAll();
    for (int i = 1; i < registry.count(); ++i) {
        EXPECT_FALSE(registry.at(i)->isMinimized()) << registry.caption(i).toStdString();
        EXPECT_FALSE(registry.at(i)->isMaximized()) << registry.caption(i).toStdString();
    }
}

TEST_F(WindowRegistryTest, OpenersAreReportedWhenRegistered)
{
    int reports = 0;
    // Counts openersChanged. Only the setDialogOpener call below should fire it, once; runDialog
    // on an unregistered name returns false without running anything.
    QObject::connect(&registry, &WindowRegistry::openersChanged, [&] { ++reports; });
    EXPECT_FALSE(registry.hasOpener("FormWizardIO"));
    bool ran = false;
    EXPECT_FALSE(registry.runDialog("FormWizardIO"));
    registry.setDialogOpener("FormWizardIO", [&] { ran = true; });
    EXPECT_TRUE(registry.hasOpener("FormWizardIO"));
    EXPECT_TRUE(registry.runDialog("FormWizardIO"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace vantrel::test
