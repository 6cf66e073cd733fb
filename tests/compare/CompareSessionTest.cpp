// The Compare window's logic: the reasons a row cannot be applied, the rows shown, and Apply
// offline (the table as an edit changes it) and online (through the link, then read again).
#include "compare/CompareSession.h"

#include "emulation/Emulator.h"
#include "link/OnlineFixture.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace vantrel::test {
namespace {

using compare::CompareRow;
using compare::CompareSession;

constexpr int kRunningState = 1;

QString writeFile(const QTemporaryDir& dir, const QString& name, const std::vector<ParamRecord>& rows)
{
    const QString path = dir.filePath(name);
    ParameterFileContent content;
    content.Settings = rows;
    content.Notes = QStringLiteral("notes");
    content.Channels = VirtualSettingArray{};
    const auto failure = writeParameterFile(path, content);
    EXPECT_FALSE(failure) << failure->toStdString();
    return path;
}

const CompareRow* rowOf(const std::vector<CompareRow>& rows, int tag)
{
    const auto it = std::find_if(rows.begin(), rows.end(), [tag](const CompareRow& r) { return r.tag == tag; });
    return it == rows.end() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------------------------
// Reasons per row, against the program's table offline.

class CompareRules : public ::testing::Test {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    void SetUp() override
    {
        InMemoryPresets presets(shippedPresets());
        ASSERT_TRUE(model.InitGlobals(presets));
    }
};

TEST_F(CompareRules, EachRowSaysWhyItCannotBeApplied)
{
    struct Case {
        int tag;
        std::int32_t value;
        bool running;
        const char* reason;  // empty: applicable
    };
    const Case cases[] = {
        {100, -10000, false, ""},
        {100, -10000, true, ""},
        {33, 0, false, ""},                               // ICR, drive stopped
        {33, 0, true, "needs the drive stopped"},         // ICR while it runs
        {411, 3, true, "needs the drive stopped"},        // the drive model is ICR too
        {422, 8, false, "read only"},
        {256, 30, false, "the drive clock"},
        {406, 1, false, "a drive command"},
        {420, 1, false, "a drive command"},
        {40, 5000, false, "outside this model's limits (0 to 4095)"},
        {100, 100, false, "outside this model's limits (-200.00 % to 0.00 %)"},
        {1, 240, false, ""},                              // a link to another input's target
        {1, 0, false, ""},                                // the link left unset
        {1, 999, false, "a link target this drive lacks"},
        {1, 422, false, "a link target this drive lacks"},  // read only: no link's choice
        {239, 1, false, "set by the link (1) Digital Input 1 Destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " value " << c.value << (c.running ? " running" : ""));
        state.Params[TagDriveState].Value = c.running ? kRunningState : 0;
        std::vector<ParamRecord> other = shippedPresets();
        other[static_cast<std::size_t>(c.tag)].Value = c.value;
        compare::SourceTable source(other);
        std::vector<CompareRow> rows = compare::compareTables(model, source.model(), compare::CompareRows::Differing);
        if (c.running)
            rows.erase(std::remove_if(rows.begin(), rows.end(), [](const CompareRow& r) { return r.tag == TagDriveState; }),
                       rows.end());
        ASSERT_EQ(rows.size(), 1u);
        compare::judgeRows(rows, model);
        EXPECT_EQ(rows[0].reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(rows[0].applicable, QString::fromUtf8(c.reason).isEmpty());
    }
}

TEST_F(CompareRules, TagsOneSideLacksAndAnotherModelAreNamed)
{
    QTemporaryDir dir;
    std::vector<ParamRecord> shorter = shippedPresets();
    shorter.resize(430);
    shorter[TagDriveModel].Value = 3;
    shorter[100].Value = -10000;
    const QString path = writeFile(dir, QStringLiteral("line4.prm"), shorter);

    CompareSession session(model, nullptr, {});
    ASSERT_TRUE(session.useFile(1, path));
    session.refresh();
    const auto& rows = session.rows();
    EXPECT_EQ(compare::differCountText(rows), QStringLiteral("6 differ of 434"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].tag, TagDriveModel);
    EXPECT_EQ(rowOf(rows, 431)->reason, QStringLiteral("no value to apply"));
    EXPECT_TRUE(rowOf(rows, 100)->applicable);
    EXPECT_EQ(session.notes(),
              (QStringList{QStringLiteral("The drive models differ: Program has %1, line4.prm has %2.")
                               .arg(rowOf(rows, TagDriveModel)->textA, rowOf(rows, TagDriveModel)->textB),
                           QStringLiteral("4 tags are only in Program (the tags of another drive).")}));

    // The program with fewer tags (a drive reporting a lower highest tag): the file's extra tags
    // are ones this drive lacks.
    state.ParamsUB = 420;
    session.refresh();
    EXPECT_EQ(rowOf(session.rows(), 425)->reason, QStringLiteral("this drive lacks the tag"));

    // Sources that are not the program apply nothing and give no reasons.
    session.usePresets(0);
    session.refresh();
    EXPECT_FALSE(session.canApply());
    EXPECT_TRUE(std::none_of(session.rows().begin(), session.rows().end(),
                             [](const CompareRow& r) { return r.applicable || !r.reason.isEmpty(); }));
}

TEST_F(CompareRules, FilterSortAndCount)
{
    std::vector<ParamRecord> other = shippedPresets();
    other[100].Value = -10000;
    other[99].Value = 9000;
    other[40].Value = 5000;
    other[428].Value = 125;
    compare::SourceTable source(other);
    std::vector<CompareRow> rows = compare::compareTables(model, source.model(), compare::CompareRows::All);
    compare::judgeRows(rows, model);

    auto tagsOf = [&](const compare::CompareViewOptions& o) {
        std::vector<int> tags;
        for (const int i : compare::shownRows(rows, o))
            tags.push_back(rows[static_cast<std::size_t>(i)].tag);
        return tags;
    };
    compare::CompareViewOptions o;
    EXPECT_EQ(tagsOf(o), (std::vector<int>{40, 99, 100, 428}));
    o.filter = QStringLiteral("4");  // a tag number's beginning
    EXPECT_EQ(tagsOf(o), (std::vector<int>{40, 428}));
    o.filter = QStringLiteral("current lim");  // part of a name, any case
    EXPECT_EQ(tagsOf(o), (std::vector<int>{99, 100}));
    o.filter.clear();
    o.sortColumn = compare::CompareColumn::Second;
    EXPECT_EQ(tagsOf(o), (std::vector<int>{100, 428, 40, 99}));
    o.descending = true;
    o.sortColumn = compare::CompareColumn::Reason;
    EXPECT_EQ(tagsOf(o).front(), 40);
    o = {};
    o.allRows = true;
    EXPECT_EQ(compare::shownRows(rows, o).size(), 434u);
    EXPECT_EQ(compare::differCountText(rows), QStringLiteral("4 differ of 434"));

    const QString csv = compare::compareCsv(rows, compare::shownRows(rows, {}),
                                            {QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Program"),
                                             QStringLiteral("a,b.prm"), QStringLiteral("Reason")});
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("Tag,Name,Program,\"a,b.prm\",Reason"));
    EXPECT_EQ(lines[1], QStringLiteral("40,Analog Input 3 0% Calibration,0,5000,outside this model's limits (0 to 4095)"));
    EXPECT_EQ(lines.size(), 6);  // four rows and the empty text after the last line break

    // Every row shown: the last column says which differ.
    const QString all = compare::compareCsv(rows, compare::shownRows(rows, o),
                                            {QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Program"),
                                             QStringLiteral("b.prm"), QStringLiteral("Reason")},
                                            true);
    const QStringList allLines = all.split(QStringLiteral("\r\n"));
    ASSERT_EQ(allLines.size(), 1 + 434 + 1);
    EXPECT_EQ(allLines[0], QStringLiteral("Tag,Name,Program,b.prm,Reason,Differs"));
    EXPECT_EQ(allLines[1], QStringLiteral("0,Unassigned,0,0,,false"));
    EXPECT_EQ(allLines[41], QStringLiteral("40,Analog Input 3 0% Calibration,0,5000,outside this model's limits (0 to 4095),true"));
    EXPECT_EQ(allLines.filter(QStringLiteral(",true")).size(), 4);
}

// A damaged or foreign file: File > Open's message, and the side keeps what it had.
TEST_F(CompareRules, AnUnreadableFileLeavesTheSideAsItWas)
{
    QTemporaryDir dir;
    std::vector<ParamRecord> other = shippedPresets();
    other[100].Value = -10000;
    const QString good = writeFile(dir, QStringLiteral("good.prm"), other);
    const QString foreign = dir.filePath(QStringLiteral("foreign.prm"));
    QFile text(foreign);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("tag,value\n1,240\n");
    text.close();

    CompareSession session(model, nullptr, [&] { return std::optional<QString>(foreign); });
    ASSERT_TRUE(session.useFile(1, good));
    session.refresh();
    EXPECT_FALSE(session.chooseFile(1));
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    const ParameterFileRead read = readParameterFile(foreign);
    EXPECT_EQ(fakes.messages.shown()[0].text, readFailureText(foreign, read.Error));
    EXPECT_EQ(fakes.messages.shown()[0].title, kAppTitle);
    EXPECT_EQ(session.label(1), QStringLiteral("good.prm"));
    session.refresh();
    EXPECT_TRUE(rowOf(session.rows(), 100)->differs);
}

// Offline, Apply changes the table as the value editor does: the title gets its "*", links
// apply their rules at once, and only checked, applicable rows change.
TEST_F(CompareRules, OfflineApplyChangesTheTableAsAnEdit)
{
    std::vector<ParamRecord> other = shippedPresets();
    other[100].Value = -10000;
    other[428].Value = 125;
    other[40].Value = 5000;   // outside the limits: checked, never written
    other[232].Value = 2;     // not checked
    QTemporaryDir dir;
    CompareSession session(model, nullptr, {});
    ASSERT_TRUE(session.useFile(1, writeFile(dir, QStringLiteral("site.prm"), other)));
    session.refresh();
    fakes.title.titles.clear();

    const auto outcome = session.apply({100, 428, 40});
    EXPECT_EQ(outcome.written, (std::vector<int>{100, 428}));
    EXPECT_EQ(outcome.skipped, (std::vector<int>{40}));
    EXPECT_EQ(state.Params[100].Value, -10000);
    EXPECT_EQ(state.Params[428].Value, 125);
    EXPECT_EQ(state.Params[40].Value, shippedPresets()[40].Value);
    EXPECT_EQ(state.Params[232].Value, shippedPresets()[232].Value);
    EXPECT_TRUE(state.FileChanged);
    EXPECT_TRUE(fakes.title.last().endsWith(QStringLiteral("*]")));
    EXPECT_EQ(compare::differCountText(session.rows()), QStringLiteral("2 differ of 434"));
    EXPECT_FALSE(rowOf(session.rows(), 100)->differs);
}

// The emulated drive runs on the applied values at its next tick: MOP Reset with its value
// taken from a file drives MOP Output, as it would after an edit.
TEST_F(CompareRules, TheEmulationFollowsAnOfflineApply)
{
    std::vector<ParamRecord> other = shippedPresets();
    other[322].Value = 1;     // MOP Reset
    other[323].Value = 2500;  // MOP Reset Value: 25.00 %
    QTemporaryDir dir;
    CompareSession session(model, nullptr, {});
    ASSERT_TRUE(session.useFile(1, writeFile(dir, QStringLiteral("mop.prm"), other)));
    session.refresh();
    Emulator emulator(model);
    emulator.runModels();
    ASSERT_NE(state.Params[324].Value, 2500);

    EXPECT_EQ(session.apply({322, 323}).written, (std::vector<int>{322, 323}));
    emulator.runModels();
    EXPECT_EQ(state.Params[324].Value, 2500);
    // MOP Output is the emulation's, read only: it does not count as applied, only as differing.
    session.refresh();
    EXPECT_EQ(rowOf(session.rows(), 324)->reason, QStringLiteral("read only"));
}

// A link whose target another link already holds asks, as the editor does; No writes nothing.
TEST_F(CompareRules, ALinkConflictAsksAsTheEditorDoes)
{
    std::vector<ParamRecord> other = shippedPresets();
    const std::int32_t heldByInput1 = state.Params[1].Value;
    other[2].Value = heldByInput1;
    QTemporaryDir dir;
    CompareSession session(model, nullptr, {});
    ASSERT_TRUE(session.useFile(1, writeFile(dir, QStringLiteral("links.prm"), other)));
    session.refresh();
    ASSERT_TRUE(rowOf(session.rows(), 2)->applicable);

    fakes.messages.answer(MessageResult::No);
    auto outcome = session.apply({2});
    EXPECT_EQ(outcome.skipped, (std::vector<int>{2}));
    EXPECT_EQ(state.Params[2].Value, shippedPresets()[2].Value);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Overwrite Destination Conflict?"));

    fakes.messages.answer(MessageResult::Yes);
    outcome = session.apply({2});
    EXPECT_EQ(outcome.written, (std::vector<int>{2}));
    EXPECT_EQ(state.Params[2].Value, heldByInput1);
    EXPECT_EQ(state.Params[1].Value, 0);
}

// The drive model goes first, after the user's Yes: its rule sets the motor current and its
// limits, so a motor current checked with it is judged against the new model and kept.
TEST_F(CompareRules, TheDriveModelGoesFirstAfterAYes)
{
    std::vector<ParamRecord> other = shippedPresets();
    other[TagDriveModel].Value = 3;
    other[TagMotorCurrent].Value = 80;
    QTemporaryDir dir;
    CompareSession session(model, nullptr, {});
    ASSERT_TRUE(session.useFile(1, writeFile(dir, QStringLiteral("model3.prm"), other)));
    session.refresh();

    fakes.messages.answer(MessageResult::No);
    auto outcome = session.apply({TagMotorCurrent, TagDriveModel});
    EXPECT_TRUE(outcome.written.empty());
    EXPECT_EQ(state.Params[TagDriveModel].Value, 0);
    EXPECT_EQ(session.applySummary(outcome),
              QStringLiteral("Applied: 0 values.\r\n\r\nNot applied: 2.\r\n(123) %1: %2\r\n(411) Drive Model: the drive "
                             "model was kept")
                  .arg(state.Params[TagMotorCurrent].Name, outcome.reasons[TagMotorCurrent]));
    EXPECT_TRUE(outcome.reasons[TagMotorCurrent].startsWith(QStringLiteral("outside this model's limits")));

    fakes.messages.answer(MessageResult::Yes);
    outcome = session.apply({TagMotorCurrent, TagDriveModel});
    EXPECT_EQ(outcome.written, (std::vector<int>{TagDriveModel, TagMotorCurrent}));
    EXPECT_EQ(state.Params[TagDriveModel].Value, 3);
    EXPECT_EQ(state.Params[TagMotorCurrent].Value, 80);
    EXPECT_EQ(session.applySummary(outcome), QStringLiteral("Applied: 2 values."));
    ASSERT_EQ(fakes.messages.shown().size(), 2u);
    EXPECT_EQ(fakes.messages.shown()[1].title, QStringLiteral("Change Drive Model?"));
}

// Offline the rows follow the table as soon as they are asked to.
TEST_F(CompareRules, OfflineTheRowsFollowTheTable)
{
    std::vector<ParamRecord> other = shippedPresets();
    other[100].Value = -10000;
    QTemporaryDir dir;
    CompareSession session(model, nullptr, {});
    ASSERT_TRUE(session.useFile(1, writeFile(dir, QStringLiteral("site.prm"), other)));
    session.refresh();
    EXPECT_EQ(session.followProgram(), CompareSession::ProgramChange::None);
    state.Params[100].Value = -10000;
    EXPECT_EQ(session.followProgram(), CompareSession::ProgramChange::Followed);
    EXPECT_FALSE(rowOf(session.rows(), 100)->differs);
    EXPECT_FALSE(session.outOfDate());
    // Sources that are not the program do not follow it.
    session.usePresets(0);
    session.refresh();
    state.Params[100].Value = -5000;
    EXPECT_EQ(session.followProgram(), CompareSession::ProgramChange::None);
}

// ---------------------------------------------------------------------------------------------
// Online: the drive on the manual clock.

class CompareOnline : public OnlineFixture {
protected:
    QTemporaryDir dir;
    std::vector<ParamRecord> other = shippedPresets();

    void SetUp() override
    {
        OnlineFixture::SetUp();
        other[100].Value = -10000;  // applicable
        other[428].Value = 125;     // applicable
        other[33].Value = 0;        // ICR: needs the drive stopped while it runs
        other[232].Value = 2;       // left unchecked
        drive->model().setValue(TagDriveState, kRunningState);
        goOnline();
    }
    std::unique_ptr<CompareSession> session()
    {
        auto s = std::make_unique<CompareSession>(model, online.get(), [] { return std::nullopt; });
        EXPECT_TRUE(s->useFile(1, writeFile(dir, QStringLiteral("site.prm"), other)));
        return s;
    }
};

TEST_F(CompareOnline, TheCompareReadsTheDriveFirst)
{
    drive->model().setValue(100, -12345);
    auto s = session();
    EXPECT_TRUE(s->refresh());
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].mode, TransferMode::ReadAll);
    EXPECT_EQ(rowOf(s->rows(), 100)->rawA, -12345);
    EXPECT_EQ(rowOf(s->rows(), 33)->reason, QStringLiteral("needs the drive stopped"));
    EXPECT_TRUE(rowOf(s->rows(), 428)->applicable);
}

TEST_F(CompareOnline, TheProgramColumnShowsWhatTheDriveSentAndNamesTheRuleThatWouldChangeIt)
{
    // A bipolar input whose 100% calibration lies above the bipolar range; the file is a backup
    // of the drive, and a second value the rules leave alone differs as before.
    drive->model().setValue(28, 1);
    drive->model().setValue(43, 4095);
    other[28].Value = 1;
    other[43].Value = 4095;
    auto s = session();
    EXPECT_TRUE(s->refresh());
    EXPECT_EQ(rec(43).Value, 2047);  // the program's table keeps its rules
    const CompareRow* row = rowOf(s->rows(), 43);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rawA, 4095);
    EXPECT_EQ(row->textA, QStringLiteral("4095"));
    EXPECT_FALSE(row->differs);
    EXPECT_EQ(row->reason,
              QStringLiteral("the drive holds 4095, the link rule of (28) Analog Input 1 Polarity (Bipolar) gives 2047"));
    EXPECT_TRUE(rowOf(s->rows(), 100)->applicable);
    EXPECT_TRUE(rowOf(s->rows(), 100)->reason.isEmpty());

