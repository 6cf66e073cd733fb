// Saving parameter files: the target, the refusal of Presets.fil, what is written, and how a
// failed save leaves both the old file and the model; then the modified-file question.
#include "FileFixture.h"

#include "jet/AtomicWrite.h"
#include "support/presets_fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::FileFixture;

// A model on the shipped presets with a changed, named file.
struct SaveFixture : FileFixture {
    // Setting tag 100 to 7 gives every test a change to save; the PromptSaveChanges cases show
    // that it leaves the file marked as modified.
    SaveFixture()
    {
        start(test::shippedPresets());
        model.SetParameterValue(100, 7, true, false);
    }
    // Points FileName at a file in the fixture's folder and refreshes the title, which then shows
    // only the leaf name, as in "Vantrel - [pump.Qel]".
    void name(const QString& file)
    {
        state.FileName = path(file);
        model.UpdateTitle();
    }
};

// Parses a saved file back through the reader; on a failed read the expectation is already
// recorded, and a default content is returned so the test can carry on.
ParameterFileContent readBack(const QString& path)
{
    ParameterFileRead read = readParameterFile(path);
    EXPECT_TRUE(read.ok()) << read.Error.toStdString();
    return read.ok() ? *read.Content : ParameterFileContent{};
}

// Save (index 0) with a current file writes it directly: no dialog call is recorded, the modified
// mark and the title's asterisk go, and the 7 set by the fixture is in the file.
TEST(Save, CurrentFileIsWrittenWithoutADialog)
{
    SaveFixture f;
    f.name("pump.Qel");

    f.commands.mnuFileSave_Click(0);

    EXPECT_TRUE(f.files.files.calls.empty());
    EXPECT_TRUE(QFile::exists(f.path("pump.Qel")));
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [pump.Qel]");
    EXPECT_EQ(readBack(f.path("pump.Qel")).Settings.at(100).Value, 7);
}

