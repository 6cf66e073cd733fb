#include "trend/TrendFiles.h"
#include "trend/TrendFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

struct TrendFilesTest : TrendFixture, ::testing::Test {};

TEST_F(TrendFilesTest, CsvHasTheRecordingsColumnsAndAnEmptyRowForAGap)
{
    trend.addTrace(10);
    trend.addTrace(12);
    sampleAt(100.0, {{10, 1}, {12, 2}});  // before the third trace: not in the file
    trend.addTrace(5);
    sampleAt(100.25, {{10, 1234}, {12, -5}, {5, 7}});
    sampleAt(100.5, {{10, -1}, {12, 1500}, {5, 8}});
    trend.addGap(101.0);
    sampleAt(103.0, {{10, 0}, {12, 0}, {5, -32768}});
    EXPECT_EQ(QString::fromUtf8(trendCsv(trend, model)), QStringLiteral("time_s,10 Speed Ref,\"12 Ramp, Output\",5 Param 5\n"
                                                                         "0.000,12.34,-0.5,7\n"
                                                                         "0.250,-0.01,150.0,8\n"
                                                                         "0.750,,,\n"
                                                                         "2.750,0.00,0.0,-32768\n"));
}

TEST_F(TrendFilesTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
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
    EXPECT_EQ(file.readAll(), "old");
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder/inside"))).exists());
}

}  // namespace
}  // namespace vantrel::test