    // A file holding what the rules give differs from the drive there.
    other[43].Value = 2047;
    ASSERT_TRUE(s->useFile(1, writeFile(dir, QStringLiteral("ruled.prm"), other)));
    s->refresh();
    row = rowOf(s->rows(), 43);
    EXPECT_TRUE(row->differs);
    EXPECT_EQ(row->rawA, 4095);
    EXPECT_EQ(row->rawB, 2047);
    EXPECT_TRUE(row->reason.endsWith(QStringLiteral("gives 2047"))) << row->reason.toStdString();
}

TEST_F(CompareOnline, ALinkFallingDuringTheReadKeepsWhatTheProgramHolds)
{
    auto s = session();
    fakes.messages.clear();
    drive->model().faults().silent = true;
    EXPECT_FALSE(s->refresh());
    EXPECT_FALSE(online->isOnline());
    const auto texts = messageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), QStringLiteral("The link to the drive was lost while reading it. The Program column shows "
                                           "the values the program holds."));
    // Compared with what the program holds, offline now: the file's values can still be applied.
    EXPECT_TRUE(rowOf(s->rows(), 100)->differs);
    EXPECT_TRUE(s->canApply());
}

TEST_F(CompareOnline, ApplySendsOnlyTheCheckedApplicableRowsThenReadsAgain)
{
    auto s = session();
    s->refresh();
    drive->model().faults();
    const std::size_t before = drive->model().writes().size();
    const auto outcome = s->apply({100, 428, 33});

    std::vector<std::pair<int, std::int32_t>> writes;
    for (std::size_t i = before; i < drive->model().writes().size(); ++i)
        writes.emplace_back(drive->model().writes()[i].tag, drive->model().writes()[i].value);
    EXPECT_EQ(writes, (std::vector<std::pair<int, std::int32_t>>{{100, -10000}, {428, 125}}));
    EXPECT_EQ(outcome.written, (std::vector<int>{100, 428}));
    EXPECT_EQ(outcome.skipped, (std::vector<int>{33}));
    EXPECT_FALSE(outcome.linkLost);
    // The write pass, then the read of every tag.
    ASSERT_EQ(progress.shown.size(), 3u);
    EXPECT_EQ(progress.shown[1].mode, TransferMode::WriteAll);
    EXPECT_EQ(progress.shown[2].mode, TransferMode::ReadAll);
    EXPECT_FALSE(rowOf(s->rows(), 100)->differs);
    EXPECT_EQ(rowOf(s->rows(), 33)->reason, QStringLiteral("needs the drive stopped"));
    EXPECT_TRUE(rowOf(s->rows(), 232)->differs);
    // 232 unchecked, 33 refused by its reason, and the drive state (running here, stopped in the file).
    EXPECT_EQ(compare::differCountText(s->rows()), QStringLiteral("3 differ of 434"));
}