// Index 1 is Save As and index 0 is Save; a dialog opens for either unless Save has a current
// file.
TEST(Save, DialogOpensWhereTheFileIsOrInTheProgramsFolder)
{
    struct Case {
        const char* what;
        int index;
        bool named;
        bool programDirWritable;
        // For an unnamed file the dialog starts in the program's folder when that folder is
        // writable, and in the documents folder otherwise, as in the last case.
        bool documents;  // expected folder: the user's documents instead of the program's
    };
    const Case cases[] = {
        {"Save As with a file", 1, true, true, false},
        {"Save unnamed", 0, false, true, false},
        {"Save As unnamed", 1, false, true, false},
        {"Save unnamed, installed program", 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFixture f;
        if (c.named)
            f.name("pump.Qel");
        // Replaces the writability check so that each case decides whether the program's folder
        // counts as writable.
        f.commands.setDirectoryWritableCheck([&](const QString&) { return c.programDirWritable; });
        // Queues the path the fake dialog will return; choose() may be called more than once to
        // queue several answers.
        f.files.files.choose(f.path("chosen.Qel"));

        f.commands.mnuFileSave_Click(c.index);

        ASSERT_EQ(f.files.files.calls.size(), 1u);
        const auto& call = f.files.files.calls[0];
        EXPECT_TRUE(call.save);
        if (c.named) {
            // A named file opens the dialog in the file's own folder, with a trailing slash, and
            // with its leaf name filled in.
            EXPECT_EQ(call.setup.directory, f.root.path() + "/");
            EXPECT_EQ(call.setup.fileName, std::optional<QString>("pump.Qel"));
        } else {
            const QString expected = c.documents ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                 : f.programDir();
            EXPECT_EQ(call.setup.directory, expected);
            // No name is passed for an unnamed file, so "unnamed" is never offered as a file name.
            EXPECT_EQ(call.setup.fileName, std::nullopt) << "the dialog keeps the last name";
        }
        // The chosen path becomes the current file once it is written.
        EXPECT_EQ(f.state.FileName, f.path("chosen.Qel"));
        EXPECT_FALSE(f.state.FileChanged);
    }
}

// Case changes, "." and ".." segments, a doubled slash and a symbolic link all resolve to the
// program's Presets.fil, and each is refused; after each refusal the dialog opens again.
TEST(Save, EverySpellingOfTheProgramsPresetsIsRefusedAsOftenAsItIsChosen)
{
    SaveFixture f;
    const QString dir = f.programDir();
    // A link to the program's Presets.fil, which need not exist for the check.
    ASSERT_TRUE(QFile::link(dir + "/Presets.fil", f.path("link.fil")));
    // Seven refused spellings, so the queue below holds eight answers and only the last one is
    // accepted.
    const QStringList refused = {
        dir + "/Presets.fil", dir + "/PRESETS.FIL", dir + "/presets.Fil", dir + "/./Presets.fil",
        dir + "/../program/Presets.fil", dir + "//Presets.fil", f.path("link.fil"),
    };
    // Each refused answer costs one message and one more dialog call.
    for (const QString& p : refused)
        f.files.files.choose(p);
    f.files.files.choose(f.path("Presets.fil"));  // the same name elsewhere is fine

    f.commands.mnuFileSave_Click(1);

    // With seven refused paths this expects 8 dialog calls and 7 messages.
    EXPECT_EQ(f.files.files.calls.size(), static_cast<std::size_t>(refused.size() + 1));
    ASSERT_EQ(f.fakes.messages.shown().size(), static_cast<std::size_t>(refused.size()));
    for (const auto& m : f.fakes.messages.shown()) {
        EXPECT_EQ(m.text, "Cannot overwrite default file. Choose another name.");
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_EQ(m.title, "Vantrel");
    }
    // After the first refusal the file is "unnamed", so the dialog opens in the program's folder.
    EXPECT_EQ(f.files.files.calls.back().setup.directory, dir);
    // No refused spelling creates the file, whether directly or through the link.
    EXPECT_FALSE(QFile::exists(dir + "/Presets.fil"));
    EXPECT_FALSE(QFileInfo(f.path("link.fil")).exists()) << "the link's target was not created";
    // A file called Presets.fil outside the program's folder is accepted and becomes the current
    // file.
    EXPECT_EQ(f.state.FileName, f.path("Presets.fil"));
    EXPECT_TRUE(QFile::exists(f.path("Presets.fil")));
}

// Save with the program's Presets.fil as the current file refuses before writing anything and
// falls back to "unnamed", then opens the dialog; cancelling that dialog leaves the change pending
// and the presets file byte for byte as it was.
TEST(Save, CurrentFileThatIsThePresetsIsRefusedThenAsksForAName)
{
    SaveFixture f;
    test::FixtureFile::of(test::shippedPresets()).write(f.programDir() + "/Presets.fil");
    const QByteArray presetsBefore = test::fileBytes(f.programDir() + "/Presets.fil");
    f.state.FileName = f.programDir() + "/Presets.fil";
    f.files.files.choose(std::nullopt);

    f.commands.mnuFileSave_Click(0);

    EXPECT_EQ(f.fakes.messages.shown().size(), 1u);
    EXPECT_EQ(f.files.files.calls.size(), 1u);
    EXPECT_EQ(f.state.FileName, "unnamed");
    EXPECT_TRUE(f.state.FileChanged);
    EXPECT_EQ(test::fileBytes(f.programDir() + "/Presets.fil"), presetsBefore);
}

// Cancelling Save As leaves the state, the message list and the title history as they were, and
// creates no file.
TEST(Save, CancelChangesNothingAndShowsNothing)
{
    SaveFixture f;
    f.name("pump.Qel");
    f.files.files.choose(std::nullopt);
    const ModelState before = f.state;
    const std::size_t titles = f.fakes.title.titles.size();

    f.commands.mnuFileSave_Click(1);

    test::expectSameState(before, f.state);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
    EXPECT_EQ(f.fakes.title.titles.size(), titles);
    EXPECT_FALSE(QFile::exists(f.path("pump.Qel")));
}

// With ParamsUB at 300, tags 0 to 300 are written, so the file holds 301 rows; the existing file
// has only owner read permission and is still replaced, with no message shown.
TEST(Save, WritesRowsUpToParamsUBAndReplacesAReadOnlyFile)
{
    SaveFixture f;
    f.fakes.online.online = true;
    f.state.ParamsUB = 300;
    f.name("pump.Qel");
    QFile old(f.path("pump.Qel"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner));

    f.commands.mnuFileSave_Click(0);

    EXPECT_TRUE(f.fakes.messages.shown().empty());
    EXPECT_EQ(readBack(f.path("pump.Qel")).Settings.size(), 301u);
    EXPECT_FALSE(f.state.FileChanged);
}

// Lists hidden entries too, in name order, so comparing lists taken before and after a save
// catches a temporary file left behind.
QStringList folderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The failure is injected at the rename step, after the data is written, so the test checks both
// that the old bytes survive and that the written temporary file is cleaned up.
TEST(Save, FailedWriteKeepsTheOldFileAndTheChangedMark)
{
    SaveFixture f;
    f.name("pump.Qel");
    f.state.Notes = "before";
    test::FixtureFile::of(test::shippedPresets()).write(f.path("pump.Qel"));
    const QByteArray oldBytes = test::fileBytes(f.path("pump.Qel"));
    const QStringList entries = folderEntries(f.root.path());
    const QString titleBefore = f.fakes.title.last();
    const ModelState before = f.state;

    // The hook fails the step for which it returns true; it is cleared straight after the call so
    // that later tests write normally.
    jet::testing::setAtomicWriteFailure([](jet::AtomicWriteStep step) { return step == jet::AtomicWriteStep::Rename; });
    f.commands.mnuFileSave_Click(0);
    jet::testing::setAtomicWriteFailure(nullptr);

    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    const auto& m = f.fakes.messages.shown()[0];
    // The error message reads "Could not save '<full path>': <reason>." and the reason text itself
    // is not fixed here.
    EXPECT_TRUE(m.text.startsWith("Could not save '" + f.path("pump.Qel") + "': ")) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith(".")) << m.text.toStdString();
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);
    EXPECT_EQ(m.title, "Vantrel");
    EXPECT_EQ(test::fileBytes(f.path("pump.Qel")), oldBytes);
    EXPECT_EQ(folderEntries(f.root.path()), entries) << "no temporary file is left";
    test::expectSameState(before, f.state);
    EXPECT_EQ(f.fakes.title.last(), titleBefore);
}

