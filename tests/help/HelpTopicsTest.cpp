// The built help file against the topic list, the sources in help/ and the contents and index.
#include "help/HelpContent.h"
#include "help/HelpTopics.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The help file is loaded once for the whole suite into the static content, and every TEST_F here
// reads that same object, so no test may change it or rely on another test having run first.
class BuiltHelp : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. If the load fails, the assertion ends set-up
    // with the loader's error text and content stays null.
    static void SetUpTestSuite()
    {
        QString error;
        // VANTREL_HELP_FILE must expand to a string literal, because QStringLiteral only accepts
        // literals; it names the built archive.
        content = HelpContent::load(QStringLiteral(VANTREL_HELP_FILE), &error);
        ASSERT_NE(content, nullptr) << error.toStdString();
    }
    // Drops the shared pointer after the last test, so the content is released before static
    // destruction.
    static void TearDownTestSuite() { content.reset(); }

    // Archive names exactly as stored, letter case included.
    static QSet<QString> storedNames()
    {
        QSet<QString> names;
        // mid(1) drops the first character of each stored path. A path such as "/Timer.htm"
        // becomes "Timer.htm", which compares directly with topic and page names.
        for (const auto& entry : content->archive().enumerate())
            names.insert(entry.path.mid(1));
        return names;
    }

    static QStringList sourcePages()
    {
        // Only plain files ending in .htm directly in the source folder are listed, by bare name
        // without a directory. Subfolders are not searched.
        return QDir(QStringLiteral(VANTREL_HELP_SOURCE)).entryList({QStringLiteral("*.htm")}, QDir::Files);
    }

    // Being inline static lets the shared pointer be defined inside the class and shared by every
    // test of the fixture.
    static inline std::shared_ptr<HelpContent> content;
};

TEST_F(BuiltHelp, EveryProgramTopicIsStoredUnderItsExactName)
{
    const QSet<QString> stored = storedNames();
    QSet<QString> seen;
    for (const char* topic : topic::allTopics()) {
        const QString name = QString::fromUtf8(topic);
        EXPECT_TRUE(stored.contains(name)) << topic;
        // The set seen catches a topic listed twice, which stored cannot catch because it is a
        // set.
        EXPECT_FALSE(seen.contains(name)) << "listed twice: " << topic;
        seen.insert(name);
    }
    // This pins the length of the topic list. Adding or removing a topic means changing this 64
    // and the one in EverySourcePageIsInTheArchive together.
    EXPECT_EQ(seen.size(), 64);
    EXPECT_EQ(content->defaultTopic(), QString::fromUtf8(topic::DefaultTopic));
}

TEST_F(BuiltHelp, EverySourcePageIsInTheArchive)
{
    const QSet<QString> stored = storedNames();
    const QStringList pages = sourcePages();
    EXPECT_EQ(pages.size(), 64);
    for (const QString& page : pages)
        EXPECT_TRUE(stored.contains(page)) << page.toStdString();
}

// Walks the sitemap tree depth first. It counts every entry, requires a name on each, and appends
// each non-empty local. A group heading with no local still adds to count but adds no page.
void collectLocals(const std::vector<SitemapEntry>& entries, QStringList& out, int& count)
{
    for (const auto& entry : entries) {
        ++count;
        EXPECT_FALSE(entry.name.isEmpty());
        if (!entry.local.isEmpty())
            out += entry.local;
        collectLocals(entry.children, out, count);
    }
}

TEST_F(BuiltHelp, ContentsAndIndexReferencesResolve)
{
    // Both tables get the same check: at least one entry, and every local they name must open as a
    // page.
    for (const auto* table : {&content->contents(), &content->index()}) {
        QStringList locals;
        int count = 0;
        collectLocals(*table, locals, count);
        EXPECT_GT(count, 0);
        for (const QString& local : locals)
            EXPECT_TRUE(content->page(local)) << local.toStdString();
    }
    // Every topic has its place in the contents.
    QStringList inContents;
    // Collected again from the contents alone, because the loop above also gathered the index's
    // locals.
    int count = 0;
    collectLocals(content->contents(), inContents, count);
    for (const char* topic : topic::allTopics())
        EXPECT_TRUE(inContents.contains(QString::fromUtf8(topic))) << topic;
}

