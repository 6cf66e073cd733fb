// The help object's rules, with its messages going to a recording sink: file-name checks, the
// completed path, the owner rule, window types, closing, and a window that died with its owner.
#include "help/ui/HelpService.h"
#include "help/ui/HelpWindow.h"
#include "support/FakeSeam.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

const QString kBuilt = QStringLiteral(VANTREL_HELP_FILE);

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class HelpServiceTest : public ::testing::Test {
protected:
    test::FakeMessages messages;
    HelpService help{messages};
    QWidget caller;

    void expectOneWarning(const QString& text)
    {
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral("HTML Help Class"));
        EXPECT_EQ(messages.shown()[0].text, text);
        EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::Ok);
    }
};

TEST_F(HelpServiceTest, RefusesNamesThatAreNotCompiledHelp)
{
    for (const QString& name : {QStringLiteral("vantrel.hlp"), QString(), QStringLiteral("vantrel.htm")}) {
        messages.clear();
        help.CHMFile = name;
        help.HHTopicURL = QStringLiteral("mop.htm");
        help.HHDisplayTopicURL(&caller);
        expectOneWarning(name + QStringLiteral(" is not a valid HTML Help file."));
        EXPECT_EQ(help.window(), nullptr);
        EXPECT_EQ(help.CHMFile, name);  // not completed: the check comes first
    }
}

TEST_F(HelpServiceTest, BareNameIsCompletedInPlaceWithTheProgramFolder)
{
    // Test programs run beside the built help file, as the program does.
    help.CHMFile = QStringLiteral("vantrel.chm");
    help.HHTopicURL = QStringLiteral("Timer.htm");
    help.HHDisplayTopicURL(&caller);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(help.CHMFile, QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel.chm"));
    EXPECT_EQ(QFileInfo(help.CHMFile).canonicalFilePath(), QFileInfo(kBuilt).canonicalFilePath());
    ASSERT_NE(help.window(), nullptr);
}

TEST_F(HelpServiceTest, MissingFileIsNamedAndNothingShown)
{
    help.CHMFile = QStringLiteral("missing-help.chm");
    help.HHDisplayContents(&caller);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/missing-help.chm");
    expectOneWarning(QStringLiteral("The file ") + path + QStringLiteral(" does not exist.\n")
                     + QStringLiteral("Please make sure the correct path and file name have been specified."));
    EXPECT_EQ(help.window(), nullptr);
    EXPECT_EQ(help.CHMFile, path);
}

TEST_F(HelpServiceTest, OwnerFollowsShowOnTopAndBlankWindowTypeIsIgnored)
{
    struct Case {
        bool onTop;
        QString windowType;
        bool owned;
        QString targetSuffix;
    };
    const Case cases[] = {
        {true, QString(), true, QString()},
        {false, QString(), false, QString()},
        {true, QStringLiteral("   "), true, QString()},
        {false, QStringLiteral(" Main "), false, QStringLiteral(">Main")},
    };
    for (const Case& c : cases) {
        help.CHMFile = kBuilt;
        help.HHShowOnTop = c.onTop;
        help.HHWindow = c.windowType;
        help.HHTopicURL = QStringLiteral("mop.htm");
        help.HHDisplayTopicURL(&caller);
        EXPECT_EQ(help.lastRequest().target, kBuilt + c.targetSuffix);
        EXPECT_EQ(help.lastRequest().owner, c.owned ? &caller : nullptr);
        ASSERT_NE(help.window(), nullptr);
        EXPECT_EQ(help.window()->parentWidget(), c.owned ? &caller : nullptr);
        EXPECT_TRUE(help.window()->isWindow());
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HelpServiceTest, CloseWithoutWindowDoesNothingAndServiceStaysUsable)
{
    help.HHClose();
    EXPECT_EQ(help.window(), nullptr);
    EXPECT_TRUE(messages.shown().empty());

    help.CHMFile = kBuilt;
    help.HHDisplayContents(&caller);
    QPointer<HelpWindow> first = help.window();
    ASSERT_TRUE(first);
    help.HHClose();
    EXPECT_FALSE(first);
    help.HHDisplayContents(&caller);
    EXPECT_NE(help.window(), nullptr);
}

TEST_F(HelpServiceTest, RequestAfterOwnerDiedOpensANewWindow)
{
    help.CHMFile = kBuilt;
    help.HHShowOnTop = true;
    QPointer<HelpWindow> first;
    {
        QDialog owner;
        help.showTopic(&owner, QStringLiteral("Notes.htm"));
        first = help.window();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->parentWidget(), &owner);
    }
    EXPECT_FALSE(first);  // died with its owner
    EXPECT_EQ(help.window(), nullptr);

    help.showTopic(&caller, QStringLiteral("Calibration.htm"));
    ASSERT_NE(help.window(), nullptr);
    EXPECT_EQ(help.window()->parentWidget(), &caller);
    EXPECT_TRUE(help.window()->isVisible());
}

// A widget inside a window cannot own a window; its window does. Help asked for by a block window
// (a widget inside the main window) belongs to the main window and stays open when the block
// window closes.
TEST_F(HelpServiceTest, HelpFromAWidgetInsideAWindowBelongsToTheWindowAndOutlivesTheWidget)
{
    help.CHMFile = kBuilt;
    help.HHShowOnTop = true;
    caller.show();
    auto* block = new QWidget(&caller);
    help.showTopic(block, QStringLiteral("Timer.htm"));
    QPointer<HelpWindow> window = help.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(help.lastRequest().owner, &caller);
    EXPECT_EQ(window->parentWidget(), &caller);
    delete block;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
}

// The help window opens over the window that asked, not in a corner of the screen over the main
// window's menus: centred on the caller (a window, or a block window inside the main window),
// on the caller's screen; where centred it would cover the caller's title bar, beside the caller.
// An open help window stays where it is when another window asks.
TEST_F(HelpServiceTest, OpensCentredOnItsCallerOnTheCallersScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect window;  // the caller's window, relative to the screen's corner
        QRect caller;  // the caller inside it; empty: the window itself
        bool inCorner;  // centred it would run off the screen and over the caller's title bar
    };
    const Case cases[] = {
        {"a main window", {100, 80, 400, 300}, {}, false},
        {"a child of the main window", {50, 40, 700, 500}, {300, 200, 200, 150}, false},
        {"a window in the screen's far corner", {screen.width() - 240, screen.height() - 180, 240, 180}, {}, true},
    };
    help.CHMFile = kBuilt;
    help.HHShowOnTop = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setGeometry(c.window.translated(screen.topLeft()));
        auto* inner = new QWidget(&window);
        inner->setGeometry(c.caller);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget* caller = c.caller.isEmpty() ? &window : inner;
        help.showTopic(caller, QStringLiteral("Timer.htm"));
        // A smaller window than the viewer's own, so it fits the test screen anywhere; closed
        // again, so the next request opens it.
        ASSERT_NE(help.window(), nullptr);
        help.window()->hide();
        help.window()->resize(320, 240);
        help.showTopic(caller, QStringLiteral("mop.htm"));
        ASSERT_TRUE(help.window()->isVisible());
        const QRect frame = help.window()->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << text(frame);
        if (c.inCorner) {
            EXPECT_FALSE(frame.intersects(window.frameGeometry())) << text(frame);
        } else {
            const QPoint callerCentre = QRect(caller->mapToGlobal(QPoint(0, 0)), caller->size()).center();
            EXPECT_LE((frame.center() - callerCentre).manhattanLength(), 2)
                << text(frame) << " over a caller centred at " << callerCentre.x() << ',' << callerCentre.y();
        }

        // The user moves it; a request from another window leaves it there.
        const QPoint moved = screen.topLeft() + QPoint(10, 20);
        help.window()->move(moved);
        QWidget other;
        other.setGeometry(QRect(screen.topLeft() + QPoint(300, 300), QSize(200, 100)));
        other.show();
        help.showTopic(&other, QStringLiteral("System.htm"));
        ASSERT_NE(help.window(), nullptr);
        EXPECT_EQ(help.window()->parentWidget(), &other);
        EXPECT_TRUE(help.window()->isVisible());
        EXPECT_EQ(help.window()->pos(), moved);
        help.HHClose();
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HelpServiceTest, WindowHandleWarnsWhenNoneIsOpen)
{
    EXPECT_EQ(help.HHWndHandle(), nullptr);
    expectOneWarning(QStringLiteral("No HTML Help window handle to retrieve."));
}