// Both an over-long note and an over-long name are refused with a message naming the column, and
// neither the file on disk nor the model changes.
TEST(Save, TextsTooLongForTheirColumnsAreRefusedAndTheFileIsUntouched)
{
    for (const bool notes : {true, false}) {
        SaveFixture f;
        f.name("pump.Qel");
        if (notes)
            f.state.Notes = QString(254, 'n') + "\r\n";  // 256 stored characters
        else
            f.at(5).Name = QString(41, 'x');
        test::FixtureFile::of(test::shippedPresets()).write(f.path("pump.Qel"));
        const QByteArray oldBytes = test::fileBytes(f.path("pump.Qel"));
        const ModelState before = f.state;

        f.commands.mnuFileSave_Click(0);

        ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
        const QString& text = f.fakes.messages.shown()[0].text;
        EXPECT_TRUE(text.contains(notes ? "Notes" : "Name")) << text.toStdString();
        EXPECT_EQ(test::fileBytes(f.path("pump.Qel")), oldBytes);
        test::expectSameState(before, f.state);
    }
}

// Empty notes are saved as a single blank, both in the model and in the file, which is also the
// value InitGlobals starts with.
TEST(Save, EmptyNotesAreStoredAsOneBlank)
{
    SaveFixture f;
    f.name("pump.Qel");
    f.state.Notes.clear();

    f.commands.mnuFileSave_Click(0);

    EXPECT_EQ(f.state.Notes, " ");
    EXPECT_EQ(readBack(f.path("pump.Qel")).Notes, std::optional<QString>(" "));
}

