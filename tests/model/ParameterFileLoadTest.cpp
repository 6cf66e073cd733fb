// Loading parameter files and Presets.fil: the path routines, the read checks, and how a
// checked file is applied offline and online.
#include "FileFixture.h"

#include "support/presets_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using jet::ColumnType;
using test::changedSettings;
using test::expectSameState;
using test::FileFixture;
using test::FixtureFile;

TEST(PathRoutines, SplitAtTheLastSlash)
{
    struct Case {
        QString path, fileName, directory;
    };
    // Only '/' separates, and the directory keeps its trailing slash. So "pump.Qel" has an empty
    // directory, and "a\\b.Qel" stays one file name because a backslash is not a separator.
    const Case cases[] = {
        {"/home/ann/pump.Qel", "pump.Qel", "/home/ann/"},
        {"sets/pump.Qel", "pump.Qel", "sets/"},
        {"pump.Qel", "pump.Qel", ""},
        {"/home/ann/", "", "/home/ann/"},
        {"/", "", "/"},
        {"/home/ann/a\\b.Qel", "a\\b.Qel", "/home/ann/"},
        {"unnamed", "unnamed", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileNameFromPath(c.path), c.fileName) << c.path.toStdString();
        EXPECT_EQ(GetDirectoryFromPath(c.path), c.directory) << c.path.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------
// Read failures: each names its reason and leaves the whole model as it was.

struct BadFile {
    const char* what;
    // Turns a good fixture file into the bad one, in place.
    std::function<void(FixtureFile&)> change;
    // The text that the message must show between "': " and its final period.
    QString reason;
};

std::vector<BadFile> badFiles()
{
    using S = std::string_view;
    // The table names are kept as string_views and captured by value, so each lambda can still use
    // them after badFiles returns.
    const S settings = SettingsTableName, properties = PropertiesTableName;
    return {
        {"no Settings", [=](FixtureFile& f) { f.dropTable(settings); }, "table 'Settings' not found"},
        {"no Properties", [=](FixtureFile& f) { f.dropTable(properties); }, "table 'Properties' not found"},
        {"no Max", [=](FixtureFile& f) { f.dropColumn(settings, "Max"); }, "column 'Max' not found in table 'Settings'"},
        {"no Notes", [=](FixtureFile& f) { f.table(properties)->columns[0].name = "Remarks"; },
         "column 'Notes' not found in table 'Properties'"},
        {"Max as text", [=](FixtureFile& f) { f.retype(settings, "Max", ColumnType::Text, 20); },
         "column 'Max' of table 'Settings' is not a number column"},
        {"Name as number", [=](FixtureFile& f) { f.retype(settings, "Name", ColumnType::Long); },
         "column 'Name' of table 'Settings' is not a text column"},
        {"Notes as number", [=](FixtureFile& f) { f.retype(properties, "Notes", ColumnType::Long); },
         "column 'Notes' of table 'Properties' is not a text column"},
        {"empty Settings", [=](FixtureFile& f) { f.keepRows(settings, 0); }, "table 'Settings' has no rows"},
        {"empty Properties", [=](FixtureFile& f) { f.keepRows(properties, 0); }, "table 'Properties' has no rows"},
        {"null Name", [=](FixtureFile& f) { f.setCell(settings, 12, "Name", jet::Value::null()); },
         "null value in column 'Name', row 12 of table 'Settings'"},
        {"null Min in the first row", [=](FixtureFile& f) { f.setCell(settings, 0, "Min", jet::Value::null()); },
         "null value in column 'Min', row 0 of table 'Settings'"},
        {"null Value in the last row", [=](FixtureFile& f) { f.setCell(settings, 433, "Value", jet::Value::null()); },
         "null value in column 'Value', row 433 of table 'Settings'"},
        {"Name wider than the format's, with a name that no save could write back",
         [=](FixtureFile& f) {
             // Widening Name to 255 lets the file store a 100-character name. The read must still
             // refuse it, because a longer name would not fit the name column when the file is
             // saved again.
             f.retype(settings, "Name", ColumnType::Text, 255);
             f.setCell(settings, 5, "Name", jet::Value(std::string(100, 'n')));
         },
         "text of 100 characters in column 'Name', row 5 of table 'Settings'; a parameter name holds at most 40"},
    };
}

TEST(LoadSettingsFromFile, EveryReadFailureShowsItsReasonAndChangesNothing)
{
    // Every bad file is tried both offline and online, each time on a fresh fixture, so no case
    // sees another case's messages or state.
    for (const bool online : {false, true}) {
        for (const BadFile& bad : badFiles()) {
            SCOPED_TRACE(std::string(bad.what) + (online ? ", online" : ", offline"));
            FileFixture f;
            f.start(test::driveLikeTable());
            f.fakes.online.online = online;
            f.model.SetParameterValue(100, 123, true, true);  // a changed, named file
            f.state.FileName = f.path("old.Qel");
            f.state.Notes = "old notes";
            f.state.VirtualSettings = test::sampleChannels();
            // Sets the title for this changed, named state, so titleBefore holds what a failed
            // load must leave on screen.
            f.model.UpdateTitle();
            // A good base file of 500 rows, longer than the 434-row table, before the case breaks
            // it. A read that got past the checks would therefore also change the presets.
            FixtureFile file = FixtureFile::of(changedSettings(test::driveLikeTable(), 500));
            bad.change(file);
            const QString path = f.path("bad.Qel");
            file.write(path);
            // A full copy of the state, compared field by field by expectSameState after the
            // failed load.
            const ModelState before = f.state;
            const QString titleBefore = f.fakes.title.last();

            EXPECT_FALSE(f.commands.LoadSettingsFromFile(path));

            ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
            const auto& m = f.fakes.messages.shown()[0];
            // The message shows the path as it was given, followed by the reason and a final
            // period.
            EXPECT_EQ(m.text, "Could not read '" + path + "': " + bad.reason + ".");
            EXPECT_EQ(m.title, "Vantrel");
            EXPECT_EQ(m.icon, MessageIcon::None);
            EXPECT_EQ(m.buttons, MessageButtons::Ok);
            expectSameState(before, f.state);
            EXPECT_EQ(f.fakes.title.last(), titleBefore);
        }
    }
}

// Names up to NameColumnSize characters fit, so a wider Name column loads. The file saved
// afterwards must still hold the longest name when it is read back.
TEST(LoadSettingsFromFile, WiderNameColumnLoadsWhenEveryNameFitsAndSavesAgain)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    f.files.files.choose(f.path("again.Qel"));
    auto rows = changedSettings(test::driveLikeTable(), 434);
    rows[5].Name = QString(NameColumnSize, QLatin1Char('n'));
    const QString path = f.path("wide.Qel");
    FixtureFile::of(rows).retype(SettingsTableName, "Name", ColumnType::Text, 255).write(path);

    ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));
    EXPECT_EQ(f.at(5).Name, rows[5].Name);
    // Two saves in a row must both pass without a message.
    f.commands.mnuFileSave_Click(0);
    f.commands.mnuFileSave_Click(1);

    EXPECT_TRUE(f.fakes.messages.shown().empty());
    const ParameterFileRead again = readParameterFile(f.path("again.Qel"));
    ASSERT_TRUE(again.ok()) << again.Error.toStdString();
    EXPECT_EQ(again.Content->Settings.at(5).Name, rows[5].Name);
}

