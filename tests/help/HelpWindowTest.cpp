// The viewer, offscreen: F1 inside a modal dialog, one window reused across callers, the
// contents tree, the word search and links that leave the archive.
#include "help/HelpTopics.h"
#include "help/ui/ChmBrowser.h"
#include "help/ui/HelpKey.h"
#include "help/ui/HelpService.h"
#include "help/ui/HelpWindow.h"
#include "support/FakeSeam.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vantrel {

// Recording the links lets tests see where web and mail links go without launching anything.
// Q_OBJECT makes it depend on the moc output included at the end of this file.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler calls this slot by the name "open" with a QUrl, so the name
    // and signature must stay as they are.
    void open(const QUrl& url) { urls += url; }
};

namespace {

// Every test gets a fresh FakeMessages and HelpService, built by this constructor and torn down by
// the destructor.
class HelpWindowTest : public ::testing::Test {
protected:
    HelpWindowTest()
    {
        help.CHMFile = QStringLiteral(VANTREL_HELP_FILE);
        help.HHShowOnTop = true;
    }
    // HHClose runs after every test, including tests that stop part way on a failed assertion.
    ~HelpWindowTest() override { help.HHClose(); }

    // Maps the browser's source URL to a plain topic name such as "Timer.htm". help.window() is
    // dereferenced unchecked, so call this only after asserting that the window exists.
    QString shownTopic() const { return ChmBrowser::topicOf(help.window()->browser()->source()); }

    // Declared before help because help takes a reference to it. Members initialise in declaration
    // order, so swapping the two would hand help an unconstructed object.
    test::FakeMessages messages;
    HelpService help{messages};
};

TEST_F(HelpWindowTest, F1InAModalDialogOpensHelpInsideThatDialog)
{
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    installHelpKey(&dialog, QString::fromUtf8(topic::Communications), help);

    bool checked = false;
    // exec() blocks in its own event loop until the dialog closes. The check is queued with
    // singleShot(0) so it runs inside that loop while the dialog is modal.
    QTimer::singleShot(0, [&] {
        // A failed ASSERT here returns only from the lambda. checked then stays false, and the
        // check after exec() reports it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        HelpWindow* window = help.window();
        ASSERT_NE(window, nullptr);
        // The help window is parented to the modal dialog yet is its own top-level window, shown
        // with the F1 topic.
        EXPECT_EQ(window->parentWidget(), &dialog);
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel Help"));
        EXPECT_EQ(shownTopic(), QString::fromUtf8(topic::Communications));
        EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("serial port")));
        checked = true;
        // Rejecting the dialog ends exec() so the test can go on.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(checked);
}

TEST_F(HelpWindowTest, SecondCallerGetsItsTopicInTheSameWindow)
{
    QWidget first;
    QWidget second;
    // showTopic creates the window on first use. The second call below must reuse that same window
    // and reparent it to the new caller.
    help.showTopic(&first, QStringLiteral("Timer.htm"));
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shownTopic(), QStringLiteral("Timer.htm"));

    help.showTopic(&second, QStringLiteral("Fault Log.htm"));
    EXPECT_EQ(help.window(), window);
    EXPECT_EQ(window->parentWidget(), &second);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shownTopic(), QStringLiteral("Fault Log.htm"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Fault Log")));
}

// Beside a caller that leaves only a narrow strip of the screen, the window takes the strip and
// still shows its three tabs whole beside a page that keeps the larger share.
TEST_F(HelpWindowTest, NarrowedBesideItsCallerTheTabsStayWholeAndThePageKeepsTheLargerShare)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget caller;
    // The caller leaves a 500-pixel strip on the right. On a 1920-wide available area, for
    // example, it takes 1420 pixels.
    caller.setGeometry(screen.adjusted(0, 0, -500, 0));
    auto* button = new QPushButton(QStringLiteral("Next >"), &caller);
    // The button sits in the middle of the caller.
    button->setGeometry(caller.width() / 2 - 40, caller.height() / 2, 80, 24);
    caller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&caller));
    help.showTopic(&caller, QString::fromUtf8(topic::Communications));
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    const QRect frame = window->frameGeometry();
    // Help must lie wholly in the strip: it must not touch the caller and must be narrower than
    // the strip.
    EXPECT_FALSE(frame.intersects(caller.frameGeometry()));
    EXPECT_LT(window->width(), 500);

    QTabBar* tabs = window->tabs()->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
    // The page keeps more width than the tab widget beside it.
    EXPECT_GT(window->browser()->width(), window->tabs()->width());
}