// Round trip over all 434 rows, with edge values: characters from code page 1252, an empty name,
// the full int32 range, every attribute bit set, CRLF inside the notes, and virtual channels.
TEST(Save, SaveThenLoadGivesBackEveryRecordTheNotesAndTheChannels)
{
    SaveFixture f;
    f.name("round.Qel");
    const auto rows = test::changedSettings(f.state.Params, 434);
    for (std::size_t tag = 0; tag < rows.size(); ++tag) {
        ParamRecord& r = f.state.Params[tag];
        // Read and write flags are kept from the live model, so that only stored columns differ
        // from the shipped presets.
        const std::uint8_t read = r.ReadFlag, write = r.WriteFlag;
        r = rows[tag];
        r.ReadFlag = read, r.WriteFlag = write;
    }
    f.at(7).Name = QString::fromUtf8("Übergang µs ±");  // code page 1252 holds these
    f.at(8).Name.clear();
    f.at(9).Min = std::numeric_limits<std::int32_t>::min();
    f.at(9).Max = std::numeric_limits<std::int32_t>::max();
    f.at(9).Attributes = 0xFFFFFFFFu;
    f.state.Notes = "Line 1\r\nLine 2";
    f.state.VirtualSettings = test::sampleChannels();
    f.commands.mnuFileSave_Click(0);
    ASSERT_TRUE(f.fakes.messages.shown().empty());
    const ModelState saved = f.state;

    FileFixture g;
    g.start(test::shippedPresets());
    ASSERT_TRUE(g.commands.LoadSettingsFromFile(f.path("round.Qel")));

    // Fields the loading model sets for itself (the flags, the presets, WritesPending and
    // DriveChanged) are taken from g, and every other field must match what was saved.
    ModelState expected = saved;
    for (std::size_t tag = 0; tag < expected.Params.size(); ++tag) {
        expected.Params[tag].ReadFlag = g.state.Params[tag].ReadFlag;
        expected.Params[tag].WriteFlag = g.state.Params[tag].WriteFlag;
    }
    expected.Presets = g.state.Presets;
    expected.WritesPending = g.state.WritesPending;
    expected.DriveChanged = g.state.DriveChanged;
    test::expectSameState(expected, g.state);
}

// ---------------------------------------------------------------------------------------------
// The modified-file question

TEST(PromptSaveChanges, UnchangedFileAsksNothing)
{
    // A model just started on the presets has no change, so nothing is asked and false is
    // returned.
    FileFixture f;
    f.start(test::shippedPresets());
    EXPECT_FALSE(f.commands.PromptSaveChanges());
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

// A true result tells the caller to abandon its action; that happens for Cancel, for a failed save
// and for a cancelled Save dialog.
TEST(PromptSaveChanges, EachAnswer)
{
    struct Case {
        const char* what;
        MessageResult answer;
        bool named;          // a current file, so Yes saves without a dialog
        bool failWrite;      // Yes with a save that fails
        bool abandon;        // expected result
        bool fileChanged;    // expected afterwards
        QString title;       // expected last title
    };
    const Case cases[] = {
        {"Cancel", MessageResult::Cancel, true, false, true, true, "Vantrel - [pump.Qel*]"},
        {"No", MessageResult::No, true, false, false, false, "Vantrel - [pump.Qel*]"},
        {"Yes", MessageResult::Yes, true, false, false, false, "Vantrel - [pump.Qel]"},
        {"Yes, failing save", MessageResult::Yes, true, true, true, true, "Vantrel - [pump.Qel*]"},
        {"Yes, cancelled dialog", MessageResult::Yes, false, false, true, true, "Vantrel - [unnamed*]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFixture f;
        if (c.named)
            f.name("pump.Qel");
        else
            f.files.files.choose(std::nullopt);
        f.fakes.messages.answer(c.answer);
        if (c.failWrite)
            jet::testing::setAtomicWriteFailure([](jet::AtomicWriteStep s) { return s == jet::AtomicWriteStep::Write; });

        const bool abandon = f.commands.PromptSaveChanges();
        // Cleared before any ASSERT so that an early return cannot leave the write failure active.
        jet::testing::setAtomicWriteFailure(nullptr);

        EXPECT_EQ(abandon, c.abandon);
        EXPECT_EQ(f.state.FileChanged, c.fileChanged);
        EXPECT_EQ(f.fakes.title.last(), c.title);
        ASSERT_GE(f.fakes.messages.shown().size(), 1u);
        const auto& question = f.fakes.messages.shown()[0];
        EXPECT_EQ(question.text, (c.named ? "pump.Qel" : "unnamed") + QStringLiteral(" has been modified.\r\n\r\nSave changes?"));
        EXPECT_EQ(question.icon, MessageIcon::Question);
        EXPECT_EQ(question.buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(question.title, "Vantrel");
        // A failed write adds its error message after the question.
        EXPECT_EQ(f.fakes.messages.shown().size(), c.failWrite ? 2u : 1u);
        // Checks that each queued dialog answer was used, which proves the dialog opened in the
        // unnamed case.
        EXPECT_TRUE(f.files.files.allAnswersUsed());
    }
}

}  // namespace
}  // namespace vantrel
