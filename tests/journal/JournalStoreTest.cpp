// The journal's store on a real SQLite database in a temporary folder: what goes in comes out,
// filtered and paged; and each bad file gives its message without being written over.
#include "journal/JournalStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>


namespace vantrel::journal {
namespace {

// Builds a JournalEntry whose fixed drive, user and host fields let a read-back compare every
// column; a missing before value leaves both rawBefore and the before text unset.
JournalEntry entry(qint64 action, int tag, std::int32_t sent, std::optional<std::int32_t> before, qint64 timeMs,
                   const QString& port = QStringLiteral("/dev/ttyUSB0"), const QString& source = QStringLiteral("Compare: Apply"))
{
    JournalEntry e;
    e.action = action;
    e.timeMs = timeMs;
    e.drive = {port, QStringLiteral("Line 4"), QStringLiteral("QL 1200"), QStringLiteral("1.02"), QStringLiteral("0.07")};
    e.user = QStringLiteral("engineer");
    e.host = QStringLiteral("line4-pc");
    e.source = source;
    e.tag = tag;
    e.name = QStringLiteral("Param %1").arg(tag);
    e.rawBefore = before;
    // The before text is set only when a raw value exists, so an unread value stays a null QString
    // and can be told apart from zero.
    if (before)
        e.before = QString::number(*before);
    e.rawSent = sent;
    e.sent = QString::number(sent);
    return e;
}

// Gives an empty array when the file cannot be opened, so a byte comparison then fails instead of
// reading from a closed file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files beside path that a damaged journal was renamed to.
QStringList asideOf(const QString& path)
{
    const QFileInfo info(path);
    // entryList returns bare file names such as journal.sqlite.damaged-… relative to the folder,
    // so callers join them with the folder path before reading them.
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
}

class JournalStoreTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, removed when the fixture ends, so path() always
    // starts with no journal file.
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("journal.sqlite")); }
};