// A missing file and a text file are both refused by the database layer. Each is reported with its
// own reason, and neither load changes the state.
TEST(LoadSettingsFromFile, FilesTheDatabaseLayerRefuses)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    QFile text(f.path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const ModelState before = f.state;

    EXPECT_FALSE(f.commands.LoadSettingsFromFile(f.path("missing.Qel")));
    EXPECT_FALSE(f.commands.LoadSettingsFromFile(f.path("notes.txt")));

    ASSERT_EQ(f.fakes.messages.shown().size(), 2u);
    EXPECT_EQ(f.fakes.messages.shown()[0].text, "Could not read '" + f.path("missing.Qel") + "': the file does not exist.");
    EXPECT_EQ(f.fakes.messages.shown()[1].text, "Could not read '" + f.path("notes.txt") + "': not a Jet 3 database.");
    expectSameState(before, f.state);
}

// One row more than MaxSettingsRows is refused with the row limit in the message, and the state is
// left unchanged.
TEST(LoadSettingsFromFile, MoreRowsThanTagsCanNumberIsARefusal)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    std::vector<ParamRecord> rows(MaxSettingsRows + 1);
    const QString path = f.path("huge.Qel");
    // Without the tag column, which readers ignore and which could not number these rows.
    FixtureFile::of(rows).dropColumn(SettingsTableName, "Tag").write(path);
    const ModelState before = f.state;

    EXPECT_FALSE(f.commands.LoadSettingsFromFile(path));

    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    EXPECT_EQ(f.fakes.messages.shown()[0].text,
              "Could not read '" + path + "': table 'Settings' has more than 32768 rows.");
    expectSameState(before, f.state);
}