// The buttons of a window the caller owns (a dialog, the operator panel) are that window's, not
// the caller's: help on a main window stays centred on it, though an owned window's button lies
// under the middle of it.
TEST_F(HelpWindowTest, AnOwnedWindowsButtonsDoNotMoveHelpOffItsCaller)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    // The main window fills the screen apart from small margins, so there is no room beside it.
    main.setGeometry(screen.adjusted(20, 40, -20, -20));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog owned(&main);
    auto* ok = new QPushButton(QStringLiteral("OK"), &owned);
    ok->setGeometry(0, 0, 80, 24);
    // The owned 80-by-24 dialog is centred on the main window, so its OK button covers the main
    // window's middle.
    owned.setGeometry(QRect(main.geometry().center() - QPoint(40, 12), QSize(80, 24)));
    owned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owned));

    help.showTopic(&main, QString::fromUtf8(topic::Communications));
    ASSERT_NE(help.window(), nullptr);
    // Centres within 2 pixels, measured as Manhattan length, count as centred.
    EXPECT_LE((help.window()->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
}

// A block window asks from inside the main window's work area: its child window's title bar and
// its buttons are kept free as a dialog's are, so help opens clear of the whole child window.
TEST_F(HelpWindowTest, HelpFromAChildWindowLeavesItsTitleBarAndButtonsFree)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMdiArea area;
    area.setGeometry(screen.adjusted(20, 40, -20, -20));
    auto* block = new QWidget;
    auto* close = new QPushButton(QStringLiteral("Close"), block);
    // A button near the top of the block, close to the child window's title bar.
    close->setGeometry(210, 10, 80, 24);
    QMdiSubWindow* child = area.addSubWindow(block);
    // The child's position is in the area's viewport coordinates.
    child->setGeometry(200, 160, 300, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    help.showTopic(block, QString::fromUtf8(topic::Communications));
    ASSERT_NE(help.window(), nullptr);
    const QRect frame = help.window()->frameGeometry();
    // The child's rectangle is mapped to global coordinates so it can be compared with help's
    // frame, which is already global.
    const QRect childOnScreen(child->mapToGlobal(QPoint(0, 0)), child->size());
    EXPECT_FALSE(frame.intersects(childOnScreen));
    // Help must also stay on the available screen.
    EXPECT_TRUE(screen.contains(frame));
}

// A block window at the right edge of its main window, with room beside the main window: help
// opens there, over none of the program's windows, rather than larger over the main window.
TEST_F(HelpWindowTest, HelpFromAChildWindowGoesBesideTheMainWindowWhereThereIsRoom)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMdiArea area;
    // The area leaves a 500-pixel strip free on the right of the screen.
    area.setGeometry(screen.adjusted(0, 0, -500, 0));
    auto* block = new QWidget;
    QMdiSubWindow* child = area.addSubWindow(block);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Placed after show() so the viewport width is final: the child is 300 wide and ends 10 pixels
    // short of the viewport's right edge.
    child->setGeometry(area.viewport()->width() - 310, 40, 300, 200);

    help.showTopic(block, QString::fromUtf8(topic::Communications));
    ASSERT_NE(help.window(), nullptr);
    const QRect frame = help.window()->frameGeometry();
    EXPECT_FALSE(frame.intersects(area.frameGeometry()));
    EXPECT_TRUE(screen.contains(frame));
    // At least 480 wide, so help takes nearly the whole strip beside the main window.
    EXPECT_GE(frame.width(), 480);
}

