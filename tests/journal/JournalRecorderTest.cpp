// The journal beside the link engine on the manual clock and the fake drive: an entry for each
// value sent, on disk before its request goes out, with the drive's value before it and the
// drive's answer; and no value sent that the journal cannot record.
#include "journal/JournalRecorder.h"

#include "../link/LinkFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace vantrel::test {
namespace {

using journal::JournalEntry;
using journal::JournalResult;

constexpr std::int64_t FirstPass = ScanIntervalMs + 50;

class ScriptedJournalPrompt : public journal::JournalPrompt {
public:
    bool goOnWithoutJournal(const QString& problem) override
    {
        asked.push_back(problem);
        if (whileAsked)
            whileAsked();
        return answer;
    }
    void notice(const QString& text) override { notices.push_back(text); }

    bool answer = false;
    std::function<void()> whileAsked;  // what happens while the user reads the question
    QStringList asked;
    QStringList notices;
};

class JournalRecorderTest : public LinkFixture {
protected:
    void SetUp() override
    {
        begin(plainTable(12));
        QString error;
        store = journal::JournalStore::open(dir.filePath(QStringLiteral("journal.sqlite")), &error);
        ASSERT_TRUE(store) << error.toStdString();
        recorder = std::make_unique<journal::JournalRecorder>(model, store.get(), prompt);
        recorder->setDrive([] { return journal::DriveIdentity{QStringLiteral("/dev/ttyFAKE"), QStringLiteral("Line 4"), {}, {}, {}}; });
        recorder->setUser(QStringLiteral("engineer"), QStringLiteral("line4-pc"));
        link->setWriteWatcher(recorder.get());
    }
    void queue(const QString& source, std::initializer_list<std::pair<int, std::int32_t>> writes)
    {
        WriteActionScope action(state, source);
        for (const auto& [tag, value] : writes)
            model.SetParameterValue(tag, value, true, false);
    }
    std::vector<JournalEntry> entries() { return store->entries({}); }
    // The sources of the actions that hold no entry: the program's own notes.
    QStringList notes()
    {
        sqlite3* db = nullptr;
        QStringList out;
        if (sqlite3_open(QFile::encodeName(store->path()).constData(), &db) != SQLITE_OK)
            return out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT source FROM actions WHERE id NOT IN (SELECT action FROM entries) ORDER BY id", -1, &s,
                           nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
    // Another program holds the journal in a transaction of its own.
    void sqlite3Lock()
    {
        ASSERT_EQ(sqlite3_open(QFile::encodeName(store->path()).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void unlock()
    {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        other = nullptr;
    }
    void TearDown() override
    {
        if (other)
            unlock();
    }
    sqlite3* other = nullptr;

    QTemporaryDir dir;
    std::unique_ptr<journal::JournalStore> store;
    ScriptedJournalPrompt prompt;
    std::unique_ptr<journal::JournalRecorder> recorder;
};

TEST_F(JournalRecorderTest, EachValueSentIsOnDiskBeforeItsRequestWithTheValueReadBeforeAndTheDrivesAnswer)
{
    // Tag 3 was read from the drive; tag 5 never was.
    drive->model().setValue(3, 30);
    poll({3});
    clock.advance(FirstPass);
    model.lowerReadFlag(3);
    drive->model().faults().refusedTags = {9};

    // When each request leaves, its entry must already be in the file.
    std::vector<std::size_t> onDiskAtSend;
    const std::size_t sentBefore = port.sent().size();
    queue(QStringLiteral("Compare: Apply"), {{3, 33}, {5, -5}});
    queue(QStringLiteral("Value Editor"), {{9, 99}});
    for (int i = 0; i < 40 && port.sent().size() < sentBefore + 5; ++i) {
        const std::size_t sent = port.sent().size();
        clock.advance(5);
        if (port.sent().size() > sent)
            onDiskAtSend.push_back(entries().size());
    }
    clock.advance(5 * ScanIntervalMs);

    const std::vector<JournalEntry> all = entries();
    ASSERT_EQ(all.size(), 3u) << "a retry keeps its entry";
    for (std::size_t i = 0; i < onDiskAtSend.size() && i < 3; ++i)
        EXPECT_GE(onDiskAtSend[i], i + 1) << "request " << i;

    EXPECT_EQ(all[0].tag, 3);
    EXPECT_EQ(all[0].rawBefore, 30);
    EXPECT_EQ(all[0].rawSent, 33);
    EXPECT_EQ(all[0].result, JournalResult::Confirmed);
    EXPECT_EQ(all[1].tag, 5);
    EXPECT_FALSE(all[1].rawBefore.has_value()) << "never read: unknown";
    EXPECT_EQ(all[1].result, JournalResult::Confirmed);
    EXPECT_EQ(all[0].action, all[1].action) << "one Apply, one action";
    EXPECT_EQ(all[0].source, QStringLiteral("Compare: Apply"));
    EXPECT_EQ(all[2].tag, 9);
    EXPECT_EQ(all[2].source, QStringLiteral("Value Editor"));
    EXPECT_NE(all[2].action, all[0].action);
    EXPECT_EQ(all[2].result, JournalResult::Refused);
    EXPECT_EQ(all[2].drive.port, QStringLiteral("/dev/ttyFAKE"));
    EXPECT_EQ(all[2].drive.driveName, QStringLiteral("Line 4"));
    EXPECT_EQ(all[2].user, QStringLiteral("engineer"));
    EXPECT_EQ(all[2].name, QStringLiteral("Param 9"));

    // The value the drive took is the "before" of the next change.
    queue(QStringLiteral("Value Editor"), {{3, 34}});
    clock.advance(2 * ScanIntervalMs);
    EXPECT_EQ(entries().back().rawBefore, 33);
}

// The link goes down with a write on the line: its entry stays "sent, result unknown"; the
// entry made ahead for the next write, which never went out, says so.
TEST_F(JournalRecorderTest, AWriteWithoutAnAnswerStaysSentResultUnknownAndOneNeverSentIsNotSent)
{
    queue(QStringLiteral("Compare: Apply"), {{4, 44}, {7, 77}});
    drive->model().faults().silent = true;
    const std::size_t sentBefore = port.sent().size();
    for (int i = 0; i < 100 && port.sent().size() == sentBefore; ++i)
        clock.advance(5);
    ASSERT_EQ(port.allSent(), BuildPacket(CommandWrite, 4, 44, false));
    goOffline();
    const std::vector<JournalEntry> all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].tag, 4);
    EXPECT_EQ(all[0].result, JournalResult::Unconfirmed);
    EXPECT_EQ(all[1].tag, 7);
    EXPECT_EQ(all[1].result, JournalResult::NotSent);
}

// The entry made ahead while a write is on the line never waits for another writer: the reply is
// due within the link's reply timeout, and a wait for the journal would hold it back until the
// link took it for lost and sent the write again. The entry is made when the write goes out.
TEST_F(JournalRecorderTest, AJournalHeldByAnotherWriterDelaysNoReplyAndTheEntryIsMadeWhenTheWriteGoesOut)
{
    // Another program holds the journal just while the first write is on the line.
    class HeldWhileOnTheLine : public WriteWatcher {
    public:
        HeldWhileOnTheLine(WriteWatcher& inner, std::function<void()> hold, std::function<void()> release)
            : inner_(inner), hold_(std::move(hold)), release_(std::move(release))
        {
        }
        bool aboutToSend(const WriteNote& note) override { return inner_.aboutToSend(note); }
        void answered(int tag, bool accepted) override { inner_.answered(tag, accepted); }
        void notSent(const WriteNote& note) override { inner_.notSent(note); }
        void linkStopped() override { inner_.linkStopped(); }
        void upcoming(const WriteNote& note) override
        {
            hold_();
            QElapsedTimer timer;
            timer.start();
            inner_.upcoming(note);
            longestMs = std::max(longestMs, timer.elapsed());
            release_();
        }
        qint64 longestMs = 0;

    private:
        WriteWatcher& inner_;
        std::function<void()> hold_;
        std::function<void()> release_;
    };
    HeldWhileOnTheLine watcher(*recorder, [this] { sqlite3Lock(); }, [this] { unlock(); });
    link->setWriteWatcher(&watcher);

    queue(QStringLiteral("Compare: Apply"), {{3, 33}, {5, 55}});
    std::vector<std::size_t> onDiskAtSend;
    const std::size_t sentBefore = port.sent().size();
    for (int i = 0; i < 400 && port.sent().size() < sentBefore + 2; ++i) {
        const std::size_t sent = port.sent().size();
        clock.advance(5);
        if (port.sent().size() > sent)
            onDiskAtSend.push_back(entries().size());
    }
    clock.advance(2 * ScanIntervalMs);

    EXPECT_LT(watcher.longestMs, ReplyTimeoutMs) << "the journal was waited for while a reply was due";
    EXPECT_TRUE(prompt.asked.isEmpty());
    ASSERT_EQ(onDiskAtSend.size(), 2u);
    EXPECT_EQ(onDiskAtSend[1], 2u) << "the second entry is on disk when its request goes out";
    const std::vector<JournalEntry> all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].tag, 3);
    EXPECT_EQ(all[0].result, JournalResult::Confirmed);
    EXPECT_EQ(all[1].tag, 5);
    EXPECT_EQ(all[1].result, JournalResult::Confirmed);
    EXPECT_EQ(all[0].action, all[1].action);
    EXPECT_EQ(drive->model().writes().size(), 2u);
    link->setWriteWatcher(recorder.get());
}

TEST_F(JournalRecorderTest, WhatTheJournalCannotRecordIsNotSentUnlessTheUserGoesOnWithoutIt)
{
    // Another program holds the journal for longer than the busy timeout.
    sqlite3Lock();
    queue(QStringLiteral("Basic Setup Wizard: Finish"), {{3, 33}, {5, 55}});
    clock.advance(FirstPass);
    EXPECT_TRUE(port.allSent().isEmpty()) << "nothing without its entry";
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(prompt.asked[0].contains(QStringLiteral("locked by another program"))) << prompt.asked[0].toStdString();
    EXPECT_EQ(state.Params[5].WriteFlag, WriteFlagNone);
    EXPECT_FALSE(state.WritesPending);

    // Asked again on the next write: this time the user goes on without the journal.
    prompt.answer = true;
    queue(QStringLiteral("Value Editor"), {{6, 66}});
    clock.advance(2 * ScanIntervalMs);
    EXPECT_EQ(prompt.asked.size(), 2);
    EXPECT_TRUE(recorder->isOff());
    EXPECT_EQ(drive->model().value(6, clock.now()), 66);
    unlock();
}

// The user's answer is on record once the journal takes notes again: here the other program lets
// go of it while the user reads the question.
TEST_F(JournalRecorderTest, TheAnswerToGoOnWithoutTheJournalIsItselfOnRecordWhereTheJournalTakesIt)
{
    sqlite3Lock();
    prompt.whileAsked = [this] { unlock(); };
    queue(QStringLiteral("Value Editor"), {{3, 33}});
    clock.advance(FirstPass);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_TRUE(port.allSent().isEmpty());

    prompt.answer = true;
    sqlite3Lock();
    queue(QStringLiteral("Value Editor"), {{4, 44}});
    clock.advance(2 * ScanIntervalMs);
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(drive->model().value(4, clock.now()), 44);

    const QStringList recorded = notes();
    ASSERT_EQ(recorded.size(), 2) << recorded.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(recorded[0].startsWith(QStringLiteral("Change Journal: the user sent nothing without the journal (")));
    EXPECT_TRUE(recorded[1].startsWith(QStringLiteral("Change Journal: the user went on without the journal (")));
    EXPECT_TRUE(recorded[1].contains(QStringLiteral("locked by another program"))) << recorded[1].toStdString();
    EXPECT_TRUE(entries().empty()) << "nothing sent with an entry meanwhile";
}

// Re-Initialize and Reset go out on the scan tick, not through the write queue: on record all
// the same, before the command leaves, named by the menu's item; one the journal cannot record
// is not sent and the link stays up.
TEST_F(JournalRecorderTest, ADriveCommandIsOnRecordBeforeItGoesOutOrIsNotSent)
{
    const auto command = [this](int index, const QString& source) {
        WriteActionScope action(state, source);
        state.Origins.stamp(TagDriveCommand);
        link->setPendingDriveCommand(static_cast<std::uint8_t>(index));
    };
    const QByteArray reset = BuildPacket(CommandWrite, TagDriveCommand, 2, false);
    command(2, QStringLiteral("Reset Drive"));
    std::size_t onDiskAtSend = 0;
    for (int i = 0; i < 200 && !port.allSent().contains(reset); ++i) {
        clock.advance(5);
        onDiskAtSend = entries().size();
    }
    ASSERT_TRUE(port.allSent().contains(reset));
    EXPECT_EQ(onDiskAtSend, 1u);
    std::vector<JournalEntry> all = entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].tag, TagDriveCommand);
    EXPECT_EQ(all[0].rawSent, 2);
    EXPECT_EQ(all[0].source, QStringLiteral("Reset Drive"));
    EXPECT_EQ(all[0].result, JournalResult::Unconfirmed) << "the drive never answers a command";

    goOnline();
    sqlite3Lock();
    const QByteArray reinit = BuildPacket(CommandWrite, TagDriveCommand, 1, false);
    const std::size_t sentBefore = port.sent().size();
    command(1, QStringLiteral("Re-Initialize Drive"));
    clock.advance(2 * ScanIntervalMs);
    unlock();
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_FALSE(port.allSent().contains(reinit));
    // The link goes on polling: it was not left without its timer.
    poll({3});
    clock.advance(2 * ScanIntervalMs);
    EXPECT_GT(port.sent().size(), sentBefore);
    EXPECT_EQ(entries().size(), 1u);
}

}  // namespace
}  // namespace vantrel::test
