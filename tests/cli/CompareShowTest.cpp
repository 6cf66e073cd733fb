// compare and show in-process, in every format, against files with known differences; and the
// compare core on tables the program could hold.
#include "cli/CliFiles.h"
#include "cli/CliFixture.h"

#include "cli/TableOutput.h"
#include "compare/ParameterCompare.h"
#include "model/ModelFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using cli::ExitCode::Differences;
using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

QJsonArray jsonOf(const CliRun& run)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(doc.isArray());
    return doc.array();
}

class CliCompareTest : public ::testing::Test {
protected:
    CliRun compare(const QString& a, const QString& b, QStringList options = {})
    {
        return runCliInProcess(QStringList{QStringLiteral("compare"), a, b} + options);
    }
    CliFiles files;
};

TEST_F(CliCompareTest, TextListsEachDifferenceModelFirstAndMissingTags)
{
    const CliRun run = compare(files.reference, files.different);
    EXPECT_EQ(run.exitCode, Differences);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QString a = files.reference;
    const QString b = files.different;
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10) << run.out.toStdString();
    // Header, then the model, then tag order; the value columns line up.
    const qsizetype bColumn = lines[0].indexOf(b);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Tag  Name")));
    EXPECT_EQ(lines[0].indexOf(a), lines[1].indexOf(QStringLiteral("Undefined")));
    const char* rows[][4] = {
        {"411", "Drive Model", "Undefined", "QZR060-000"},
        {"1", "Digital Input 1 Destination", "239 Run", "240 Stop"},
        {"100", "Negative Current Limit", "-150.00 %", "-100.00 %"},
        {"232", "Stop Mode", "Ramp", "Coast"},
        {"428", "Timer Value", "0.0 Sec", "12.5 Sec"},
        {"430", nullptr, nullptr, "(missing)"},
        {"431", nullptr, nullptr, "(missing)"},
        {"432", nullptr, nullptr, "(missing)"},
        {"433", "Winder Speed", "0.00 %", "(missing)"},
    };
    for (int i = 0; i < 9; ++i) {
        const QString& line = lines[i + 1];
        EXPECT_EQ(line.left(3).trimmed(), QString::fromUtf8(rows[i][0])) << line.toStdString();
        if (rows[i][1]) {
            EXPECT_EQ(line.indexOf(QString::fromUtf8(rows[i][1])), 5) << line.toStdString();
        }
        if (rows[i][2]) {
            EXPECT_EQ(line.indexOf(QString::fromUtf8(rows[i][2])), lines[0].indexOf(a)) << line.toStdString();
        }
        EXPECT_EQ(line.mid(bColumn), QString::fromUtf8(rows[i][3])) << line.toStdString();
    }
}

TEST_F(CliCompareTest, AllMarksTheDifferingRowsAmongEveryTag)
{
    const CliRun run = compare(files.reference, files.different, {QStringLiteral("--all")});
    EXPECT_EQ(run.exitCode, Differences);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 434);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("*  411  Drive Model"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("     0  Unassigned"))) << lines[2].toStdString();
    int marked = 0;
    for (const QString& line : lines.mid(1))
        marked += line.startsWith(QLatin1Char('*'));
    EXPECT_EQ(marked, 9);
    // The same raw value is no difference, though the file shows it with one place less.
    const auto gain = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral(" 201  ")); });
    ASSERT_NE(gain, lines.end());
    EXPECT_TRUE(gain->startsWith(QStringLiteral("   201  Prop Gain A "))) << gain->toStdString();
    EXPECT_TRUE(gain->contains(QStringLiteral("10.00"))) << gain->toStdString();
    EXPECT_TRUE(gain->endsWith(QStringLiteral("100.0"))) << gain->toStdString();
    // A new name alone is no difference; the row shows A's name.
    const auto aux = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral(" 120  ")); });
    ASSERT_NE(aux, lines.end());
    EXPECT_TRUE(aux->startsWith(QStringLiteral("   120  Aux 6 "))) << aux->toStdString();
}