// Choosing the Index or Search tab, by a click on it or by the keyboard, puts the cursor in its
// text box: a word typed next lands there, wherever the focus was before (here the page, which
// the user was reading).
TEST_F(HelpWindowTest, ChoosingIndexOrSearchPutsTheCursorInItsTextBox)
{
    QWidget caller;
    help.showTopic(&caller, QString::fromUtf8(topic::Communications));
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    // Key clicks go to the focused widget of the active window, so the help window must be active
    // before any typing.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTabBar* bar = window->tabs()->tabBar();
    // Sends each character to the window handle, so it lands in whichever widget has focus, which
    // is what the check tests.
    const auto typeWord = [window](const char* word) {
        for (const char* c = word; *c; ++c)
            QTest::keyClick(window->windowHandle(), *c);
    };
    // Presses Tab until the tab bar has focus, at most 20 times so a focus chain that never
    // reaches the bar cannot loop forever. Returns whether the bar was reached.
    const auto toTabBar = [window, bar] {
        for (int i = 0; i < 20 && QApplication::focusWidget() != bar; ++i)
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        return QApplication::focusWidget() == bar;
    };

    enum class Choose { ClickIndex, ClickSearch, RightOnTheTabBar, CtrlTabFromIndex };
    const struct {
        const char* name;
        Choose choose;
        int tab;
        // The box must end up holding the typed word. It is the Index filter for tab 1 and the
        // Search field for tab 2.
        QLineEdit* box;
    } cases[] = {
        {"a click on Index", Choose::ClickIndex, 1, window->indexFilter()},
        {"a click on Search", Choose::ClickSearch, 2, window->searchField()},
        {"Right on the tab bar from Contents", Choose::RightOnTheTabBar, 1, window->indexFilter()},
        {"Ctrl+Tab from the Index", Choose::CtrlTabFromIndex, 2, window->searchField()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both boxes are emptied so text left by an earlier case cannot satisfy the check.
        window->indexFilter()->clear();
        window->searchField()->clear();
        // Every case starts on Contents, except Ctrl+Tab, which starts on Index so the next tab is
        // Search.
        window->tabs()->setCurrentIndex(c.choose == Choose::CtrlTabFromIndex ? 1 : 0);
        // A click in the page moves the focus there, as for a user reading the page, away from
        // both boxes.
        QTest::mouseClick(window->browser()->viewport(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), window->browser());

        switch (c.choose) {
        case Choose::ClickIndex: QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center()); break;
        case Choose::ClickSearch: QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center()); break;
        case Choose::RightOnTheTabBar:
            ASSERT_TRUE(toTabBar());
            // With the bar focused, Right moves from Contents to Index.
            QTest::keyClick(window->windowHandle(), Qt::Key_Right);
            break;
        case Choose::CtrlTabFromIndex:
            // The click puts the focus in the Index filter, and Ctrl+Tab from there must move to
            // Search.
            QTest::mouseClick(window->indexFilter(), Qt::LeftButton);
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
            break;
        }
        EXPECT_EQ(window->tabs()->currentIndex(), c.tab);
        typeWord("motor");
        EXPECT_EQ(c.box->text(), QStringLiteral("motor"));
    }
}

TEST_F(HelpWindowTest, MissingTopicShowsOneLineInsteadOfAMessage)
{
    QWidget caller;
    // A missing topic gives a single line in the page and nothing through FakeMessages.
    help.showTopic(&caller, QStringLiteral("Not There.htm"));
    ASSERT_NE(help.window(), nullptr);
    EXPECT_EQ(help.window()->browser()->toPlainText(), QStringLiteral("Topic not found: Not There.htm"));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HelpWindowTest, ContentsShowsTheTreeAndTheDefaultTopic)
{
    QWidget caller;
    help.HHDisplayContents(&caller);
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    // HHDisplayContents opens the Contents tab, tab 0, on the default topic.
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_EQ(shownTopic(), QString::fromUtf8(topic::DefaultTopic));

    QTreeWidget* tree = window->contentsTree();
    QStringList groups;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        groups += tree->topLevelItem(i)->text(0);
    // The top-level groups are checked in this order, names as written.
    EXPECT_EQ(groups, (QStringList{"Main Window and Dialogs", "Block Windows", "Tools", "Basic Setup Tutorel",
                                   "I/O Tutorel"}));
    QTreeWidgetItem* blocks = tree->topLevelItem(1);
    // These child counts are pinned, so a page added to Block Windows or to the tutorial group
    // means changing them.
    EXPECT_EQ(blocks->childCount(), 30);
    QTreeWidgetItem* wizard = tree->topLevelItem(3);
    ASSERT_EQ(wizard->childCount(), 11);
    // Each tree item keeps its topic name in Qt::UserRole of column 0.
    EXPECT_EQ(wizard->child(0)->data(0, Qt::UserRole).toString(), QString::fromUtf8(topic::BasicIntroduction));

    // Choosing an entry opens its page.
    emit tree->itemClicked(blocks->child(0), 0);
    EXPECT_EQ(shownTopic(), blocks->child(0)->data(0, Qt::UserRole).toString());
}

