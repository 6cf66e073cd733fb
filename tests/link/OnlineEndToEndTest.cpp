// Going online, a read-all, an edit and going offline with the save to EE, over the real serial
// path: the QSerialPort adapter, Qt timers and the program's waiter, against the drive simulator
// on a pseudo-terminal. Then the online File Open that sends a parameter file to the drive.
#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "link/ProgressWindow.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"
#include "model/DriveModelList.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "support/FakeFileSeam.h"
#include "support/DeviceHolder.h"
#include "support/FakeSeam.h"
#include "support/link/TimerProgressWindow.h"
#include "support/presets_fixture.h"
#include "support/link/PtyOnline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>

namespace vantrel::test {
namespace {

constexpr int kDriveHighestTag = 425;  // below the table's last tag, above the drive state

// The shipped table as a drive of model 3 (107 A) holds it, with some values apart from the presets.
std::vector<ParamRecord> driveImage()
{
    std::vector<ParamRecord> image = shippedDriveImage(3);
    image[40].Value = 1234;     // Analog Input 3 0% Calibration
    image[58].Value = 37;       // Analog Input 1 Filtering, 0.37 s
    image[100].Value = -11100;  // Negative Current Limit, -111.00 %
    return image;
}

class OnlineEndToEnd : public ::testing::Test {
protected:
    FakeSeam fakes;
    ModelState state;
    ParameterModel model{state, fakes.seam};
    PtyOnline link{driveImage()};
    PtyDriveSimulator& sim = link.sim;
    std::unique_ptr<OnlineController>& online = link.online;
    TimerProgressWindow progress;

    void SetUp() override
    {
        InMemoryPresets presets(shippedPresets());
        ASSERT_TRUE(model.InitGlobals(presets));
        OnlineHooks hooks;
        hooks.progress = &progress;
        hooks.promptSaveChanges = [] { return false; };
        link.connect(model, fakes, std::move(hooks));
        ASSERT_FALSE(HasFatalFailure());
        sim.withModel([](DriveModel& m) { m.setHighestTag(kDriveHighestTag); });
    }
    void TearDown() override
    {
        if (online && online->isOnline()) {
            state.DriveChanged = false;
            online->GoOffLine(OffLineByUser);
        }
        fakes.seam.online = &fakes.online;
        online.reset();
        sim.stop();
        EXPECT_FALSE(progress.timedOut);
    }

