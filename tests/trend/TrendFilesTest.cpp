/*
 * Checks that trendCsv turns each stored round into one row of scaled values, with a source column
 * and a wall-clock column, and that writeExport reports a failed write with a message naming the
 * path while leaving the earlier file and folders untouched.
 */
#include "trend/TrendFiles.h"
#include "trend/TrendFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Combines the trend fixture's table and trend with gtest's Test so TEST_F can use both.
struct TrendFilesTest : TrendFixture, ::testing::Test {};

TEST_F(TrendFilesTest, CsvHoldsEverySampleOfEveryTraceAndSaysWhichAreTheEmulations)
{
    // Each row's clock cell is this origin plus the sample's time, e.g. 09:41:00 + 100.25 s gives
    // 09:42:40.250.
    trend.setOrigin(QDateTime(QDate(2025, 3, 14), QTime(9, 41, 0)));
    trend.addTrace(10);
    trend.addTrace(12);
    sampleAt(100.0, {{10, 1}, {12, 2}});  // before the third trace: its cell is empty
    trend.addTrace(5);
    sampleAt(100.25, {{10, 1234}, {12, -5}, {5, 7}});
    sampleAt(100.5, {{10, -1}, {12, 1500}, {5, 8}});
    // A gap gives a row with only its time and clock; the value and source cells stay empty.
    trend.addGap(101.0);
    sampleAt(103.0, {{10, 0}, {12, 0}, {5, -32768}});
    // The drive's rounds follow the emulation's after a gap of their own.
    const std::int32_t drive[] = {5, 6, 9};
    trend.sampleRaw(104.0, drive, trend::Source::Drive);
    // Tag 10 has two decimals, so raw 1234 reads 12.34; tag 12 has one, so -5 reads -0.5; the name
    // holding a comma is quoted.
    EXPECT_EQ(QString::fromUtf8(trendCsv(trend, model)),
              QStringLiteral("time_s,10 Speed Ref,\"12 Ramp, Output\",5 Param 5,source,clock\n"
                             "100.000,0.01,0.2,,emulation,2025-03-14 09:42:40.000\n"
                             "100.250,12.34,-0.5,7,emulation,2025-03-14 09:42:40.250\n"
                             "100.500,-0.01,150.0,8,emulation,2025-03-14 09:42:40.500\n"
                             "101.000,,,,,2025-03-14 09:42:41.000\n"
                             "103.000,0.00,0.0,-32768,emulation,2025-03-14 09:42:43.000\n"
                             "104.000,,,,,2025-03-14 09:42:44.000\n"
                             "104.000,0.05,0.6,9,drive,2025-03-14 09:42:44.000\n"));
}

TEST_F(TrendFilesTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
    // Writing "old" first lets the end of the test check that no failed write replaced it.
    ASSERT_EQ(trend::writeExport(path, "old"), std::nullopt);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));

    // Root writes anywhere, so the places are ones no one can write.
    const QString places[] = {
        dir.filePath(QStringLiteral("no such folder/trend.csv")),
        path + QStringLiteral("/trend.csv"),  // a file where a folder should be
        dir.filePath(QStringLiteral("folder")),  // a folder with files in it
    };
    for (const QString& place : places) {
        const std::optional<QString> error = trend::writeExport(place, "new");
        ASSERT_TRUE(error) << place.toStdString();
        EXPECT_TRUE(error->startsWith(QStringLiteral("The trend could not be written to ") + place + QStringLiteral(": ")))
            << error->toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither the existing file nor the folder with contents may be replaced or removed by a
    // failed export.
    EXPECT_EQ(file.readAll(), "old");
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder/inside"))).exists());
}

}  // namespace
}  // namespace vantrel::test