TEST_F(CliCompareTest, JsonAndCsvCarryTheSameRows)
{
    const CliRun json = compare(files.different, files.reference, {QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.exitCode, Differences);
    const QJsonArray rows = jsonOf(json);
    ASSERT_EQ(rows.size(), 9);
    const QJsonObject model = rows[0].toObject();
    EXPECT_EQ(model.value(QStringLiteral("tag")).toInt(), 411);
    EXPECT_EQ(model.value(QStringLiteral("name")).toString(), QStringLiteral("Drive Model"));
    EXPECT_EQ(model.value(QStringLiteral("value_a")).toString(), QStringLiteral("QZR060-000"));
    EXPECT_EQ(model.value(QStringLiteral("value_b")).toString(), QStringLiteral("Undefined"));
    EXPECT_EQ(model.value(QStringLiteral("differs")), QJsonValue(true));
    EXPECT_EQ(model.value(QStringLiteral("missing_on_a")), QJsonValue(false));
    EXPECT_EQ(model.value(QStringLiteral("missing_on_b")), QJsonValue(false));
    // Swapped sides: the tags the differing file lacks are missing on A now, named from B.
    const QJsonObject last = rows[8].toObject();
    EXPECT_EQ(last.value(QStringLiteral("tag")).toInt(), 433);
    EXPECT_EQ(last.value(QStringLiteral("name")).toString(), QStringLiteral("Winder Speed"));
    EXPECT_EQ(last.value(QStringLiteral("value_a")).toString(), QString());
    EXPECT_EQ(last.value(QStringLiteral("value_b")).toString(), QStringLiteral("0.00 %"));
    EXPECT_EQ(last.value(QStringLiteral("missing_on_a")), QJsonValue(true));
    EXPECT_EQ(last.value(QStringLiteral("missing_on_b")), QJsonValue(false));

    const CliRun csv = compare(files.different, files.reference, {QStringLiteral("--format=csv")});
    EXPECT_EQ(csv.exitCode, Differences);
    const QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("tag,name,value_a,value_b,differs,missing_on_a,missing_on_b"));
    EXPECT_EQ(lines[1], QStringLiteral("411,Drive Model,QZR060-000,Undefined,true,false,false"));
    EXPECT_EQ(lines[2], QStringLiteral("1,Digital Input 1 Destination,240 Stop,239 Run,true,false,false"));
    EXPECT_EQ(lines[9], QStringLiteral("433,Winder Speed,,0.00 %,true,true,false"));
    for (int i = 1; i < rows.size(); ++i) {
        const QJsonObject o = rows[i].toObject();
        EXPECT_TRUE(lines[i + 1].startsWith(QString::number(o.value(QStringLiteral("tag")).toInt()) + QLatin1Char(',')))
            << lines[i + 1].toStdString();
    }
}