// A plan (a take-back of the change journal) compared with the drive: only its tags differ; its
// own reasons and the drive's rules both hold; Apply writes as an action of the plan's source.
TEST_F(CompareOnline, APlanIsComparedWithTheDriveAndAppliedUnderItsOwnSourceAndReasons)
{
    CompareSession s(model, online.get(), [] { return std::nullopt; });
    std::uint64_t started = 0;
    compare::ComparePlan plan;
    plan.label = QStringLiteral("Take Back");
    plan.targets = {{100, -10000}, {428, 125}, {33, 0}, {101, 7}};
    plan.blocked = {{101, QStringLiteral("changed again later by Value Editor")},
                    {102, QStringLiteral("the value before entry 9 is unknown")}};
    plan.source = QStringLiteral("Change Journal: Take Back");
    plan.started = [&](std::uint64_t action) { started = action; };
    s.usePlan(1, plan);
    s.refresh();
    EXPECT_EQ(s.label(1), QStringLiteral("Take Back"));
    std::vector<int> differing;
    for (const CompareRow& row : s.rows()) {
        if (row.differs)
            differing.push_back(row.tag);
    }
    EXPECT_EQ(differing, (std::vector<int>{33, 100, 101, 102, 428}));
    EXPECT_TRUE(rowOf(s.rows(), 100)->applicable);
    EXPECT_EQ(rowOf(s.rows(), 33)->reason, QStringLiteral("needs the drive stopped"));
    EXPECT_EQ(rowOf(s.rows(), 101)->reason, QStringLiteral("changed again later by Value Editor"));
    EXPECT_FALSE(rowOf(s.rows(), 101)->applicable);
    EXPECT_EQ(rowOf(s.rows(), 102)->textB, QStringLiteral("unknown"));

    const std::size_t before = drive->model().writes().size();
    const auto outcome = s.apply({100, 428, 33, 101});
    std::vector<std::pair<int, std::int32_t>> writes;
    for (std::size_t i = before; i < drive->model().writes().size(); ++i)
        writes.emplace_back(drive->model().writes()[i].tag, drive->model().writes()[i].value);
    EXPECT_EQ(writes, (std::vector<std::pair<int, std::int32_t>>{{100, -10000}, {428, 125}}));
    EXPECT_EQ(outcome.reasons.at(101), QStringLiteral("changed again later by Value Editor"));
    EXPECT_NE(started, 0u);
    EXPECT_EQ(state.Origins.of(100).source, QStringLiteral("Change Journal: Take Back"));
    EXPECT_EQ(state.Origins.of(428).action, started);
    EXPECT_FALSE(rowOf(s.rows(), 100)->differs) << "the drive holds the plan's value";
}