// ---------------------------------------------------------------------------------------------
// Applying a file

// The state a successful load leaves apart from the rows: the file named, unchanged.
void expectLoadedAs(ModelState& expected, const QString& path)
{
    expected.FileName = path;
    // The state that a successful load leaves apart from the rows.
    expected.FileChanged = false;
}

// A 100-row file replaces only tags 0 to 99. Every tag from 100 on stays as it was, including tag
// 200 with its pending write.
TEST(LoadSettingsFromFile, ShorterFileChangesOnlyTheTagsItCovers)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    f.model.SetParameterValue(200, 5, true, false);  // dirty, with a queued write the load keeps
    const auto rows = changedSettings(f.state.Params, 100);
    const QString path = f.path("short.Qel");
    FixtureFile::of(rows, QStringLiteral("short notes"), test::sampleChannels()).write(path);
    ModelState expected = f.state;
    // For each tag the file covers, Min, Max, Attributes, Preset, Value and Name come from the
    // file. Every other field of those records keeps its value from before the load.
    for (std::size_t tag = 0; tag < rows.size(); ++tag) {
        ParamRecord& e = expected.Params[tag];
        const ParamRecord& r = rows[tag];
        e.Min = r.Min, e.Max = r.Max, e.Attributes = r.Attributes, e.Preset = r.Preset, e.Value = r.Value;
        e.Name = r.Name;
    }
    expected.Notes = "short notes";
    expected.VirtualSettings = test::sampleChannels();
    expectLoadedAs(expected, path);

    EXPECT_TRUE(f.commands.LoadSettingsFromFile(path));

    expectSameState(expected, f.state);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
    // The title shows only the file name, not its directory.
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [short.Qel]");
}

// A 440-row file is longer than the 434 presets, so tags 434 to 439 become new presets made from
// the file's own rows.
TEST(LoadSettingsFromFile, LongerFileExtendsThePresetsWithItsOwnPresets)
{
    struct Case {
        bool online;
        std::int16_t driveHighestTag;
        std::int16_t paramsUB;
    };
    // Offline, the bound becomes the new PresetsUB, 439. Online with a drive whose highest tag is
    // 300, the bound stays at 300. Online with a highest tag of 600, the bound is capped at 439 by
    // the table.
    for (const Case c : {Case{false, 0, 439}, Case{true, 300, 300}, Case{true, 600, 439}}) {
        SCOPED_TRACE(::testing::Message() << "online " << c.online << ", drive's highest tag " << c.driveHighestTag);
        FileFixture f;
        f.start(test::driveLikeTable());
        f.fakes.online.online = c.online;
        f.files.link.highestTag = c.driveHighestTag;
        // Sets the starting bound the way a connect would: the drive's highest tag capped at 433,
        // or 433 when offline.
        f.state.ParamsUB = c.online ? std::min<std::int16_t>(c.driveHighestTag, 433) : 433;
        const auto rows = changedSettings(f.state.Params, 440);
        const QString path = f.path("long.Qel");
        FixtureFile::of(rows).write(path);

        ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));

        EXPECT_EQ(f.state.Params.size(), 440u);
        EXPECT_EQ(f.state.Presets.size(), 440u);
        EXPECT_EQ(f.state.PresetsUB, 439);
        EXPECT_EQ(f.state.ParamsUB, c.paramsUB);
        // The new tags take their values from the file's Value column, while their presets take
        // the file's Preset.
        for (int tag = 434; tag < 440; ++tag) {
            const ParamRecord& p = f.state.Presets[static_cast<std::size_t>(tag)];
            const ParamRecord& r = rows[static_cast<std::size_t>(tag)];
            EXPECT_EQ(p.Min, r.Min);
            EXPECT_EQ(p.Max, r.Max);
            EXPECT_EQ(p.Attributes, r.Attributes);
            EXPECT_EQ(p.Preset, r.Preset);
            EXPECT_EQ(p.Value, r.Preset) << "the loaded preset, not the loaded value";
            EXPECT_EQ(p.Name, r.Name);
            EXPECT_EQ(f.state.Params[static_cast<std::size_t>(tag)].Value, r.Value);
        }
        // The old presets stay those of Presets.fil.
        EXPECT_EQ(f.state.Presets[100].Name, "Speed Limit");

        // Offline, File New resets the values to the presets, so tag 435 then holds the preset
        // that the file supplied.
        if (!c.online) {
            f.commands.mnuFileNew_Click();
            EXPECT_EQ(f.state.Params[435].Value, rows[435].Preset);
        }
    }
}