TEST_F(HelpServiceTest, KeywordFallsBackToDefaultUrlThenToMessage)
{
    help.CHMFile = kBuilt;
    help.HHKeyword = QStringLiteral("no such keyword");
    help.HHMsgTitle = QStringLiteral("Lookup");
    help.HHMsgText = QStringLiteral("Nothing found.");
    help.HHDisplayKeyword(&caller);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Lookup"));
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Nothing found."));
    EXPECT_EQ(help.window(), nullptr);

    messages.clear();
    help.HHDefaultURL = QStringLiteral("System.htm");
    help.HHDisplayKeyword(&caller);
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_NE(help.window(), nullptr);
}

TEST(HelpServiceVersion, CheckAlwaysPassesWithUnknownVersions)
{
    test::FakeMessages messages;
    HelpService help(messages);
    EXPECT_TRUE(help.HHVerifyMinConfig(26, 261));
    EXPECT_TRUE(help.HHVerifyMinConfig(27, 999));
    EXPECT_EQ(help.HHVersion(), QStringLiteral("unknown"));
    EXPECT_EQ(help.IEVersion(), QStringLiteral("unknown"));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(help.HHInstalled());
    EXPECT_EQ(HelpService::HHSetHelpFile(3), QString());
    EXPECT_EQ(HelpService::HHSetHelpFile(2), QStringLiteral("Library.txt"));
}

}  // namespace
}  // namespace vantrel