TEST_F(HelpWindowTest, SearchListsThePageThatHoldsTheWord)
{
    QWidget caller;
    help.HHDisplaySearch(&caller);
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    // HHDisplaySearch opens the Search tab, tab 2, with an empty field.
    EXPECT_EQ(window->tabs()->currentIndex(), 2);
    EXPECT_TRUE(window->searchField()->text().isEmpty());

    // The word is in capitals, so the single hit shows that the search ignores case.
    window->searchField()->setText(QStringLiteral("FOLDBACK"));
    QTest::keyClick(window->searchField(), Qt::Key_Return);
    ASSERT_EQ(window->searchResults()->count(), 1);
    EXPECT_EQ(window->searchResults()->item(0)->text(), QStringLiteral("Current Loop"));
    emit window->searchResults()->itemClicked(window->searchResults()->item(0));
    EXPECT_EQ(shownTopic(), QStringLiteral("Current Loop.htm"));

    // The three words never share a page, so the list is emptied. runSearch is called directly
    // instead of pressing Return.
    window->searchField()->setText(QStringLiteral("foldback tachometer jumpers"));
    window->runSearch();
    EXPECT_EQ(window->searchResults()->count(), 0);
}

// Opened on its own, Search shows the start page beside it; a search shows its first hit.
TEST_F(HelpWindowTest, SearchOpensBesideAPageAndShowsItsFirstHit)
{
    QWidget caller;
    help.HHDisplaySearch(&caller);
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shownTopic(), QString::fromUtf8(topic::DefaultTopic));
    EXPECT_FALSE(window->browser()->toPlainText().isEmpty());

    window->searchField()->setText(QStringLiteral("foldback"));
    QTest::keyClick(window->searchField(), Qt::Key_Return);
    ASSERT_GE(window->searchResults()->count(), 1);
    // The first hit is both selected and shown.
    EXPECT_EQ(window->searchResults()->currentRow(), 0);
    EXPECT_EQ(shownTopic(), window->searchResults()->item(0)->data(Qt::UserRole).toString());
    EXPECT_EQ(shownTopic(), QStringLiteral("Current Loop.htm"));
}