TEST_F(BuiltHelp, EveryPageHasTitleHeadingAndRealText)
{
    static const QRegularExpression placeholder(
        QStringLiteral("\\b(TODO|TBD|FIXME|lorem|ipsum|placeholder|to be written)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& page : sourcePages()) {
        const auto html = content->page(page);
        ASSERT_TRUE(html) << page.toStdString();
        EXPECT_FALSE(htmlTitle(*html).isEmpty()) << page.toStdString();
        EXPECT_TRUE(html->contains(QStringLiteral("<h1>"))) << page.toStdString();
        const QString text = htmlBodyText(*html);
        // A page with fewer than 30 words of body text, as splitWords counts them, fails.
        EXPECT_GE(splitWords(text).size(), 30) << page.toStdString();
        EXPECT_FALSE(placeholder.match(text).hasMatch()) << page.toStdString();
    }
}

// The panel refuses its close box and Alt+F4 while the drive runs or Jog is held: its page says so
// and no longer tells of a running drive left behind by a close from the title bar.
TEST_F(BuiltHelp, ThePanelsPageTellsThatItsTitleBarCannotCloseItWhileItRunsTheDrive)
{
    const auto html = content->page(QString::fromUtf8(topic::VirtualOperator));
    ASSERT_TRUE(html);
    // simplified() collapses runs of spaces and line breaks, so a phrase wrapped across lines in
    // the HTML still matches the single-spaced text below.
    const QString text = htmlBodyText(*html).simplified();
    EXPECT_FALSE(text.contains(QStringLiteral("closed by its title bar"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("refuses to close from its title bar (the close box or Alt+F4)")))
        << text.toStdString();
}

// The inner UL makes MOP & Timer a child of Blocks. &amp; must decode to &. The second entry uses
// a single-quoted value, an unquoted name and value, and Local before Name, and all must parse the
// same.
TEST(Sitemap, NestingFollowsTheLists)
{
    const auto tree = parseSitemap(QStringLiteral(
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Blocks\"></OBJECT>"
        "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"MOP &amp; Timer\">"
        "<param name=\"Local\" value=\"mop.htm\"></OBJECT></UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Local\" value='System.htm'><param name=Name value=System></OBJECT>"
        "</UL>"));
    // Two top-level entries, since the nested list belongs to the first one and not to the top
    // level.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].name, QStringLiteral("Blocks"));
    EXPECT_TRUE(tree[0].local.isEmpty());
    ASSERT_EQ(tree[0].children.size(), 1u);
    EXPECT_EQ(tree[0].children[0].name, QStringLiteral("MOP & Timer"));
    EXPECT_EQ(tree[0].children[0].local, QStringLiteral("mop.htm"));
    EXPECT_EQ(tree[1].name, QStringLiteral("System"));
    EXPECT_EQ(tree[1].local, QStringLiteral("System.htm"));
}

TEST_F(BuiltHelp, SearchNeedsEveryWord)
{
    // "foldback" is on the current loop page only; "Winder" with "diameter" on one page.
    const auto single = content->search(QStringLiteral("Foldback"));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].topic, QStringLiteral("Current Loop.htm"));
    EXPECT_EQ(single[0].title, QStringLiteral("Current Loop"));
    // A common word must hit many pages, not just the first one found.
    EXPECT_GT(content->search(QStringLiteral("drive")).size(), 10u);
    // Each word appears somewhere, but not both on one page, so requiring every word leaves no
    // hit.
    EXPECT_TRUE(content->search(QStringLiteral("foldback diameter")).empty());
    // A query of spaces only gives no hits.
    EXPECT_TRUE(content->search(QStringLiteral("  ")).empty());
}

}  // namespace
}  // namespace vantrel