// A 434-row file adds no presets, so an online bound of 300 is left as it was, and PresetsUB stays
// 433.
TEST(LoadSettingsFromFile, FileOfExactlyThePresetRowsLeavesTheBoundOnline)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    f.fakes.online.online = true;
    f.state.ParamsUB = 300;  // the drive has fewer tags than Presets.fil
    const QString path = f.path("same.Qel");
    FixtureFile::of(changedSettings(f.state.Params, 434)).write(path);

    ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));
    EXPECT_EQ(f.state.ParamsUB, 300);
    EXPECT_EQ(f.state.PresetsUB, 433);
}

// Offline, a load replaces every record whole. Online, the drive model, the read-only tags and the
// motor current's record are kept, and only the motor current's value comes from the file.
TEST(LoadSettingsFromFile, OnlineTheDriveKeepsItsModelItsReadOnlyTagsAndTheMotorCurrentLimits)
{
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        FileFixture f;
        f.start(test::driveLikeTable());
        f.fakes.online.online = online;
        f.at(TagDriveModel).Value = 5;  // the drive's model
        const auto rows = changedSettings(f.state.Params, 434);
        const QString path = f.path("set.Qel");
        FixtureFile::of(rows).write(path);
        const ModelState before = f.state;

        ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));

        auto expectWhole = [&](int tag, const ParamRecord& want) {
            const ParamRecord& r = f.at(tag);
            EXPECT_EQ(r.Min, want.Min) << tag;
            EXPECT_EQ(r.Max, want.Max) << tag;
            EXPECT_EQ(r.Attributes, want.Attributes) << tag;
            EXPECT_EQ(r.Preset, want.Preset) << tag;
            EXPECT_EQ(r.Value, want.Value) << tag;
            EXPECT_EQ(r.Name, want.Name) << tag;
        };
        expectWhole(100, rows[100]);  // a writable tag loads whole either way
        if (online) {
            // The expected motor current is the old record with only its Value taken from the
            // file.
            ParamRecord motor = before.Params[TagMotorCurrent];
            motor.Value = rows[TagMotorCurrent].Value;
            expectWhole(TagMotorCurrent, motor);
            expectWhole(TagDriveModel, before.Params[TagDriveModel]);
            expectWhole(300, before.Params[300]);  // read-only: name included
            expectWhole(TagDriveState, before.Params[TagDriveState]);
        } else {
            for (int tag : {int(TagMotorCurrent), int(TagDriveModel), 300, int(TagDriveState)})
                expectWhole(tag, rows[static_cast<std::size_t>(tag)]);
        }
    }
}