TEST_F(CliCompareTest, EqualSetsExitZeroInEveryFormat)
{
    const QString copy = files.path(QStringLiteral("copy.Qel"));
    CliFiles::write(copy, shippedPresets(), QStringLiteral("other notes do not count"));
    const CliRun text = compare(files.reference, copy);
    EXPECT_EQ(text.exitCode, Success);
    EXPECT_EQ(text.out, QStringLiteral("No differences between %1 and %2.\n").arg(files.reference, copy));
    const CliRun json = compare(files.reference, copy, {QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.exitCode, Success);
    EXPECT_TRUE(jsonOf(json).isEmpty());
    const CliRun csv = compare(files.reference, copy, {QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(csv.exitCode, Success);
    EXPECT_EQ(csv.out, QStringLiteral("tag,name,value_a,value_b,differs,missing_on_a,missing_on_b\n"));
    // --all lists them all, none marked, and still exits 0.
    const CliRun all = compare(files.reference, copy, {QStringLiteral("--all"), QStringLiteral("--format=json")});
    EXPECT_EQ(all.exitCode, Success);
    EXPECT_EQ(jsonOf(all).size(), 434);
}

TEST_F(CliCompareTest, ThePresetsSourceIsTheTableTheProgramStartsWith)
{
    // The program starts with the presets and its link rules applied: the dependents of a
    // link show their destination's display ("False" where the file shows "0"), with the
    // same raw values, so the shipped presets equal the reference file.
    const CliRun same = compare(QStringLiteral("presets"), files.reference, {QStringLiteral("--all"), QStringLiteral("--format=json")});
    EXPECT_EQ(same.exitCode, Success) << same.err.toStdString();
    const QJsonObject open = jsonOf(same)[8].toObject();
    EXPECT_EQ(open.value(QStringLiteral("name")).toString(), QStringLiteral("Digital Input 1 Open Value"));
    EXPECT_EQ(open.value(QStringLiteral("value_a")).toString(), QStringLiteral("False"));
    EXPECT_EQ(open.value(QStringLiteral("value_b")).toString(), QStringLiteral("0"));
    EXPECT_EQ(open.value(QStringLiteral("differs")), QJsonValue(false));

    const CliRun run = compare(QStringLiteral("presets"), files.different, {QStringLiteral("--format=json")});
    EXPECT_EQ(run.exitCode, Differences);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(jsonOf(run).size(), 9);

    const CliRun noPresets = runCliInProcess({QStringLiteral("compare"), QStringLiteral("presets"), files.reference},
                                             files.path(QStringLiteral("no-program")));
    EXPECT_EQ(noPresets.exitCode, UsageOrFile);
    EXPECT_TRUE(noPresets.err.startsWith(
        QStringLiteral("vantrel-cli: Could not read '%1/Presets.fil': ").arg(files.path(QStringLiteral("no-program")))))
        << noPresets.err.toStdString();
    EXPECT_TRUE(noPresets.out.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// show

TEST_F(CliCompareTest, ShowListsEveryTagInEachFormat)
{
    const CliRun json = runCliInProcess({QStringLiteral("show"), files.different, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.exitCode, Success);
    const QJsonArray rows = jsonOf(json);
    ASSERT_EQ(rows.size(), kDifferentRows);
    const QJsonObject link = rows[1].toObject();
    EXPECT_EQ(link, (QJsonObject{{QStringLiteral("tag"), 1},
                                 {QStringLiteral("name"), QStringLiteral("Digital Input 1 Destination")},
                                 {QStringLiteral("preset_text"), QStringLiteral("239 Run")},
                                 {QStringLiteral("value_text"), QStringLiteral("240 Stop")},
                                 {QStringLiteral("raw_value"), 240},
                                 {QStringLiteral("access"), QStringLiteral("Read/Write")}}));
    const QJsonObject limit = rows[100].toObject();
    EXPECT_EQ(limit.value(QStringLiteral("preset_text")).toString(), QStringLiteral("-150.00 %"));
    EXPECT_EQ(limit.value(QStringLiteral("value_text")).toString(), QStringLiteral("-100.00 %"));
    EXPECT_EQ(limit.value(QStringLiteral("raw_value")).toInt(), -10000);
    // Tag 240 is now the destination of Digital Input 1: the program names the link.
    EXPECT_EQ(rows[240].toObject().value(QStringLiteral("access")).toString(),
              QStringLiteral("Destination-Read Only from (1) Digital Input 1 Destination"));
    EXPECT_EQ(rows[101].toObject().value(QStringLiteral("access")).toString(), QStringLiteral("Read Only"));
    EXPECT_EQ(rows[411].toObject().value(QStringLiteral("access")).toString(), QStringLiteral("ICR-Read/Write"));

    const CliRun csv = runCliInProcess({QStringLiteral("show"), files.different, QStringLiteral("--format=csv")});
    EXPECT_EQ(csv.exitCode, Success);
    const QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + kDifferentRows);
    EXPECT_EQ(lines[0], QStringLiteral("tag,name,preset_text,value_text,raw_value,access"));
    EXPECT_EQ(lines[101], QStringLiteral("100,Negative Current Limit,-150.00 %,-100.00 %,-10000,Read/Write"));
    EXPECT_EQ(lines[241], QStringLiteral("240,Stop,False,False,0,Destination-Read Only from (1) Digital Input 1 Destination"));

    const CliRun text = runCliInProcess({QStringLiteral("show"), files.different});
    EXPECT_EQ(text.exitCode, Success);
    const QStringList shown = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), 1 + kDifferentRows);
    const qsizetype value = shown[0].indexOf(QStringLiteral("Value"));
    EXPECT_EQ(shown[101].indexOf(QStringLiteral("-100.00 %")), value) << shown[101].toStdString();
    EXPECT_TRUE(shown[101].startsWith(QStringLiteral("100  Negative Current Limit"))) << shown[101].toStdString();
    EXPECT_TRUE(shown[101].endsWith(QStringLiteral("-10000  Read/Write"))) << shown[101].toStdString();
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("  0  Unassigned"))) << shown[1].toStdString();
}

TEST(CliCsvTest, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(cli::csvField(QStringLiteral("Stop Mode")), QStringLiteral("Stop Mode"));
    EXPECT_EQ(cli::csvField(QStringLiteral("Ref Select (MSB)")), QStringLiteral("Ref Select (MSB)"));
    EXPECT_EQ(cli::csvField(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(cli::csvField(QStringLiteral("12\" wheel")), QStringLiteral("\"12\"\" wheel\""));
    EXPECT_EQ(cli::csvField(QStringLiteral("two\nlines")), QStringLiteral("\"two\nlines\""));
    EXPECT_EQ(cli::csvField(QStringLiteral(" padded")), QStringLiteral("\" padded\""));
    EXPECT_EQ(cli::csvField(QString()), QString());
}

// ---------------------------------------------------------------------------------------------
// The core on tables in memory

TEST(CliCompareCoreTest, EachSideFormatsWithItsOwnTableAndTheModelLeads)
{
    ModelFixture a;
    ModelFixture b;
    PresetTableBuilder ta;
    ta.row(0, QStringLiteral("Unassigned"), Attr().type(DisplayTypeNumber), -32768, 32767, 0);
    ta.row(1, QStringLiteral("Source"), Attr().type(DisplayTypeParameterNumber).link(), 0, 3, 2);
    ta.row(2, QStringLiteral("Target"), Attr().type(DisplayTypeNumber), 0, 100, 7);
    ta.row(3, QStringLiteral("Speed"), Attr().type(DisplayTypePercent).decimals(1), 0, 1000, 500);
    a.start(ta.build());
    PresetTableBuilder tb;
    tb.row(0, QStringLiteral("Unassigned"), Attr().type(DisplayTypeNumber), -32768, 32767, 0);
    tb.row(1, QStringLiteral("Source"), Attr().type(DisplayTypeParameterNumber).link(), 0, 3, 2);
    tb.row(2, QStringLiteral("Target B"), Attr().type(DisplayTypeNumber), 0, 100, 7);
    b.start(tb.build());
    // A model differs only where both sides have it: B reaches tag 411, A does not.
    ModelFixture c;
    c.start(driveLikeTable());
    c.at(411).Value = 17;

    const auto rows = compare::compareTables(a.model, b.model, compare::CompareRows::All);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].textA, QStringLiteral("2 Target"));
    EXPECT_EQ(rows[1].textB, QStringLiteral("2 Target B"));  // B's own name for the target
    EXPECT_FALSE(rows[1].differs);
    EXPECT_EQ(rows[3].textA, QStringLiteral("50.0 %"));
    EXPECT_TRUE(rows[3].missingOnB);
    EXPECT_TRUE(rows[3].textB.isEmpty());
    EXPECT_TRUE(rows[3].differs);

    const auto withModel = compare::compareTables(a.model, c.model, compare::CompareRows::Differing);
    ASSERT_FALSE(withModel.empty());
    EXPECT_EQ(withModel.front().tag, 411);
    EXPECT_TRUE(withModel.front().missingOnA);
    EXPECT_EQ(withModel.front().textB, QStringLiteral("QZN020-000"));
    EXPECT_TRUE(std::is_sorted(withModel.begin() + 1, withModel.end(),
                               [](const compare::CompareRow& x, const compare::CompareRow& y) { return x.tag < y.tag; }));
}

}  // namespace
}  // namespace vantrel::test
