// The tips window mirrors its check box into the "Show Tips on Startup" menu item, opens centred
// in the MDI area and closes for good with OK.
#include "shell/GettingStartedWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct TipsFixture : ::testing::Test {
    TipsFixture()
    {
        area.resize(800, 600);
        area.show();
        showTips.setCheckable(true);
        showTips.setChecked(false);
        sub = GettingStartedWindow::open(&area, &showTips);
        window = qobject_cast<GettingStartedWindow*>(sub->widget());
    }

    QMdiArea area;
    QAction showTips{QStringLiteral("Show Tips on Startup")};
    QPointer<QMdiSubWindow> sub;
    QPointer<GettingStartedWindow> window;
};

TEST_F(TipsFixture, OpensCentredWithTheTipAndChecksTheMenuItem)
{
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Getting Started"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Getting Started..."));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelTip"))->text(),
              QStringLiteral("Select the Basic Setup Wizard under the Tutorels menu to have the Vantrel Tutorel "
                             "assist you in setting up a drive in a basic configuration. Advanced users can use the "
                             "Block menu to open individual parameter blocks for modification."));
    EXPECT_TRUE(window->loadOnStartup()->isChecked());
    EXPECT_TRUE(showTips.isChecked());

    const QSize room = area.viewport()->size();
    EXPECT_NEAR(sub->x(), (room.width() - sub->width()) / 2, 1);
    EXPECT_NEAR(sub->y(), (room.height() - sub->height()) / 2, 1);
}

TEST_F(TipsFixture, EveryClickSetsTheMenuItemAndTheBoxDoesNotFollowTheMenu)
{
    ASSERT_TRUE(window);
    QCheckBox* box = window->loadOnStartup();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(showTips.isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(showTips.isChecked());

    showTips.setChecked(false);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(TipsFixture, OkClosesAndDeletesTheWindow)
{
    ASSERT_TRUE(window);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

}  // namespace
}  // namespace vantrel