TEST_F(JournalStoreTest, EntriesComeBackAsWrittenFilteredAndPagedAndSurviveReopening)
{
    {
        QString error;
        auto store = JournalStore::open(path(), &error);
        ASSERT_TRUE(store) << error.toStdString();
        const qint64 a = store->newAction(QStringLiteral("Compare: Apply"), 1000);
        const qint64 b = store->newAction(QStringLiteral("vantrel-cli write"), 2000);
        ASSERT_GT(a, 0);
        // Three entries: action a with tag 101 at 1000 ms (before 40), action a with tag 102 at
        // 1001 ms with no value read before, and action b with tag 101 on port Com1 at 2000 ms.
        const qint64 first = store->addEntry(entry(a, 101, 50, 40, 1000));
        store->addEntry(entry(a, 102, -3, std::nullopt, 1001));
        const qint64 third = store->addEntry(entry(b, 101, 60, 50, 2000, QStringLiteral("Com1"), QStringLiteral("vantrel-cli write")));
        ASSERT_GT(third, first);
        EXPECT_TRUE(store->setResult(first, JournalResult::Confirmed));
        EXPECT_TRUE(store->setResult(third, JournalResult::Refused));
    }
    QString error;
    auto store = JournalStore::open(path(), &error);
    ASSERT_TRUE(store) << error.toStdString();

    // An empty filter gives every entry, oldest id first, so all[0] is the first entry written.
    const std::vector<JournalEntry> all = store->entries({});
    ASSERT_EQ(all.size(), 3u);
    const JournalEntry& e = all[0];
    EXPECT_EQ(e.drive.port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(e.drive.driveName, QStringLiteral("Line 4"));
    EXPECT_EQ(e.drive.model, QStringLiteral("QL 1200"));
    EXPECT_EQ(e.drive.firmware2, QStringLiteral("0.07"));
    EXPECT_EQ(e.user, QStringLiteral("engineer"));
    EXPECT_EQ(e.rawBefore, 40);
    EXPECT_EQ(e.rawSent, 50);
    EXPECT_EQ(e.result, JournalResult::Confirmed);
    // Nothing read before: unknown, not zero.
    EXPECT_FALSE(all[1].rawBefore.has_value());
    EXPECT_TRUE(all[1].before.isNull());
    EXPECT_EQ(all[1].result, JournalResult::Unconfirmed);
    EXPECT_EQ(all[2].result, JournalResult::Refused);

    // Starts from a default filter and applies one setter, so each case narrows by a single field.
    auto filtered = [](auto set) {
        JournalFilter f;
        set(f);
        return f;
    };
    struct Case {
        const char* what;
        JournalFilter filter;
        std::vector<int> tags;  // of the entries found, in order
    };
    // Traced on the entries above: since 1001 keeps the 1001 ms and 2000 ms entries (tags 102,
    // 101); until 1000 keeps only the first; APPLY matches "Compare: Apply" in part and ignores
    // case; all[2].action is b.
    const Case cases[] = {
        {"tag", filtered([](JournalFilter& f) { f.tags = {102}; }), {102}},
        {"port", filtered([](JournalFilter& f) { f.port = QStringLiteral("Com1"); }), {101}},
        {"since", filtered([](JournalFilter& f) { f.sinceMs = 1001; }), {102, 101}},
        {"until", filtered([](JournalFilter& f) { f.untilMs = 1000; }), {101}},
        {"source, case ignored", filtered([](JournalFilter& f) { f.source = QStringLiteral("APPLY"); }), {101, 102}},
        {"action", filtered([&](JournalFilter& f) { f.actions = {all[2].action}; }), {101}},
    };
    for (const Case& c : cases) {
        std::vector<int> tags;
        for (const JournalEntry& found : store->entries(c.filter))
            tags.push_back(found.tag);
        EXPECT_EQ(tags, c.tags) << c.what;
    }
    // A window's pages: newest first, the next page before the last id shown.
    JournalPage page;
    page.newestFirst = true;
    page.limit = 2;
    // With newest first and a limit of 2, the first page holds ids 3 and 2; asking for ids before
    // 2 leaves only id 1.
    const auto page1 = store->entries({}, page);
    ASSERT_EQ(page1.size(), 2u);
    EXPECT_EQ(page1[0].id, all[2].id);
    page.beforeId = page1[1].id;
    const auto page2 = store->entries({}, page);
    ASSERT_EQ(page2.size(), 1u);
    EXPECT_EQ(page2[0].id, all[0].id);
}

// Writers' clocks disagree: ids and times do not run together. A time bound still gives exactly
// the entries within it, in id order either way, page by page.
TEST_F(JournalStoreTest, TimeBoundsHoldWhateverOrderTheWritersClocksGaveTheEntries)
{
    QString error;
    auto store = JournalStore::open(path(), &error);
    ASSERT_TRUE(store) << error.toStdString();
    const qint64 a = store->newAction(QStringLiteral("Compare: Apply"), 0);
    // Clock times that jump back and forth, so the order of times differs from the order of ids.
    const qint64 times[] = {10, 30, 20, 40, 15, 50};  // ids 1 to 6
    for (const qint64 t : times)
        ASSERT_GT(store->addEntry(entry(a, 1, 1, 0, t)), 0);
    const auto ids = [](const std::vector<vantrel::journal::JournalEntry>& list) {
        std::vector<qint64> out;
        for (const auto& e : list)
            out.push_back(e.id);
        return out;
    };
    struct Case {
        std::optional<qint64> since, until;
        bool newestFirst;
        std::optional<qint64> beforeId, afterId;
        std::vector<qint64> expected;
    };
    // Traced: until 25 keeps ids 1, 3 and 5 (10, 20 and 15 ms); since 25 keeps ids 2, 4 and 6; 12
    // to 35 drops id 1 at 10 ms and keeps 5, 3, 2; the beforeId and afterId cases drop one id from
    // each end.
    const Case cases[] = {
        {std::nullopt, 25, true, std::nullopt, std::nullopt, {5, 3, 1}},
        {std::nullopt, 25, true, 5, std::nullopt, {3, 1}},
        {std::nullopt, 5, true, std::nullopt, std::nullopt, {}},
        {25, std::nullopt, false, std::nullopt, std::nullopt, {2, 4, 6}},
        {25, std::nullopt, false, std::nullopt, 2, {4, 6}},
        {45, std::nullopt, true, std::nullopt, std::nullopt, {6}},
        {60, std::nullopt, false, std::nullopt, std::nullopt, {}},
        {12, 35, true, std::nullopt, std::nullopt, {5, 3, 2}},
    };
    for (const Case& c : cases) {
        JournalFilter f;
        f.sinceMs = c.since;
        f.untilMs = c.until;
        JournalPage p;
        p.newestFirst = c.newestFirst;
        p.beforeId = c.beforeId;
        p.afterId = c.afterId;
        EXPECT_EQ(ids(store->entries(f, p)), c.expected)
            << "since " << c.since.value_or(-1) << " until " << c.until.value_or(-1) << (c.newestFirst ? " newest first" : "");
    }
    // An empty lastError shows that no query failed while the bounds were applied.
    EXPECT_TRUE(store->lastError().isEmpty());
}

TEST_F(JournalStoreTest, TheStoreIsWalWithASchemaVersionOfItsOwnAndAFollowersPlaceIsKept)
{
    QString error;
    auto store = JournalStore::open(path(), &error);
    ASSERT_TRUE(store);
    // A follower with no stored place gives nullopt; the second setPlace overwrites the first
    // instead of adding a row.
    EXPECT_FALSE(store->place(QStringLiteral("mqtt://broker/plant")).has_value());
    EXPECT_TRUE(store->setPlace(QStringLiteral("mqtt://broker/plant"), 7));
    EXPECT_TRUE(store->setPlace(QStringLiteral("mqtt://broker/plant"), 9));
    EXPECT_EQ(store->place(QStringLiteral("mqtt://broker/plant")), 9);

    sqlite3* db = nullptr;
    // A second, direct SQLite connection reads what the store left in the file itself, not what
    // the open store reports.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
    auto scalar = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        sqlite3_step(s);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return text;
    };
    // The WAL mode is kept in the database file, so a new connection sees it.
    EXPECT_EQ(scalar("PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(kSchemaVersion));
    sqlite3_close(db);
}

// A file that is not a journal, or a damaged one, is renamed aside whole and a new journal
// started; the message names both files.
TEST_F(JournalStoreTest, AFileThatIsNoJournalOrIsDamagedIsKeptAsideAndANewJournalStarted)
{
    // A journal with entries, cut short as a failing copy or disk leaves it.
    QByteArray damaged;
    {
        QTemporaryDir other;
        const QString good = other.filePath(QStringLiteral("good.sqlite"));
        {
            auto store = JournalStore::open(good, nullptr);
            ASSERT_TRUE(store);
            const qint64 a = store->newAction(QStringLiteral("x"), 1);
            // Enough entries to make a file of many pages, so that cutting it in half leaves a
            // header that reads as SQLite but a damaged body.
            for (int i = 0; i < 3000; ++i)
                store->addEntry(entry(a, i % 400, i, i - 1, i));
        }
        damaged = readAll(good);
        // Checks that the file is large enough for the cut at half to land inside the stored data.
        ASSERT_GT(damaged.size(), 200000);
        damaged.truncate(damaged.size() / 2);
    }
    QByteArray foreign;
    {
        QTemporaryDir other;
        const QString file = other.filePath(QStringLiteral("other.db"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        // A valid SQLite file holding only an unrelated table, so it opens as a database but not
        // as a journal.
        sqlite3_exec(db, "CREATE TABLE recipes(name TEXT); INSERT INTO recipes VALUES('bread');", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        foreign = readAll(file);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    };
    const Case cases[] = {
        {"text", "line4 drive2 settings\n", "not a journal (not an SQLite database)"},
        {"foreign", foreign, "not a journal of this program"},
        {"cut short", damaged, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each case, so asideOf finds exactly the one file renamed in that
        // case.
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("journal.sqlite"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QString error;
        QString notice;
        auto store = JournalStore::open(file, &error, &notice);
        ASSERT_TRUE(store) << error.toStdString();
        const QStringList aside = asideOf(file);
        ASSERT_EQ(aside.size(), 1);
        // The renamed file must hold exactly the bytes that were written, which proves it was
        // moved and not rewritten.
        EXPECT_EQ(readAll(folder.filePath(aside[0])), c.bytes);
        EXPECT_TRUE(notice.contains(QString::fromLatin1(c.says))) << notice.toStdString();
        // The notice must name both the original path and the path it was renamed to.
        EXPECT_TRUE(notice.contains(file)) << notice.toStdString();
        EXPECT_TRUE(notice.contains(folder.filePath(aside[0]))) << notice.toStdString();
        // The new journal records.
        const qint64 a = store->newAction(QStringLiteral("x"), 1);
        EXPECT_GT(store->addEntry(entry(a, 1, 1, 0, 1)), 0);
    }
}

TEST_F(JournalStoreTest, ANewerSchemaAndALockedStoreAreErrorsThatLeaveTheFileAlone)
{
    {
        auto store = JournalStore::open(path(), nullptr);
        ASSERT_TRUE(store);
    }
    // Newer schema.
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path()).constData(), &db);
        // A schema number above this program's, which open must refuse.
        sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        const QByteArray before = readAll(path());
        QString error;
        // Open fails and reports the schema number and path, while leaving the file byte for byte
        // as it was and setting nothing aside.
        EXPECT_FALSE(JournalStore::open(path(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("newer version of Vantrel (schema 7"))) << error.toStdString();
        EXPECT_TRUE(error.contains(path()));
        EXPECT_TRUE(asideOf(path()).isEmpty());
        EXPECT_EQ(readAll(path()), before);
        sqlite3_open(QFile::encodeName(path()).constData(), &db);
        // Sets the schema number back so the next block's open succeeds.
        sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Locked: another program holds a write transaction for longer than the busy timeout.
    {
        auto store = JournalStore::open(path(), nullptr);
        ASSERT_TRUE(store);
        // The action is created before the other connection takes its lock, so only addEntry meets
        // the lock.
        const qint64 a = store->newAction(QStringLiteral("x"), 1);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path()).constData(), &db);
        // An exclusive transaction on a second connection blocks the store's writes until it ends.
        ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // A write that cannot get the lock within the busy timeout returns 0, and lastError
        // explains the lock.
        EXPECT_EQ(store->addEntry(entry(a, 1, 1, 0, 1)), 0);
        EXPECT_TRUE(store->lastError().contains(QStringLiteral("locked by another program"))) << store->lastError().toStdString();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Once the other program rolls back, the same store writes again without being reopened.
        EXPECT_GT(store->addEntry(entry(a, 1, 1, 0, 1)), 0);
    }
}

}  // namespace
}  // namespace vantrel::journal
