// Where a new MDI child opens, with the real windows behind the menus: its frame, title bar
// included, starts inside the work area, so the caption, the system-menu icon and the left
// column can be seen at once. A child longer than the area on one axis starts at the area's
// edge on that axis; the area then scrolls on that axis, so every part of it can be brought into
// view with the scroll bars.
#include "blocks/ui/RegisterBlockWindows.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/ScrollBarParts.h"
#include "support/presets_fixture.h"
#include "widgets/Twips.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// The main window's size at a first start (no settings stored), and a roomy one.
const QSize kFirstStart(pixelsFromTwips(11000), pixelsFromTwips(7000));
const QSize kLarge(1500, 1000);

struct MdiPlacementTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    MainWindow window;

    MdiPlacementTest()
    {
        start(shippedPresets());
        window.attachModel(model);
        registerBlockWindows(window, model, help);
        registerOperatorTools(window, model, help);
    }

    void showAt(QSize size)
    {
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every menu entry that opens MDI children: the Blocks menu and the Tools entries.
    std::vector<QAction*> childEntries()
    {
        std::vector<QAction*> entries;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->isSeparator() && a->isEnabled())
                    entries.push_back(a);
            }
        };
        walk(window.menu("mnuBlock"));
        for (const char* tool : {"mnuListParameters(0)", "mnuListParameters(1)", "mnuToolsIOSimulator"})
            entries.push_back(window.action(tool));
        return entries;
    }

    QSet<QMdiSubWindow*> children() const
    {
        const QList<QMdiSubWindow*> list = window.mdiArea()->subWindowList();
        return {list.begin(), list.end()};
    }

    void closeAll()
    {
        window.windows().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Checks the children that appeared since before, as they opened.
    void expectOpenedInside(const QSet<QMdiSubWindow*>& before, const QString& how)
    {
        QCoreApplication::processEvents();
        const QSize room = window.mdiArea()->viewport()->size();
        for (QMdiSubWindow* sub : children() - before) {
            const QRect frame = sub->frameGeometry();
            const QString fault = placementFault(frame, room);
            EXPECT_TRUE(fault.isEmpty()) << how.toStdString() << ": " << sub->windowTitle().toStdString() << " at "
                                         << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                         << frame.height() << " in " << room.width() << 'x' << room.height() << ": "
                                         << fault.toStdString();
        }
    }

    // Empty when the frame lies as it should in a room of that size.
    static QString placementFault(const QRect& frame, QSize room)
    {
        QString fault;
        auto axis = [&fault](const char* name, int start, int length, int roomLength) {
            if (start < 0)
                fault += QStringLiteral("%1 starts outside; ").arg(QLatin1String(name));
            else if (length <= roomLength && start + length > roomLength)
                fault += QStringLiteral("%1 fits but runs out; ").arg(QLatin1String(name));
            else if (length > roomLength && start != 0)
                fault += QStringLiteral("%1 is longer than the area but does not start at its edge; ")
                             .arg(QLatin1String(name));
        };
        axis("width", frame.x(), frame.width(), room.width());
        axis("height", frame.y(), frame.height(), room.height());
        return fault;
    }
};

TEST_F(MdiPlacementTest, EveryChildOpensWithItsTitleBarAndLeftEdgeInTheWorkArea)
{
    for (const QSize size : {kFirstStart, kLarge}) {
        SCOPED_TRACE(QStringLiteral("main window %1x%2").arg(size.width()).arg(size.height()).toStdString());
        showAt(size);
        ASSERT_GT(childEntries().size(), 40u);
        // Each alone in the area, as a first window opens.
        for (QAction* entry : childEntries()) {
            const QSet<QMdiSubWindow*> before = children();
            entry->trigger();
            ASSERT_FALSE(children() == before) << entry->objectName().toStdString();
            expectOpenedInside(before, entry->objectName() + QStringLiteral(" alone"));
            closeAll();
        }
        // One after the other, each placed among those already open.
        for (QAction* entry : childEntries()) {
            const QSet<QMdiSubWindow*> before = children();
            entry->trigger();
            expectOpenedInside(before, entry->objectName() + QStringLiteral(" among others"));
        }
        closeAll();
        // The tips window, which centres itself.
        const QSet<QMdiSubWindow*> before = children();
        window.openTips();
        expectOpenedInside(before, QStringLiteral("tips"));
        closeAll();
    }
}