// Cancel in the write's progress window drops what was not sent yet; the tags are still read
// again, so the rows show what the drive holds.
TEST_F(CompareOnline, CancelStopsTheWritesNotSentYet)
{
    auto s = session();
    s->refresh();
    const std::size_t before = drive->model().writes().size();
    // Cancel pressed the moment the drive has taken the first write, before the second goes out.
    TransferMonitor* writing = nullptr;
    bool pressed = false;
    progress.onOpen = [&](TransferMonitor& m) { writing = m.mode() == TransferMode::WriteAll ? &m : nullptr; };
    progress.cancelWhen = [&](const TransferMonitor& m) { return pressed && m.mode() == TransferMode::WriteAll; };
    OnlineHooks hooks = online->hooks();
    hooks.writeSettled = [&, earlier = hooks.writeSettled](int tag, bool accepted) {
        if (earlier)
            earlier(tag, accepted);
        if (writing && !pressed) {
            pressed = true;
            writing->cancel();
        }
    };
    online->setHooks(hooks);
    const auto outcome = s->apply({100, 428});
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(drive->model().writes().size() - before, outcome.written.size());
    EXPECT_EQ(outcome.written, std::vector<int>{100});
    EXPECT_EQ(progress.shown.back().mode, TransferMode::ReadAll);
    EXPECT_TRUE(rowOf(s->rows(), 428)->differs);
    EXPECT_TRUE(rowOf(s->rows(), 428)->applicable);
}

