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
#include <QRegularExpression>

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
    // The reference file is side A and the differing file side B. With differences found, the run
    // gives the Differences exit code and writes nothing to standard error.
    const CliRun run = compare(files.reference, files.different);
    EXPECT_EQ(run.exitCode, Differences);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QString a = files.reference;
    const QString b = files.different;
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Ten lines are the heading plus nine rows. Five are changed values (tags 411, 1, 100, 232 and
    // 428) and four are the tags 430 to 433 that B lacks. The changes to tags 201 and 120 add no
    // row.
    ASSERT_EQ(lines.size(), 10) << run.out.toStdString();
    // Header, then the model, then tag order; the value columns line up.
    const qsizetype bColumn = lines[0].indexOf(b);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Tag  Name")));
    // A's heading and the first row's A value start in the same column. This checks that the
    // header and the cells line up.
    EXPECT_EQ(lines[0].indexOf(a), lines[1].indexOf(QStringLiteral("Undefined")));
    // Each entry holds the tag, the name found at column 5, A's text and B's text. A nullptr skips
    // the name and A checks for tags 430 to 432, leaving only their "(missing)" on B to check.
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
    // Row i of the table is checked against lines[i + 1], because lines[0] is the heading.
    for (int i = 0; i < 9; ++i) {
        const QString& line = lines[i + 1];
        // The tag fills the first three characters, right-aligned, so trimming them gives the bare
        // number for one- to three-digit tags alike.
        EXPECT_EQ(line.left(3).trimmed(), QString::fromUtf8(rows[i][0])) << line.toStdString();
        if (rows[i][1]) {
            EXPECT_EQ(line.indexOf(QString::fromUtf8(rows[i][1])), 5) << line.toStdString();
        }
        if (rows[i][2]) {
            EXPECT_EQ(line.indexOf(QString::fromUtf8(rows[i][2])), lines[0].indexOf(a)) << line.toStdString();
        }
        // An exact match, so the B cell carries no trailing padding.
        EXPECT_EQ(line.mid(bColumn), QString::fromUtf8(rows[i][3])) << line.toStdString();
    }
}

TEST_F(CliCompareTest, AllMarksTheDifferingRowsAmongEveryTag)
{
    // --all lists the tags that are equal too.
    const CliRun run = compare(files.reference, files.different, {QStringLiteral("--all")});
    EXPECT_EQ(run.exitCode, Differences);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The reference holds tags 0 to 433 and B lacks only 430 to 433, so the rows cover 434 tags,
    // plus one heading line.
    ASSERT_EQ(lines.size(), 1 + 434);
    // A differing row carries '*' in front. The model row still leads, and the equal tags follow
    // in tag order from tag 0.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("*  411  Drive Model"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("     0  Unassigned"))) << lines[2].toStdString();
    int marked = 0;
    for (const QString& line : lines.mid(1))
        marked += line.startsWith(QLatin1Char('*'));
    // The marks add up to the nine rows the plain compare lists.
    EXPECT_EQ(marked, 9);
    // The same raw value is no difference, though the file shows it with one place less.
    const auto gain = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral(" 201  ")); });
    ASSERT_NE(gain, lines.end());
    EXPECT_TRUE(gain->startsWith(QStringLiteral("   201  Prop Gain A "))) << gain->toStdString();
    EXPECT_TRUE(gain->contains(QStringLiteral("10.00"))) << gain->toStdString();
    // Both sides hold the same raw value. A shows it with two places (10.00) and B with one
    // (100.0), so the raw value is 1000 and the row is not marked.
    EXPECT_TRUE(gain->endsWith(QStringLiteral("100.0"))) << gain->toStdString();
    // A new name alone is no difference; the row shows A's name.
    const auto aux = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral(" 120  ")); });
    ASSERT_NE(aux, lines.end());
    // B renamed tag 120 to "Aux Six", but the row keeps A's name and is not marked.
    EXPECT_TRUE(aux->startsWith(QStringLiteral("   120  Aux 6 "))) << aux->toStdString();
}