    QByteArray fromProgram() const
    {
        QByteArray bytes;
        for (const SimLogEntry& e : sim.log())
            if (e.kind == SimLogEntry::FromProgram)
                bytes.append(static_cast<char>(e.byte));
        return bytes;
    }
    bool simSaw(SimLogEntry::Kind kind) const
    {
        const auto log = sim.log();
        return std::any_of(log.begin(), log.end(), [kind](const SimLogEntry& e) { return e.kind == kind; });
    }
    bool waitFor(const std::function<bool()>& condition, int limitMs = 10'000)
    {
        return link.waiter.waitUntil(condition, limitMs);
    }
};

TEST_F(OnlineEndToEnd, OnlineReadAllEditAndOfflineWithTheSaveToEe)
{
    // 1. Going online asks for the properties of tag 1 first; ParamsUB follows the answer.
    ASSERT_TRUE(online->GoOnLine());
    EXPECT_TRUE(fromProgram().startsWith(QByteArray::fromHex("0204000105"))) << fromProgram().toHex(' ').toStdString();
    EXPECT_EQ(state.ParamsUB, kDriveHighestTag);

    // 2. A read-all fills the table with the drive's values and gives the poll counts back.
    std::vector<std::uint8_t> countsBefore;
    for (const ParamRecord& r : state.Params)
        countsBefore.push_back(r.ReadFlag);
    ASSERT_TRUE(online->SetAllReadFlags(1));
    online->showProgress(TransferMode::ReadAll);
    ASSERT_EQ(progress.completed, std::vector<bool>{true});
    for (int tag = 0; tag <= state.ParamsUB; ++tag)
        EXPECT_EQ(state.Params[tag].Value, sim.record(tag).Value) << "tag " << tag;
    for (std::size_t tag = 0; tag < state.Params.size(); ++tag)
        EXPECT_EQ(state.Params[tag].ReadFlag, countsBefore[tag]) << "tag " << tag;

    // 3. An edit goes out as the exact write request, is acknowledged and stored by the drive.
    const std::size_t writesBefore = sim.writes().size();
    model.SetParameterValue(58, 250, true, false);
    EXPECT_TRUE(state.DriveChanged);
    ASSERT_TRUE(waitFor([&] { return sim.writes().size() > writesBefore && state.Params[58].WriteFlag == 0; }));
    const DriveWrite write = sim.writes().at(writesBefore);
    EXPECT_EQ(write.tag, 58);
    EXPECT_EQ(write.value, 250);
    EXPECT_TRUE(write.accepted);
    EXPECT_EQ(sim.record(58).Value, 250);
    EXPECT_TRUE(fromProgram().contains(QByteArray::fromHex("0201003A00FAC1")));

    // 4. The toggle goes offline; Yes saves to EE: the 406 write, reads of 406 until the drive
    // has reset it, then the port closes.
    const qsizetype sentBefore = fromProgram().size();
    fakes.messages.answer(MessageResult::Yes);
    online->ToggleComStatus();
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text,
              QStringLiteral("Save Changes in Drive?\r\n\r\nParameter changes not saved will be lost on next power "
                             "loss or processor reset."));
    const QByteArray sent = fromProgram().mid(sentBefore);
    const qsizetype saveAt = sent.indexOf(QByteArray::fromHex("02010196000197"));
    ASSERT_GE(saveAt, 0) << sent.toHex(' ').toStdString();
    EXPECT_GE(sent.indexOf(QByteArray::fromHex("0200019697"), saveAt), saveAt);
    EXPECT_EQ(sim.record(TagSaveParameters).Value, 0);
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_FALSE(online->isOnline());
    EXPECT_EQ(state.ParamsUB, state.PresetsUB);
    EXPECT_TRUE(waitFor([&] { return simSaw(SimLogEntry::Closed); }));
}

TEST_F(OnlineEndToEnd, ADriveSilentBehindAProgramThatHoldsThePortWithoutALockNamesThatProgram)
{
    sim.withModel([](DriveModel& m) { m.faults().silent = true; });
    const QString notResponding = QStringLiteral("Drive not Responding! Check connections and power. Switching OffLine.");
    {
        DeviceHolder cat(sim.devicePath());
        ASSERT_TRUE(cat.waitUntilHolding());
        EXPECT_FALSE(online->GoOnLine());
        const std::vector<RecordedMessage>& shown = fakes.messages.shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, notResponding);
        EXPECT_EQ(shown[1].title, QStringLiteral("Communications Error"));
        EXPECT_EQ(shown[1].text, QStringLiteral("The port is also open in another program: cat (process %1). A program "
                                                "that reads the port takes the drive's replies: close it, then go "
                                                "online again.")
                                     .arg(cat.pid()));
    }
    // The program gone, the drive alone is named.
    fakes.messages.clear();
    EXPECT_FALSE(online->GoOnLine());
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text, notResponding);
}