// A VirtualSettings table that cannot be read clears the channels without any message. The rest of
// the load completes: file name, notes and title come from the file, and the open panel is not
// refreshed.
TEST(LoadSettingsFromFile, ChannelTableThatCannotBeReadOnlyClearsTheChannels)
{
    using S = std::string_view;
    const S vs = VirtualSettingsTableName;
    const std::pair<const char*, std::function<void(FixtureFile&)>> cases[] = {
        {"no table", [=](FixtureFile& f) { f.dropTable(vs); }},
        {"11 rows", [=](FixtureFile& f) { f.keepRows(vs, 11); }},
        {"a null", [=](FixtureFile& f) { f.setCell(vs, 11, "Status", jet::Value::null()); }},
        {"no Status column", [=](FixtureFile& f) { f.dropColumn(vs, "Status"); }},
        {"Destination as text", [=](FixtureFile& f) { f.retype(vs, "Destination", ColumnType::Text, 10); }},
        {"Destination beyond 16 bits", [=](FixtureFile& f) {
             f.retype(vs, "Destination", ColumnType::Long);
             // 40000 fits a Long column but is above 32767, the largest signed 16-bit value.
             f.setCell(vs, 3, "Destination", std::int32_t{40000});
         }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        FileFixture f;
        f.start(test::driveLikeTable());
        f.state.VirtualSettings = test::sampleChannels();
        f.files.windows.panelOpen = true;
        FixtureFile file = FixtureFile::of(changedSettings(f.state.Params, 434), QStringLiteral("n"), test::sampleChannels());
        change(file);
        const QString path = f.path("channels.Qel");
        file.write(path);

        ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));

        EXPECT_TRUE(f.state.VirtualSettings == VirtualSettingArray{});
        EXPECT_TRUE(f.fakes.messages.shown().empty());
        EXPECT_EQ(f.files.windows.panel.refreshes, 0);
        EXPECT_EQ(f.state.FileName, path);
        EXPECT_EQ(f.state.Notes, "n");
        EXPECT_EQ(f.fakes.title.last(), "Vantrel - [channels.Qel]");
    }
}

TEST(LoadSettingsFromFile, NotesNullKeepsTheOldOnesAndABlankLoadsAsABlank)
{
    // A null note keeps the old notes. A single blank and a CRLF break both load exactly as
    // stored.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, "old notes"},
        {QStringLiteral(" "), " "},
        {QStringLiteral("line 1\r\nline 2"), "line 1\r\nline 2"},
    };
    for (const auto& [stored, expected] : cases) {
        FileFixture f;
        f.start(test::driveLikeTable());
        f.state.Notes = "old notes";
        const QString path = f.path("notes.Qel");
        FixtureFile::of(changedSettings(f.state.Params, 434), stored).write(path);
        ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));
        EXPECT_EQ(f.state.Notes, expected);
    }
}

// An open Virtual Operator panel is refreshed with the loaded channels, and only after that is the
// file marked unchanged. A value the refresh changes, here 42 at tag 100, stays in the model
// without marking the file as changed.
TEST(LoadSettingsFromFile, OpenVirtualOperatorIsRefreshedWithTheNewChannelsBeforeTheFileIsMarkedUnchanged)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    f.files.windows.panelOpen = true;
    VirtualSettingArray seen{};
    f.files.windows.panel.onRefresh = [&] {
        seen = f.state.VirtualSettings;
        f.model.SetParameterValue(100, 42, true, false);  // re-applying a signal channel marks the file
        return true;
    };
    const QString path = f.path("panel.Qel");
    FixtureFile::of(changedSettings(f.state.Params, 434), QStringLiteral(" "), test::sampleChannels()).write(path);

    ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));

    EXPECT_EQ(f.files.windows.captions, std::vector<QString>{"Virtual Operator"});
    EXPECT_TRUE(seen == test::sampleChannels());
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [panel.Qel]");
    EXPECT_EQ(f.at(100).Value, 42);
}

// A refresh that returns false clears the channels, and the load still succeeds without a message.
TEST(LoadSettingsFromFile, FailingRefreshClearsTheChannelsAndTheLoadCompletes)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    f.files.windows.panelOpen = true;
    f.files.windows.panel.onRefresh = [] { return false; };
    const QString path = f.path("panel.Qel");
    FixtureFile::of(changedSettings(f.state.Params, 434), QStringLiteral(" "), test::sampleChannels()).write(path);

    ASSERT_TRUE(f.commands.LoadSettingsFromFile(path));

    EXPECT_EQ(f.files.windows.panel.refreshes, 1);
    EXPECT_TRUE(f.state.VirtualSettings == VirtualSettingArray{});
    EXPECT_EQ(f.state.FileName, path);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

// A relative path is stored as the cleaned absolute path it resolves to from the current
// directory.
TEST(LoadSettingsFromFile, RelativePathBecomesAbsolute)
{
    FileFixture f;
    f.start(test::driveLikeTable());
    FixtureFile::of(changedSettings(f.state.Params, 434)).write(f.path("rel.Qel"));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(f.root.path()));

    const bool loaded = f.commands.LoadSettingsFromFile("./rel.Qel");
    // The working directory is restored before any assertion, so a failure cannot leave later
    // tests running in the temporary folder.
    QDir::setCurrent(cwd);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(f.state.FileName, QDir::cleanPath(f.path("rel.Qel")));
}

