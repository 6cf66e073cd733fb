// The recording's CSV: header, time and value texts, gaps, a device that refuses, and a whole
// recording from the recorder streamed into it.
#include "record/RecordCsv.h"
#include "record/RecordFixture.h"

#include <QBuffer>
#include <QFile>

namespace vantrel::test {
namespace {

using record::RecordColumn;
using record::RecordCsv;

// The name of 230 holds a comma, so its header cell must be quoted. Tag 412 is read as unsigned.
const std::vector<RecordColumn> kColumns = {
    {101, QStringLiteral("Speed Ref"), Attr().type(DisplayTypePercent).decimals(2)},
    {230, QStringLiteral("Accel Time, Fwd"), Attr().type(DisplayTypeSeconds).decimals(1)},
    {305, QStringLiteral("Run Mode"), Attr().type(DisplayTypeBoolean)},
    {412, QStringLiteral("Hours"), Attr().unsignedWire()},
};

TEST(RecordCsv, HeaderRowsAndGapsAsTheValueEditorEntersTheValues)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RecordCsv csv(buffer, kColumns);
    ASSERT_TRUE(csv.writeHeader());
    // The values scale by each column's decimals: 1234 gives 12.34, and -5 with one decimal gives
    // -0.5.
    csv.round(0, std::vector<std::int32_t>{1234, -5, 1, 65000});
    // A raw -1 with two decimals is written as -0.01. A zero keeps its decimals, as in 0.0.
    csv.round(7, std::vector<std::int32_t>{-1, 0, 0, 0});
    // A gap is a row holding only its time, with every value cell empty. It counts toward
    // rowCount, so 3 rounds + 1 gap gives 4.
    csv.gap(1005);
    csv.round(61'234, std::vector<std::int32_t>{5, 123, 2, 7});
    EXPECT_EQ(csv.rowCount(), 4u);
    EXPECT_FALSE(csv.failed());
    EXPECT_EQ(buffer.data(), QByteArray("time_s,101 Speed Ref,\"230 Accel Time, Fwd\",305 Run Mode,412 Hours\n"
                                        "0.000,12.34,-0.5,1,65000\n"
                                        "0.007,-0.01,0.0,0,0\n"
                                        "1.005,,,,\n"
                                        "61.234,0.05,12.3,2,7\n"));
}

TEST(RecordCsv, TimeTextIsSecondsWithMilliseconds)
{
    // The text is milliseconds divided by 1000 with three decimals and no grouping, so 36'000'000
    // gives 36000.000.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0.000"}, {1, "0.001"}, {999, "0.999"}, {1000, "1.000"}, {60'010, "60.010"}, {36'000'000, "36000.000"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(RecordCsv::timeText(ms), QString::fromLatin1(text)) << ms;
}

TEST(RecordCsv, ADeviceThatRefusesEndsTheWritingWithItsReason)
{
    // Writes to /dev/full fail with no space left, though opening it succeeds.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    RecordCsv csv(full, kColumns, true);
    EXPECT_FALSE(csv.writeHeader());
    EXPECT_TRUE(csv.failed());
    EXPECT_FALSE(csv.errorString().isEmpty());
    // Once the writer has failed, rounds are dropped, so rowCount stays 0.
    csv.round(0, std::vector<std::int32_t>{1, 2, 3, 4});
    EXPECT_EQ(csv.rowCount(), 0u);
}

class RecordToCsvTest : public RecordFixture {};

TEST_F(RecordToCsvTest, TheRecorderStreamsWholeRoundsIntoTheFile)
{
    PresetTableBuilder b;
    b.upTo(8).number(2, QStringLiteral("Param 2")).row(5, QStringLiteral("Volts Out"),
                                                         Attr().type(DisplayTypeVolts).decimals(1), -1000, 1000, 0);
    begin(b.build());
    drive->model().setValue(2, 42);
    drive->model().setValue(5, -123);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The columns follow the recording's order {5, 2}, not tag order.
    RecordCsv csv(buffer, record::recordColumns(model, {5, 2}));
    ASSERT_TRUE(csv.writeHeader());
    // The CSV is the recorder's sink, so each proven round becomes a row as it is handed on.
    recorder = std::make_unique<record::Recorder>(*link, std::vector<int>{5, 2}, [this] { return clock.now(); }, csv);
    recorder->start();
    // With 2 ms per reply, rounds of two tags start at 0, 4 and 8 ms. The third is still under way
    // at 11 ms.
    clock.advance(11);
    // The read on its way completes the third round; then the quiet wait proves all three.
    recorder->finish(waiter);
    EXPECT_EQ(buffer.data(), QByteArray("time_s,5 Volts Out,2 Param 2\n"
                                        "0.000,-12.3,42\n"
                                        "0.004,-12.3,42\n"
                                        "0.008,-12.3,42\n"));
}

}  // namespace
}  // namespace vantrel::test