TEST_F(OnlineEndToEnd, OnlineFileOpenSendsTheFileUnderTheOnlineLoadRules)
{
    // A parameter file saved offline, apart from the drive in a writable tag, the model, a
    // read-only tag, tag 123's limits and a command tag.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/line3.Qel");
    FakeFileSeam fileSeam(state);
    fileSeam.seam.link = online.get();
    ParameterFiles files(model, fileSeam.seam, dir.path());
    state.Params[100].Value = -9000;
    state.Params[TagDriveModel].Value = 5;
    state.Params[409].Value = 999;  // read-only firmware version
    state.Params[TagMotorCurrent].Max = 90;
    state.Params[TagMotorCurrent].Value = 80;
    state.Params[TagLoadParameters].Value = 1;
    fileSeam.files.choose(path);
    files.mnuFileSave_Click(1);
    ASSERT_FALSE(state.FileChanged);
    model.ResetToPresets();

    // Online as the start-up leaves it: every parameter read from the drive.
    ASSERT_TRUE(online->GoOnLine());
    ASSERT_TRUE(online->SetAllReadFlags(1));
    online->showProgress(TransferMode::ReadAll);
    ASSERT_EQ(state.Params[TagDriveModel].Value, 3);

    // The drive runs: only the stop-mode message.
    sim.withModel([](DriveModel& m) { m.setValue(TagDriveState, 1); });
    ASSERT_TRUE(waitFor([&] { return state.Params[TagDriveState].Value == 1; }));
    state.DriveChanged = false;
    const std::size_t writesBefore = sim.writes().size();
    files.LoadAndAssignSettingsFromFile(path);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text, QStringLiteral("Drive must be in Stop mode to perform this command."));
    fakes.messages.clear();
    EXPECT_EQ(state.Params[100].Value, -11100);  // as read from the drive
    EXPECT_EQ(sim.writes().size(), writesBefore);

    // Stopped: the write-all sends the file; 411 and read-only tags untouched, 123 only its value.
    sim.withModel([](DriveModel& m) { m.setValue(TagDriveState, 0); });
    ASSERT_TRUE(waitFor([&] { return state.Params[TagDriveState].Value == 0; }));
    const std::int32_t motorCurrentMax = state.Params[TagMotorCurrent].Max;
    std::vector<std::int32_t> driveBefore;
    for (int tag = 0; tag <= kDriveHighestTag; ++tag)
        driveBefore.push_back(sim.record(tag).Value);
    const std::size_t writeAllStart = sim.writes().size();
    files.LoadAndAssignSettingsFromFile(path);
    ASSERT_EQ(progress.completed, (std::vector<bool>{true, true}));
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(sim.record(100).Value, -9000);
    EXPECT_EQ(sim.record(TagMotorCurrent).Value, 80);
    EXPECT_EQ(state.Params[TagMotorCurrent].Max, motorCurrentMax);
    EXPECT_EQ(sim.record(TagDriveModel).Value, 3);

    // Every tag of the drive against the file under the online load rules: each tag the drive
    // lets be written received the file's value once (the model its own code); the clock, the
    // command tags and the read-only tags received nothing and kept their values.
    const ParameterFileRead file = readParameterFile(path);
    ASSERT_TRUE(file.ok()) << file.Error.toStdString();
    const std::vector<ParamRecord>& fileRows = file.Content->Settings;
    std::map<int, std::vector<std::int32_t>> received;
    const std::vector<DriveWrite> writes = sim.writes();
    for (std::size_t i = writeAllStart; i < writes.size(); ++i) {
        EXPECT_TRUE(writes[i].accepted) << writes[i].tag;
        received[writes[i].tag].push_back(writes[i].value);
    }
    for (const auto& [tag, values] : received)
        EXPECT_LE(tag, kDriveHighestTag) << "a tag the drive does not have";
    for (int tag = 0; tag <= kDriveHighestTag; ++tag) {
        const bool clock = tag >= 256 && tag <= 262;
        const bool command = tag == TagSaveParameters || tag == TagLoadParameters || tag == TagDriveCommand ||
                             tag == TagClearFault;
        const bool readOnly = (shippedPresets()[static_cast<std::size_t>(tag)].Attributes & AttrReadOnly) != 0;
        const std::int32_t now = sim.record(tag).Value;
        if (clock || command || readOnly) {
            EXPECT_EQ(received.count(tag), 0u) << "tag " << tag;
            EXPECT_EQ(now, driveBefore[static_cast<std::size_t>(tag)]) << "tag " << tag;
            continue;
        }
        const std::int32_t expected = tag == TagDriveModel ? 3 : fileRows[static_cast<std::size_t>(tag)].Value;
        EXPECT_EQ(received[tag], std::vector<std::int32_t>{expected}) << "tag " << tag;
        EXPECT_EQ(now, expected) << "tag " << tag;
    }
    EXPECT_FALSE(state.DriveChanged);
}

// Two line faults close together while the program goes online and reads every tag, then while
// its scan polls the tags a window shows: one byte too many and, some replies later, one too few
// cancel out in the count of bytes, and every reply between them is read one byte late. Every tag
// between the faults holds a value whose two bytes XOR to the start byte, so each of those
// replies passes its check byte; the table must still only ever hold the drive's values.
using Extra = DriveFaults::Extra;