// The Contents entry of the page shown is marked, whichever way the page came: a help request,
// a link, Back and Forward; a page without an entry marks none.
TEST_F(HelpWindowTest, ContentsMarksThePageShownAndBackAndForwardGoThroughThePages)
{
    QWidget caller;
    help.showTopic(&caller, QStringLiteral("Timer.htm"));
    HelpWindow* window = help.window();
    ASSERT_NE(window, nullptr);
    QTreeWidget* tree = window->contentsTree();
    // An entry counts as marked only if it is current and also selected. Otherwise this returns an
    // empty string.
    const auto marked = [&] {
        const QTreeWidgetItem* item = tree->currentItem();
        return item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
    };
    EXPECT_EQ(marked(), QStringLiteral("Timer.htm"));
    // Nothing comes before the first page, so Back starts disabled.
    EXPECT_FALSE(window->backAction()->isEnabled());

    // The %20 in the link must resolve to the space in the topic, and the marked entry must follow
    // the link.
    window->browser()->followLink(QUrl(QStringLiteral("Analog%20Inputs.htm")));
    EXPECT_EQ(marked(), QStringLiteral("Analog Inputs.htm"));
    // A missing topic has no entry, so no entry is marked.
    help.showTopic(&caller, QStringLiteral("Not There.htm"));
    EXPECT_EQ(marked(), QString());
    help.showTopic(&caller, QStringLiteral("Fault Log.htm"));
    EXPECT_EQ(marked(), QStringLiteral("Fault Log.htm"));

    // The buttons, then the usual keys, from anywhere in the window.
    const auto* bar = window->findChild<QToolBar*>(QStringLiteral("Navigation"));
    ASSERT_NE(bar, nullptr);
    // The toolbar found by the object name "Navigation" holds exactly Back then Forward.
    EXPECT_EQ(bar->actions(), (QList<QAction*>{window->backAction(), window->forwardAction()}));
    EXPECT_EQ(window->backAction()->text(), QStringLiteral("Back"));
    EXPECT_EQ(window->forwardAction()->text(), QStringLiteral("Forward"));
    ASSERT_TRUE(window->backAction()->isEnabled());
    EXPECT_FALSE(window->forwardAction()->isEnabled());
    // Back from Fault Log lands on Analog Inputs, so the missing topic shown between them is not a
    // step in the history.
    window->backAction()->trigger();
    EXPECT_EQ(shownTopic(), QStringLiteral("Analog Inputs.htm"));
    EXPECT_EQ(marked(), QStringLiteral("Analog Inputs.htm"));
    ASSERT_TRUE(window->forwardAction()->isEnabled());

    // The Alt shortcuts below reach the window only while it is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->searchField()->setFocus();
    // Alt+Left works while the search field has the focus, which shows the shortcut is not tied to
    // the page.
    QTest::keyClick(window->searchField(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shownTopic(), QStringLiteral("Timer.htm"));
    EXPECT_EQ(marked(), QStringLiteral("Timer.htm"));
    QTest::keyClick(window->searchField(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(shownTopic(), QStringLiteral("Analog Inputs.htm"));
}

TEST_F(HelpWindowTest, LinksInsideTheArchiveLoadAndWebLinksAreHandedOut)
{
    UrlRecorder recorder;
    // URL handlers are application-wide, so they are unset at the end of this test to avoid
    // affecting later tests.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");

    QWidget caller;
    help.showTopic(&caller, QString::fromUtf8(topic::ZolteQelManual));
    ChmBrowser* browser = help.window()->browser();
    const QUrl before = browser->source();

    browser->followLink(QUrl(QStringLiteral("http://www.example.com/drives")));
    browser->followLink(QUrl(QStringLiteral("mailto:someone@example.com")));
    EXPECT_EQ(recorder.urls.size(), 2);
    // Handing a web or mail link out must leave the page where it was.
    EXPECT_EQ(browser->source(), before);

    struct Case {
        QString link;
        QString topic;
    };
    // Each form must resolve to the topic it names: a relative link with %20, a plain name, an
    // ms-its link with "::/", and an mk:@MSITStore link with a full archive path.
    const Case cases[] = {
        {QStringLiteral("Analog%20Inputs.htm"), QStringLiteral("Analog Inputs.htm")},
        {QStringLiteral("MOP.htm"), QStringLiteral("MOP.htm")},
        {QStringLiteral("ms-its:vantrel.chm::/Timer.htm"), QStringLiteral("Timer.htm")},
        {QStringLiteral("mk:@MSITStore:C:\\Help\\vantrel.chm::/Date%20Time.htm"), QStringLiteral("Date Time.htm")},
    };
    for (const Case& c : cases) {
        browser->followLink(QUrl(c.link));
        EXPECT_EQ(ChmBrowser::topicOf(browser->source()), c.topic) << c.link.toStdString();
        // The page must also load, not just the URL change.
        EXPECT_FALSE(browser->toPlainText().startsWith(QStringLiteral("Topic not found"))) << c.link.toStdString();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

// A plain test rather than the fixture, because it needs its own HelpService aimed at a file it
// creates.
TEST(HelpWindowUnreadable, DamagedFileShowsOneLine)
{
    test::FakeMessages messages;
    HelpService help(messages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.chm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds only a short line of text, not a readable help archive.
    file.write("ITSF not really");
    file.close();
    help.CHMFile = path;
    QWidget caller;
    help.showTopic(&caller, QStringLiteral("Timer.htm"));
    ASSERT_NE(help.window(), nullptr);
    // The failure shows as a line in the page, with no message through FakeMessages.
    EXPECT_TRUE(help.window()->browser()->toPlainText().startsWith(QStringLiteral("The help file could not be read")));
    EXPECT_TRUE(messages.shown().empty());
    // No fixture destructor runs here, so the window is closed explicitly.
    help.HHClose();
}

}  // namespace
}  // namespace vantrel

#include "HelpWindowTest.moc"