TEST_F(CompareOnline, ARefusedWriteStaysListedWithTheDrivesMessage)
{
    drive->model().faults().refusedTags = {428};
    auto s = session();
    s->refresh();
    const auto outcome = s->apply({100, 428});
    EXPECT_EQ(outcome.written, (std::vector<int>{100}));
    EXPECT_EQ(outcome.refused, (std::vector<int>{428}));
    const CompareRow* row = rowOf(s->rows(), 428);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->differs);
    EXPECT_EQ(row->reason, QStringLiteral("Could not write value of 125 to (428) Timer Value"));
    EXPECT_EQ(s->applySummary(outcome), QStringLiteral("Applied: 1 value.\r\n\r\nNot applied: 1.\r\n(428) Timer Value: "
                                                       "Could not write value of 125 to (428) Timer Value"));
}

// Online, an edit makes the rows out of date until the next read; the scan's updates of what
// only the drive sets do not.
TEST_F(CompareOnline, AnEditOnlineMakesTheRowsOutOfDateUntilRefresh)
{
    auto s = session();
    s->refresh();
    mut(TagDriveState).Value = 0;  // read only: the drive's own
    EXPECT_EQ(s->followProgram(), CompareSession::ProgramChange::None);
    model.SetParameterValue(232, 2, true, false);
    EXPECT_EQ(s->followProgram(), CompareSession::ProgramChange::OutOfDate);
    EXPECT_TRUE(s->outOfDate());
    EXPECT_EQ(s->followProgram(), CompareSession::ProgramChange::None);  // said once
    EXPECT_TRUE(s->outOfDate());
    s->refresh();
    EXPECT_FALSE(s->outOfDate());
}

TEST_F(CompareOnline, ALinkFallingDuringApplySaysWhatWasWritten)
{
    auto s = session();
    s->refresh();
    fakes.messages.clear();
    // The drive goes quiet once the first value has been taken.
    auto toDrive = port.onWritten;
    port.onWritten = [this, toDrive](const QByteArray& bytes) {
        if (driveWasWritten(100))
            drive->model().faults().silent = true;
        toDrive(bytes);
    };
    const auto outcome = s->apply({100, 428});
    EXPECT_TRUE(outcome.linkLost);
    EXPECT_EQ(outcome.written, (std::vector<int>{100}));
    EXPECT_FALSE(online->isOnline());
    const auto texts = messageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), QStringLiteral("The link to the drive was lost during Apply. Written: (100) Negative "
                                           "Current Limit."));
    EXPECT_FALSE(s->rows().empty());
}

}  // namespace
}  // namespace vantrel::test