struct TwoFaults {
    const char* name;
    Extra first;  // the reply numbers count from the first fault's
    Extra second;
};

void PrintTo(const TwoFaults& c, std::ostream* os) { *os << c.name; }

constexpr Extra surplus(int reply, std::uint8_t byte = 0x00) { return {ReplySpoil::ExtraByte, 0, reply, -1, byte, 0}; }
constexpr Extra spoil(ReplySpoil kind, int reply) { return {kind, 0, reply, -1, 0, 0}; }

const TwoFaults kTwoFaults[] = {
    {"surplus_then_short_1_later", surplus(0), spoil(ReplySpoil::MissingByte, 1)},
    {"surplus_then_short_2_later", surplus(0), spoil(ReplySpoil::MissingByte, 2)},
    {"surplus_then_short_5_later", surplus(0), spoil(ReplySpoil::MissingByte, 5)},
    {"surplus_then_short_50_later", surplus(0), spoil(ReplySpoil::MissingByte, 50)},
    {"start_byte_surplus_then_short_2_later", surplus(0, LinkStx), spoil(ReplySpoil::MissingByte, 2)},
    {"short_then_surplus", spoil(ReplySpoil::MissingByte, 0), surplus(3)},
    {"surplus_then_lost_reply", surplus(0), spoil(ReplySpoil::Drop, 2)},
    {"surplus_then_bad_check_byte", surplus(0), spoil(ReplySpoil::BadCheck, 2)},
};

// Tags 0 to 405 take values whose two bytes XOR to the start byte, no two neighbours alike, some
// negative, another set in each round. None of them names a tag (so no limits are taken from
// another) and those whose limits a polarity sets stay within either; 122 and 123 the table
// derives from the drive's model, and from 406 on are commands and the drive's model and state.
bool shifts(int tag) { return tag >= 0 && tag <= 405 && tag != TagRatedCurrent && tag != TagMotorCurrent; }
std::int32_t xorsToStart(int tag, int round)
{
    const auto step = static_cast<std::uint8_t>(tag * 7 + round * 101);
    const bool polarityBound = tag >= 38 && tag <= 47;  // within -2048..2047
    const auto high = static_cast<std::uint8_t>(polarityBound ? (step & 0x80 ? 0xF8 : 0x02) + (step & 0x05)
                                                              : 2 + step % 254);
    const bool isUnsigned = (shippedPresets()[static_cast<std::size_t>(tag)].Attributes & AttrUnsigned) != 0;
    return RetrieveData(high, static_cast<std::uint8_t>(high ^ LinkStx), isUnsigned);
}

class OnlineTwoFaults : public OnlineEndToEnd, public ::testing::WithParamInterface<TwoFaults> {
protected:
    std::vector<std::int32_t> before;  // what the table held before the drive took new values
    std::vector<std::int32_t> drive;   // the drive's values
    std::vector<std::string> violations;
    int faultReply = 0;                // the first fault's reply, counted by the drive
    std::size_t faultRead = 0;         // its place among the drive's read replies