// Clicks the trough after the thumb, as a user pages to the end, until the bar is at its end.
void pageToTheEnd(QScrollBar* bar)
{
    for (int click = 0; click < 100 && bar->value() < bar->maximum(); ++click) {
        const QRect page = scrollBarPartRect(bar, QStyle::SC_ScrollBarAddPage);
        ASSERT_TRUE(page.isValid()) << "no room after the thumb at " << bar->value() << " of " << bar->maximum();
        QTest::mouseClick(bar, Qt::LeftButton, {}, page.center());
    }
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A block window larger than the work area (Current Loop at the first-start size) can be scrolled
// into view: the area shows a scroll bar on each axis the window reaches past, and at their ends
// the window's Close button is whole on the screen.
TEST_F(MdiPlacementTest, AChildLargerThanTheAreaCanBeScrolledIntoView)
{
    showAt(kFirstStart);
    QMdiArea* area = window.mdiArea();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    window.action("mnuBlockCloop")->trigger();
    QCoreApplication::processEvents();
    QMdiSubWindow* sub = area->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* close = sub->findChild<QPushButton*>("CommandClose");
    ASSERT_NE(close, nullptr);
    QWidget* viewport = area->viewport();
    const auto shownWhole = [&](const QWidget* w) {
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
    };
    ASSERT_GT(sub->frameGeometry().width(), viewport->width());
    EXPECT_FALSE(shownWhole(close));

    ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
    pageToTheEnd(area->horizontalScrollBar());
    if (sub->frameGeometry().bottom() > viewport->rect().bottom()) {
        ASSERT_TRUE(area->verticalScrollBar()->isVisible());
        pageToTheEnd(area->verticalScrollBar());
    }
    EXPECT_TRUE(shownWhole(close)) << "Close at " << close->mapTo(viewport, QPoint(0, 0)).x() << ','
                                   << close->mapTo(viewport, QPoint(0, 0)).y() << " in " << viewport->width() << 'x'
                                   << viewport->height();
    // The window's right edge, where its title-bar buttons are, is in view too.
    EXPECT_LE(sub->frameGeometry().right(), viewport->rect().right());

    // Back at the start the title bar and the left column are in view again; once the window is
    // closed, nothing is left to scroll to and the bars go.
    QTest::keyClick(area->horizontalScrollBar(), Qt::Key_Home);
    QTest::keyClick(area->verticalScrollBar(), Qt::Key_Home);
    EXPECT_EQ(sub->frameGeometry().topLeft(), QPoint(0, 0));
    // A main window made large enough holds the whole window, and the bars go; made small
    // again, they come back.
    window.resize(kLarge);
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    window.resize(kFirstStart);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    closeAll();
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
}

// The Window menu's arrangements start at the work area's own corner, not at the corner of the
// part the scroll bars show: with Current Loop scrolled to the far end, each leaves the bars at
// their start and no empty band before the windows. Arrange Icons puts the icon of a minimised
// window at the area's bottom-left corner.
TEST_F(MdiPlacementTest, ArrangementsStartAtTheAreasCornerWhateverTheScrollPosition)
{
    showAt(kFirstStart);
    QMdiArea* area = window.mdiArea();
    for (const char* entry : {"mnuWindowCascade", "mnuWindowTileHorizontal", "mnuWindowTileVertical",
                              "mnuWindowArrangeIcons"}) {
        SCOPED_TRACE(entry);
        const bool icons = QLatin1String(entry) == QLatin1String("mnuWindowArrangeIcons");
        QMdiSubWindow* minimised = nullptr;
        if (icons) {
            window.action("mnuBlockVloop")->trigger();
            QCoreApplication::processEvents();
            minimised = area->activeSubWindow();
            ASSERT_NE(minimised, nullptr);
            minimised->showMinimized();
        }
        window.action("mnuBlockCloop")->trigger();
        QCoreApplication::processEvents();
        QMdiSubWindow* sub = area->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
        ASSERT_TRUE(area->verticalScrollBar()->isVisible());
        pageToTheEnd(area->horizontalScrollBar());
        pageToTheEnd(area->verticalScrollBar());
        ASSERT_GT(area->horizontalScrollBar()->value(), 0);

        window.action(entry)->trigger();
        QCoreApplication::processEvents();
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            EXPECT_EQ(bar->value(), bar->minimum()) << (bar == area->horizontalScrollBar() ? "across" : "down");
        if (icons) {
            EXPECT_EQ(minimised->x(), 0);
            EXPECT_EQ(minimised->geometry().bottom(), area->viewport()->rect().bottom());
        } else {
            EXPECT_EQ(sub->pos(), QPoint(0, 0));
        }
        // Nothing lies before the layout: the bars cannot go further back.
        QTest::keyClick(area->horizontalScrollBar(), Qt::Key_Home);
        QTest::keyClick(area->verticalScrollBar(), Qt::Key_Home);
        if (!icons) {
            EXPECT_EQ(sub->pos(), QPoint(0, 0));
        }
        closeAll();
    }
}

// With room for every window, the area shows no scroll bar, whatever is open.
TEST_F(MdiPlacementTest, NoScrollBarWhileEveryChildFits)
{
    showAt(kLarge);
    for (const char* entry : {"mnuBlockCloop", "mnuBlockVloop", "mnuBlockFloop"}) {
        window.action(entry)->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.mdiArea()->horizontalScrollBar()->isVisible()) << entry;
        EXPECT_FALSE(window.mdiArea()->verticalScrollBar()->isVisible()) << entry;
    }
}

}  // namespace
}  // namespace vantrel::test
