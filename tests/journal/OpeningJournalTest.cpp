// The program's journal opened on a thread of its own: a write announced while it still opens
// waits for it and is recorded; a damaged journal is told once, through the event loop, only
// after the start-up has asked; and the program may end while the opening is under way.
#include "journal/OpeningJournal.h"

#include "../link/LinkFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace vantrel::test {
namespace {

class CountingPrompt : public journal::JournalPrompt {
public:
    bool goOnWithoutJournal(const QString& problem) override
    {
        asked.push_back(problem);
        return false;
    }
    void notice(const QString& text) override { notices.push_back(text); }

    QStringList asked;
    QStringList notices;
};

journal::DriveIdentity fakeDrive()
{
    return journal::DriveIdentity{QStringLiteral("/dev/ttyFAKE"), QStringLiteral("Line 4"), {}, {}, {}};
}

class OpeningJournalTest : public LinkFixture {
protected:
    void SetUp() override
    {
        // The word that the opening has ended comes through an event loop.
        if (!QCoreApplication::instance())
            app = std::make_unique<QCoreApplication>(argc, argv);
        begin(plainTable(12));
    }
    QString file() const { return dir.filePath(QStringLiteral("journal.sqlite")); }

    int argc = 1;
    char name[16] = "journal_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;

    QTemporaryDir dir;
    CountingPrompt prompt;
};

TEST_F(OpeningJournalTest, AWriteAnnouncedWhileTheNewJournalOpensWaitsForItAndIsRecorded)
{
    journal::OpeningJournal opening(model, prompt, file(), fakeDrive);
    link->setWriteWatcher(&opening);
    {
        WriteActionScope action(state, QStringLiteral("Value Editor"));
        model.SetParameterValue(4, 44, true, false);
    }
    clock.advance(4 * ScanIntervalMs);
    link->setWriteWatcher(nullptr);

    EXPECT_TRUE(prompt.asked.isEmpty()) << prompt.asked.join(u'\n').toStdString();
    QString error;
    auto store = journal::JournalStore::open(file(), &error);
    ASSERT_TRUE(store) << error.toStdString();
    const auto entries = store->entries({});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].tag, 4);
    EXPECT_EQ(entries[0].rawSent, 44);
    EXPECT_EQ(entries[0].drive.port, QStringLiteral("/dev/ttyFAKE"));
}

TEST_F(OpeningJournalTest, ADamagedJournalIsToldOnceThroughTheEventLoopAfterTheStartUpAsks)
{
    {
        QFile damaged(file());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database at all");
    }
    journal::OpeningJournal opening(model, prompt, file(), fakeDrive);
    // However long the opening takes, nothing is told before the start-up has asked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt.notices.isEmpty());

    opening.finishWhenOpened();
    // A deadline for a busy machine, not a measure of speed.
    QElapsedTimer waited;
    waited.start();
    while (prompt.notices.isEmpty() && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_EQ(prompt.notices.size(), 1);
    EXPECT_TRUE(prompt.notices[0].contains(QStringLiteral("a new journal started"))) << prompt.notices[0].toStdString();
    opening.waitOpened();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.notices.size(), 1) << "told once";
}

TEST_F(OpeningJournalTest, TheProgramMayEndWhileTheJournalStillOpens)
{
    for (int i = 0; i < 20; ++i) {
        QTemporaryDir each;
        {
            journal::OpeningJournal opening(model, prompt, each.filePath(QStringLiteral("journal.sqlite")), fakeDrive);
            if (i % 2)
                opening.finishWhenOpened();
        }
        QCoreApplication::processEvents();  // a word posted by the opening thread finds nothing
        EXPECT_FALSE(QFile::exists(each.filePath(QStringLiteral("journal.sqlite-wal"))))
            << "the store was closed behind the program";
    }
    EXPECT_TRUE(prompt.notices.isEmpty());
}

}  // namespace
}  // namespace vantrel::test