    void check()
    {
        for (std::size_t tag = 0; tag < drive.size(); ++tag) {
            const std::int32_t v = state.Params[tag].Value;
            if (v != drive[tag] && v != before[tag] && violations.size() < 5)
                violations.push_back("tag " + std::to_string(tag) + " held " + std::to_string(v) + " for " +
                                     std::to_string(drive[tag]));
        }
    }
    // The drive takes new values in the tags that shift (only those given, when given).
    void driveTakes(int round, const std::vector<int>& only = {})
    {
        before.clear();
        for (int tag = 0; tag <= kDriveHighestTag; ++tag)
            before.push_back(state.Params[static_cast<std::size_t>(tag)].Value);
        drive.clear();
        sim.withModel([&](DriveModel& m) {
            for (int tag = 0; tag <= kDriveHighestTag; ++tag) {
                if (shifts(tag) && (only.empty() || std::ranges::find(only, tag) != only.end()))
                    m.setValue(tag, xorsToStart(tag, round));
                drive.push_back(m.record(tag).Value);
            }
        });
    }
    // The case's two faults, the first on the replyAfter-th reply from now.
    void placeFaults(int replyAfter)
    {
        sim.withModel([&](DriveModel& m) {
            faultReply = m.repliesSent() + replyAfter;
            faultRead = m.reads().size() + static_cast<std::size_t>(replyAfter);
            Extra first = GetParam().first;
            Extra second = GetParam().second;
            first.reply += faultReply;
            second.reply += faultReply;
            m.faults().extra = {first, second};
        });
    }
    // Every reply read one byte late passes its check: those from the first fault to the second,
    // as far as the drive sent them in one sequence (a fresh request shows that the link noticed
    // the shift and brought the line back into step). Else the case tested less than it claims.
    // Only read replies went out since the faults were placed.
    void expectOnlyShiftingTagsBetweenTheFaults()
    {
        const int span = std::max(GetParam().first.reply, GetParam().second.reply);
        std::vector<DriveRead> reads;
        int replies = 0;
        sim.withModel([&](DriveModel& m) {
            reads = m.reads();
            replies = m.repliesSent();
        });
        ASSERT_EQ(replies - faultReply, static_cast<int>(reads.size() - faultRead)) << "other replies meanwhile";
        ASSERT_GT(reads.size(), faultRead + static_cast<std::size_t>(span)) << "the faults came after the reads";
        std::string between;
        bool allShift = true;
        for (int i = 0; i <= span; ++i) {
            const int tag = reads[faultRead + static_cast<std::size_t>(i) - 1].tag;
            if (i > 0 && tag != reads[faultRead + static_cast<std::size_t>(i) - 2].tag + 1)
                break;
            between += " " + std::to_string(tag);
            allShift = allShift && shifts(tag);
        }
        EXPECT_TRUE(allShift) << "the tags read from the first fault on:" << between;
    }
    bool tableHoldsTheDrivesValues() const
    {
        for (int tag = 0; tag <= kDriveHighestTag; ++tag)
            if (state.Params[static_cast<std::size_t>(tag)].Value != drive[static_cast<std::size_t>(tag)])
                return false;
        return true;
    }
};

TEST_P(OnlineTwoFaults, TheTableHoldsOnlyTheDrivesValues)
{
    // The table is looked at every millisecond, inside the read-all's window too.
    driveTakes(0);
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] { check(); });
    watch.start(1);

    // Going online as the program does: the highest tag, then the read-all with the faults about
    // two hundred replies into it.
    ASSERT_TRUE(online->GoOnLine());
    placeFaults(200);
    ASSERT_TRUE(online->SetAllReadFlags(1));
    online->showProgress(TransferMode::ReadAll);
    ASSERT_EQ(progress.completed, std::vector<bool>{true});
    check();
    for (int tag = 0; tag <= kDriveHighestTag; ++tag)
        EXPECT_EQ(state.Params[static_cast<std::size_t>(tag)].Value, sim.record(tag).Value) << "tag " << tag;
    expectOnlyShiftingTagsBetweenTheFaults();

    // The scan, polling the tags a window shows, while the drive takes new values in them.
    std::vector<int> shown;
    for (int tag = 200; tag < 230; ++tag) {
        model.raiseReadFlag(tag);
        shown.push_back(tag);
    }
    driveTakes(1, shown);
    placeFaults(20);
    // Deadlines only for a link that stops: on a busy machine a pass may take long.
    EXPECT_TRUE(waitFor([&] { return tableHoldsTheDrivesValues(); }, 60'000));
    const std::uint32_t passes = online->link().passCount();
    EXPECT_TRUE(waitFor([&] { return online->link().passCount() >= passes + 2; }, 60'000));
    check();
    EXPECT_TRUE(tableHoldsTheDrivesValues());
    expectOnlyShiftingTagsBetweenTheFaults();

    EXPECT_TRUE(violations.empty()) << violations.front();
    for (const RecordedMessage& m : fakes.messages.shown())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_TRUE(online->isOnline());
}

INSTANTIATE_TEST_SUITE_P(Pty, OnlineTwoFaults, ::testing::ValuesIn(kTwoFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::test

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