// ---------------------------------------------------------------------------------------------
// Presets.fil at start-up

TEST(LoadPresets, GoodFileGivesThePresetStateAndTheTitle)
{
    // A note stored in Presets.fil replaces the current notes, and a null note keeps them.
    const std::pair<std::optional<QString>, QString> notes[] = {
        {QStringLiteral("Factory set"), "Factory set"},
        {std::nullopt, "kept"},
    };
    for (const auto& [stored, expected] : notes) {
        FileFixture f;
        const auto& shipped = test::shippedPresets();
        // Presets.fil is written with channels, but the test below expects VirtualSettings to stay
        // empty after start-up.
        FixtureFile::of(shipped, stored, test::sampleChannels()).write(f.programDir() + "/Presets.fil");
        f.state.Notes = "kept";
        f.state.VirtualSettings = test::sampleChannels();
        FilePresetSource source(f.programDir());

        ASSERT_TRUE(f.model.InitGlobals(source));

        // Both bounds are the last tag, one less than the number of rows.
        EXPECT_EQ(f.state.PresetsUB, static_cast<int>(shipped.size()) - 1);
        EXPECT_EQ(f.state.ParamsUB, f.state.PresetsUB);
        ASSERT_EQ(f.state.Presets.size(), shipped.size());
        for (std::size_t tag = 0; tag < shipped.size(); ++tag) {
            EXPECT_EQ(f.state.Presets[tag].Name, shipped[tag].Name);
            EXPECT_EQ(f.state.Presets[tag].Value, shipped[tag].Value);
            EXPECT_EQ(f.state.Presets[tag].Attributes, shipped[tag].Attributes);
        }
        EXPECT_EQ(f.state.Notes, expected);
        EXPECT_TRUE(f.state.VirtualSettings == VirtualSettingArray{}) << "never read from Presets.fil";
        EXPECT_EQ(f.state.FileName, "unnamed");
        EXPECT_EQ(f.fakes.title.last(), "Vantrel - [unnamed]");
        // After start-up, the drive-state tag is flagged with ReadFlag 1.
        EXPECT_EQ(f.at(TagDriveState).ReadFlag, 1);
        EXPECT_TRUE(f.fakes.messages.shown().empty());
    }
}

TEST(LoadPresets, EveryFailureShowsTheMessageAndStopsStartUp)
{
    const std::pair<const char*, std::function<void(FixtureFile&)>> changes[] = {
        {"empty Settings", [](FixtureFile& f) { f.keepRows(SettingsTableName, 0); }},
        {"no Properties", [](FixtureFile& f) { f.dropTable(PropertiesTableName); }},
        {"null Preset", [](FixtureFile& f) { f.setCell(SettingsTableName, 7, "Preset", jet::Value::null()); }},
    };
    const QString reasons[] = {"table 'Settings' has no rows", "table 'Properties' not found",
                               "null value in column 'Preset', row 7 of table 'Settings'"};
    // The loop runs one step past the last change. On that step no Presets.fil is written, which
    // gives the "does not exist" reason.
    for (std::size_t i = 0; i <= std::size(changes); ++i) {
        FileFixture f;
        const QString presets = f.programDir() + "/Presets.fil";
        QString reason = "the file does not exist";
        if (i < std::size(changes)) {
            SCOPED_TRACE(changes[i].first);
            FixtureFile file = FixtureFile::of(test::shippedPresets());
            changes[i].second(file);
            file.write(presets);
            reason = reasons[i];
        }
        FilePresetSource source(f.programDir());

        // A failed start-up reports false, shows exactly one message and builds no parameter
        // table.
        EXPECT_FALSE(f.model.InitGlobals(source));

        ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
        EXPECT_EQ(f.fakes.messages.shown()[0].text, "Could not read '" + presets + "': " + reason + ".");
        EXPECT_EQ(f.fakes.messages.shown()[0].icon, MessageIcon::None);
        EXPECT_EQ(f.fakes.messages.shown()[0].title, "Vantrel");
        EXPECT_TRUE(f.state.Params.empty()) << "no table is built without presets";
    }
}

}  // namespace
}  // namespace vantrel