// The keys of each JSON object in the order written (a parsed QJsonObject sorts them).
QStringList keysInOrder(const QString& json)
{
    // Matches only lines indented by exactly eight spaces followed by a quoted lowercase key. This
    // is the depth of an object's fields inside the array as written.
    static const QRegularExpression key(QStringLiteral("^ {8}\"([a-z_]+)\": "), QRegularExpression::MultilineOption);
    // Cuts the text at the first object's closing brace, so only that object's keys are collected,
    // once each.
    const QString first = json.section(QStringLiteral("\n    }"), 0, 0);
    QStringList keys;
    for (auto it = key.globalMatch(first); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

TEST_F(CliCompareTest, JsonAndCsvCarryTheSameRowsWithRawValuesUnitAndAccess)
{
    // The sides are swapped here: the differing file is A, so its model leads as A's value.
    const CliRun json = compare(files.different, files.reference, {QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.exitCode, Differences);
    // The field order is checked on the text itself, because a parsed QJsonObject would return the
    // keys sorted.
    EXPECT_EQ(keysInOrder(json.out), QStringList({QStringLiteral("tag"), QStringLiteral("name"), QStringLiteral("value_a"),
                                                  QStringLiteral("raw_a"), QStringLiteral("value_b"), QStringLiteral("raw_b"),
                                                  QStringLiteral("unit"), QStringLiteral("access"),
                                                  QStringLiteral("missing_on_a"), QStringLiteral("missing_on_b")}));
    const QJsonArray rows = jsonOf(json);
    ASSERT_EQ(rows.size(), 9);
    // The model row comes first. A's raw 3 shows as a model name and B's raw 0 as "Undefined". The
    // unit is an empty string, not null.
    EXPECT_EQ(rows[0].toObject(), (QJsonObject{{QStringLiteral("tag"), 411},
                                               {QStringLiteral("name"), QStringLiteral("Drive Model")},
                                               {QStringLiteral("value_a"), QStringLiteral("QZR060-000")},
                                               {QStringLiteral("raw_a"), 3},
                                               {QStringLiteral("value_b"), QStringLiteral("Undefined")},
                                               {QStringLiteral("raw_b"), 0},
                                               {QStringLiteral("unit"), QString()},
                                               {QStringLiteral("access"), QStringLiteral("ICR-Read/Write")},
                                               {QStringLiteral("missing_on_a"), false},
                                               {QStringLiteral("missing_on_b"), false}}));
    // Index 2 is tag 100, after the model row and tag 1.
    const QJsonObject limit = rows[2].toObject();
    EXPECT_EQ(limit.value(QStringLiteral("tag")).toInt(), 100);
    EXPECT_EQ(limit.value(QStringLiteral("raw_a")).toInt(), -10000);
    // Raw values are the stored integers: -10000 and -15000 show as -100.00 % and -150.00 % with
    // two places.
    EXPECT_EQ(limit.value(QStringLiteral("raw_b")).toInt(), -15000);
    EXPECT_EQ(limit.value(QStringLiteral("unit")).toString(), QStringLiteral("%"));
    EXPECT_EQ(limit.value(QStringLiteral("access")).toString(), QStringLiteral("Read/Write"));
    // Swapped sides: the tags the differing file lacks are missing on A now, named from B, and
    // A's raw value is null, not a zero the file never held.
    const QJsonObject last = rows[8].toObject();
    EXPECT_EQ(last.value(QStringLiteral("tag")).toInt(), 433);
    EXPECT_EQ(last.value(QStringLiteral("name")).toString(), QStringLiteral("Winder Speed"));
    EXPECT_EQ(last.value(QStringLiteral("value_a")).toString(), QString());
    // A's raw value for a tag its file lacks is JSON null, so a reader can tell it apart from a
    // stored zero.
    EXPECT_TRUE(last.value(QStringLiteral("raw_a")).isNull());
    EXPECT_EQ(last.value(QStringLiteral("value_b")).toString(), QStringLiteral("0.00 %"));
    EXPECT_EQ(last.value(QStringLiteral("raw_b")).toInt(), 0);
    EXPECT_EQ(last.value(QStringLiteral("missing_on_a")), QJsonValue(true));
    EXPECT_EQ(last.value(QStringLiteral("missing_on_b")), QJsonValue(false));

    // The "--format=csv" form works as well as the two-argument form used above.
    const CliRun csv = compare(files.different, files.reference, {QStringLiteral("--format=csv")});
    EXPECT_EQ(csv.exitCode, Differences);
    const QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("tag,name,value_a,raw_a,value_b,raw_b,unit,access,missing_on_a,missing_on_b"));
    EXPECT_EQ(lines[1], QStringLiteral("411,Drive Model,QZR060-000,3,Undefined,0,,ICR-Read/Write,false,false"));
    EXPECT_EQ(lines[2], QStringLiteral("1,Digital Input 1 Destination,240 Stop,240,239 Run,239,,Read/Write,false,false"));
    // The missing side leaves both its text and its raw cells empty. The unit and access come from
    // the side that has the tag.
    EXPECT_EQ(lines[9], QStringLiteral("433,Winder Speed,,,0.00 %,0,%,Read Only,true,false"));
    for (int i = 1; i < rows.size(); ++i) {
        const QJsonObject o = rows[i].toObject();
        EXPECT_TRUE(lines[i + 1].startsWith(QString::number(o.value(QStringLiteral("tag")).toInt()) + QLatin1Char(',')))
            << lines[i + 1].toStdString();
    }

    // With --all every row says whether it differs, after the sides.
    const CliRun all = compare(files.different, files.reference, {QStringLiteral("--all"), QStringLiteral("--format=csv")});
    const QStringList allLines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(allLines.size(), 1 + 434);
    EXPECT_EQ(allLines[0], QStringLiteral("tag,name,value_a,raw_a,value_b,raw_b,unit,access,differs,missing_on_a,missing_on_b"));
    EXPECT_EQ(allLines[1], QStringLiteral("411,Drive Model,QZR060-000,3,Undefined,0,,ICR-Read/Write,true,false,false"));
    // filter counts lines, so a row such as tag 433 (differs and missing_on_a both true) counts
    // once. Equal rows have every flag false.
    EXPECT_EQ(allLines.filter(QStringLiteral(",true,")).size(), 9);
    const CliRun allJson = compare(files.different, files.reference, {QStringLiteral("--all"), QStringLiteral("--format=json")});
    // mid(7) skips tag through unit, leaving the fields after them.
    EXPECT_EQ(keysInOrder(allJson.out).mid(7),
              QStringList({QStringLiteral("access"), QStringLiteral("differs"), QStringLiteral("missing_on_a"),
                           QStringLiteral("missing_on_b")}));
    // Row 1 is tag 0, the first tag after the leading model row. It is equal on both sides.
    EXPECT_EQ(jsonOf(allJson)[1].toObject().value(QStringLiteral("differs")), QJsonValue(false));
}

TEST_F(CliCompareTest, EqualSetsExitZeroInEveryFormat)
{
    // Same rows as the reference; only the notes differ.
    const QString copy = files.path(QStringLiteral("copy.Qel"));
    CliFiles::write(copy, shippedPresets(), QStringLiteral("other notes do not count"));
    const CliRun text = compare(files.reference, copy);
    EXPECT_EQ(text.exitCode, Success);
    // The text form says there are no differences in one sentence, naming both paths as given.
    EXPECT_EQ(text.out, QStringLiteral("No differences between %1 and %2.\n").arg(files.reference, copy));
    const CliRun json = compare(files.reference, copy, {QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.exitCode, Success);
    // JSON gives an empty array rather than no output.
    EXPECT_TRUE(jsonOf(json).isEmpty());
    const CliRun csv = compare(files.reference, copy, {QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(csv.exitCode, Success);
    // CSV keeps its heading line even with no rows.
    EXPECT_EQ(csv.out, QStringLiteral("tag,name,value_a,raw_a,value_b,raw_b,unit,access,missing_on_a,missing_on_b\n"));
    // --all lists them all, none marked, and still exits 0.
    const CliRun all = compare(files.reference, copy, {QStringLiteral("--all"), QStringLiteral("--format=json")});
    EXPECT_EQ(all.exitCode, Success);
    // --all lists all 434 tags even though none differ.
    EXPECT_EQ(jsonOf(all).size(), 434);
}

TEST_F(CliCompareTest, ThePresetsSourceIsTheTableTheProgramStartsWith)
{
    // The program starts with the presets and its link rules applied: the dependents of a
    // link show their destination's display ("False" where the file shows "0"), with the
    // same raw values, so the shipped presets equal the reference file.
    const CliRun same = compare(QStringLiteral("presets"), files.reference, {QStringLiteral("--all"), QStringLiteral("--format=json")});
    EXPECT_EQ(same.exitCode, Success) << same.err.toStdString();
    // The model row leads under --all, so index 8 is tag 7 in tag order.
    const QJsonObject open = jsonOf(same)[8].toObject();
    EXPECT_EQ(open.value(QStringLiteral("name")).toString(), QStringLiteral("Digital Input 1 Open Value"));
    EXPECT_EQ(open.value(QStringLiteral("value_a")).toString(), QStringLiteral("False"));
    EXPECT_EQ(open.value(QStringLiteral("value_b")).toString(), QStringLiteral("0"));
    EXPECT_EQ(open.value(QStringLiteral("differs")), QJsonValue(false));

    // The presets against the differing file give the same nine rows as the reference file does.
    const CliRun run = compare(QStringLiteral("presets"), files.different, {QStringLiteral("--format=json")});
    EXPECT_EQ(run.exitCode, Differences);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_EQ(jsonOf(run).size(), 9);

    // A program folder that does not exist leaves no Presets.fil to read.
    const CliRun noPresets = runCliInProcess({QStringLiteral("compare"), QStringLiteral("presets"), files.reference},
                                             files.path(QStringLiteral("no-program")));
    EXPECT_EQ(noPresets.exitCode, UsageOrFile);
    // The error names the program and the full path it tried, then the reason after the colon.
    // Standard output stays empty.
    EXPECT_TRUE(noPresets.err.startsWith(
        QStringLiteral("vantrel-cli: Could not read '%1/Presets.fil': ").arg(files.path(QStringLiteral("no-program")))))
        << noPresets.err.toStdString();
    EXPECT_TRUE(noPresets.out.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// show

TEST_F(CliCompareTest, ShowListsEveryTagInEachFormat)
{
    // show lists each tag of one file with both its preset and its value.
    const CliRun json = runCliInProcess({QStringLiteral("show"), files.different, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.exitCode, Success);
    EXPECT_EQ(keysInOrder(json.out),
              QStringList({QStringLiteral("tag"), QStringLiteral("name"), QStringLiteral("preset_text"), QStringLiteral("raw_preset"),
                           QStringLiteral("value_text"), QStringLiteral("raw_value"), QStringLiteral("unit"),
                           QStringLiteral("access")}));
    const QJsonArray rows = jsonOf(json);
    // The differing file was cut to tags 0 to 429, so it has 430 rows.
    ASSERT_EQ(rows.size(), kDifferentRows);
    // Row index equals tag here. Tag 1 shows the preset 239 from the presets beside its file value
    // 240, each with the linked tag's name.
    const QJsonObject link = rows[1].toObject();
    EXPECT_EQ(link, (QJsonObject{{QStringLiteral("tag"), 1},
                                 {QStringLiteral("name"), QStringLiteral("Digital Input 1 Destination")},
                                 {QStringLiteral("preset_text"), QStringLiteral("239 Run")},
                                 {QStringLiteral("raw_preset"), 239},
                                 {QStringLiteral("value_text"), QStringLiteral("240 Stop")},
                                 {QStringLiteral("raw_value"), 240},
                                 {QStringLiteral("unit"), QString()},
                                 {QStringLiteral("access"), QStringLiteral("Read/Write")}}));
    const QJsonObject limit = rows[100].toObject();
    EXPECT_EQ(limit.value(QStringLiteral("preset_text")).toString(), QStringLiteral("-150.00 %"));
    EXPECT_EQ(limit.value(QStringLiteral("raw_preset")).toInt(), -15000);
    EXPECT_EQ(limit.value(QStringLiteral("value_text")).toString(), QStringLiteral("-100.00 %"));
    EXPECT_EQ(limit.value(QStringLiteral("raw_value")).toInt(), -10000);
    EXPECT_EQ(limit.value(QStringLiteral("unit")).toString(), QStringLiteral("%"));
    // Tag 240 is now the destination of Digital Input 1: the program names the link.
    EXPECT_EQ(rows[240].toObject().value(QStringLiteral("access")).toString(),
              QStringLiteral("Destination-Read Only from (1) Digital Input 1 Destination"));
    EXPECT_EQ(rows[101].toObject().value(QStringLiteral("access")).toString(), QStringLiteral("Read Only"));
    EXPECT_EQ(rows[411].toObject().value(QStringLiteral("access")).toString(), QStringLiteral("ICR-Read/Write"));

    const CliRun csv = runCliInProcess({QStringLiteral("show"), files.different, QStringLiteral("--format=csv")});
    EXPECT_EQ(csv.exitCode, Success);
    const QStringList lines = csv.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The CSV is a heading plus one line per tag.
    ASSERT_EQ(lines.size(), 1 + kDifferentRows);
    EXPECT_EQ(lines[0], QStringLiteral("tag,name,preset_text,raw_preset,value_text,raw_value,unit,access"));
    EXPECT_EQ(lines[101], QStringLiteral("100,Negative Current Limit,-150.00 %,-15000,-100.00 %,-10000,%,Read/Write"));
    // lines[241] is tag 240, offset by one for the heading.
    EXPECT_EQ(lines[241], QStringLiteral("240,Stop,False,0,False,0,,Destination-Read Only from (1) Digital Input 1 Destination"));
}

TEST_F(CliCompareTest, ShowsTextFitsAHundredColumnsWithLongCellsContinuedBelow)
{
    const CliRun text = runCliInProcess({QStringLiteral("show"), files.different});
    EXPECT_EQ(text.exitCode, Success);
    const QStringList shown = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Every line, continuation lines included, stays within 100 characters.
    for (const QString& line : shown)
        EXPECT_LE(line.size(), 100) << line.toStdString();
    // Columns are found from the heading's text, so the test does not depend on their widths.
    const qsizetype value = shown[0].indexOf(QStringLiteral("Value"));
    const qsizetype access = shown[0].indexOf(QStringLiteral("Access"));
    // A row that fits stays one line, its cells under their headings.
    const auto row = [&](const QString& start) {
        return std::find_if(shown.begin(), shown.end(), [&](const QString& l) { return l.startsWith(start); });
    };
    // "100  " is the tag cell and its gap. The trailing spaces keep the match from hitting tags
    // such as 1000.
    const auto limit = row(QStringLiteral("100  "));
    ASSERT_NE(limit, shown.end());
    EXPECT_TRUE(limit->startsWith(QStringLiteral("100  Negative Current Limit"))) << limit->toStdString();
    EXPECT_EQ(limit->indexOf(QStringLiteral("-100.00 %")), value) << limit->toStdString();
    EXPECT_EQ(limit->indexOf(QStringLiteral("Read/Write")), access) << limit->toStdString();
    EXPECT_TRUE(limit->endsWith(QStringLiteral("-10000  Read/Write"))) << limit->toStdString();
    // The next line starts with a tag, not with spaces, so the limit row was not continued below.
    EXPECT_FALSE((limit + 1)->startsWith(QLatin1Char(' '))) << (limit + 1)->toStdString();
    // Tag 0 is right-aligned in a three-character cell.
    EXPECT_TRUE(row(QStringLiteral("  0  Unassigned")) != shown.end());
    // A long access kind goes on in its column on the lines below, the other columns blank
    // there; put together again it reads as the program's text.
    const auto linked = row(QStringLiteral("240  Stop"));
    ASSERT_NE(linked, shown.end());
    // The first piece is the start of the access text on the row's own line.
    QStringList pieces{linked->mid(access)};
    // Continuation lines are blank up to the access column. The first line with anything there
    // (the next tag) ends the collection.
    for (auto next = linked + 1; next != shown.end() && next->left(access).trimmed().isEmpty(); ++next)
        pieces << next->mid(access);
    EXPECT_GT(pieces.size(), 1);
    // The pieces joined with single spaces give back the whole text, so wrapping breaks only at
    // spaces.
    EXPECT_EQ(pieces.join(QLatin1Char(' ')), QStringLiteral("Destination-Read Only from (1) Digital Input 1 Destination"));
    // Every tag is there, in order, each starting a line of its own.
    int tags = 0;
    // Only lines that start a tag have something in the first three characters. Continuation lines
    // are blank there, so they are not counted.
    for (const QString& line : shown.mid(1))
        tags += !line.left(3).trimmed().isEmpty();
    EXPECT_EQ(tags, kDifferentRows);
}

TEST(CliCsvTest, QuotesOnlyWhatNeedsIt)
{
    // Plain text and parentheses pass unquoted.
    EXPECT_EQ(cli::csvField(QStringLiteral("Stop Mode")), QStringLiteral("Stop Mode"));
    EXPECT_EQ(cli::csvField(QStringLiteral("Ref Select (MSB)")), QStringLiteral("Ref Select (MSB)"));
    // A comma, a double quote, a newline or a leading space gets the field quoted, and an inner
    // quote is doubled. An empty field stays empty.
    EXPECT_EQ(cli::csvField(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(cli::csvField(QStringLiteral("12\" wheel")), QStringLiteral("\"12\"\" wheel\""));
    EXPECT_EQ(cli::csvField(QStringLiteral("two\nlines")), QStringLiteral("\"two\nlines\""));
    EXPECT_EQ(cli::csvField(QStringLiteral(" padded")), QStringLiteral("\" padded\""));
    EXPECT_EQ(cli::csvField(QString()), QString());
}

TEST(CliJsonTest, EveryTextComesBackAsWrittenAndTheFieldsInColumnOrder)
{
    // The texts cover a quote, backslashes, a newline and a tab, a control character, non-ASCII
    // letters and an empty string. Each must survive JSON escaping.
    const QString texts[] = {QStringLiteral("12\" wheel"), QStringLiteral("C:\\drives\\line4"), QStringLiteral("two\nlines\ttab"),
                             QString(QChar(0x01)) + QStringLiteral("start"), QStringLiteral("Grüße, 50 %"), QString()};
    cli::OutputTable table;
    // The column names are not in alphabetical order, so output with sorted keys would fail the
    // order check below.
    table.columns = {{QStringLiteral("zeta"), {}, false}, {QStringLiteral("alpha"), {}, false},
                     {QStringLiteral("raw"), {}, true}, {QStringLiteral("flag"), {}, false}};
    for (const QString& text : texts)
        table.rows.push_back({text, QJsonValue(), -32768, true});
    const QString json = cli::formatTable(table, cli::OutputFormat::Json);
    QJsonParseError error;
    const QJsonArray rows = QJsonDocument::fromJson(json.toUtf8(), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(texts)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject o = rows[i].toObject();
        // Every text parses back exactly as written.
        EXPECT_EQ(o.value(QStringLiteral("zeta")).toString(), texts[i]) << i;
        EXPECT_TRUE(o.value(QStringLiteral("alpha")).isNull()) << i;
        EXPECT_EQ(o.value(QStringLiteral("raw")).toInt(), -32768) << i;
        EXPECT_EQ(o.value(QStringLiteral("flag")), QJsonValue(true)) << i;
    }
    EXPECT_EQ(keysInOrder(json), (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("raw"),
                                              QStringLiteral("flag")}));
    // A table with no rows still prints the brackets, each on its own line.
    EXPECT_EQ(cli::formatTable({table.columns, {}}, cli::OutputFormat::Json), QStringLiteral("[\n]\n"));
}

// ---------------------------------------------------------------------------------------------
// The core on tables in memory

TEST(CliCompareCoreTest, EachSideFormatsWithItsOwnTableAndTheModelLeads)
{
    ModelFixture a;
    ModelFixture b;
    PresetTableBuilder ta;
    // Tag 1 is a link whose value 2 points at tag 2. Tag 3, a percent with one place, exists only
    // in A.
    ta.row(0, QStringLiteral("Unassigned"), Attr().type(DisplayTypeNumber), -32768, 32767, 0);
    ta.row(1, QStringLiteral("Source"), Attr().type(DisplayTypeParameterNumber).link(), 0, 3, 2);
    ta.row(2, QStringLiteral("Target"), Attr().type(DisplayTypeNumber), 0, 100, 7);
    ta.row(3, QStringLiteral("Speed"), Attr().type(DisplayTypePercent).decimals(1), 0, 1000, 500);
    a.start(ta.build());
    PresetTableBuilder tb;
    tb.row(0, QStringLiteral("Unassigned"), Attr().type(DisplayTypeNumber), -32768, 32767, 0);
    tb.row(1, QStringLiteral("Source"), Attr().type(DisplayTypeParameterNumber).link(), 0, 3, 2);
    tb.row(2, QStringLiteral("Target B"), Attr().type(DisplayTypeNumber), 0, 100, 7);
    // B differs only in tag 2's name and in lacking tag 3.
    b.start(tb.build());
    // A model differs only where both sides have it: B reaches tag 411, A does not.
    ModelFixture c;
    c.start(driveLikeTable());
    // c reaches tag 411, the model tag, which a and b never reach.
    c.at(411).Value = 17;

    // With All, the rows are the union of both tables' tags, 0 to 3, so there are four.
    const auto rows = compare::compareTables(a.model, b.model, compare::CompareRows::All);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].textA, QStringLiteral("2 Target"));
    // Each side formats the link with its own table's target name. The raw values match, so the
    // row does not differ.
    EXPECT_EQ(rows[1].textB, QStringLiteral("2 Target B"));  // B's own name for the target
    EXPECT_FALSE(rows[1].differs);
    // A shows raw 500 with one place as 50.0 %.
    EXPECT_EQ(rows[3].textA, QStringLiteral("50.0 %"));
    EXPECT_TRUE(rows[3].missingOnB);
    EXPECT_TRUE(rows[3].textB.isEmpty());
    // A tag that only one side has always differs, and the side without it has empty text.
    EXPECT_TRUE(rows[3].differs);

    // Against c, A lacks tag 411, so the model row is a missing one rather than a changed one.
    const auto withModel = compare::compareTables(a.model, c.model, compare::CompareRows::Differing);
    ASSERT_FALSE(withModel.empty());
    // The model row leads, even though its tag is the highest.
    EXPECT_EQ(withModel.front().tag, 411);
    EXPECT_TRUE(withModel.front().missingOnA);
    EXPECT_EQ(withModel.front().textB, QStringLiteral("QZN020-000"));
    // After the model, the remaining rows run in ascending tag order.
    EXPECT_TRUE(std::is_sorted(withModel.begin() + 1, withModel.end(),
                               [](const compare::CompareRow& x, const compare::CompareRow& y) { return x.tag < y.tag; }));
}

}  // namespace
}  // namespace vantrel::test
