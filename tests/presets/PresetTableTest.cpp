// The table parser: what a good row becomes, and one small table for each rule it enforces.
#include "presets/PresetTable.h"

#include "model/StringTables.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vantrel {
namespace {

const std::string kHeader = "tag\tname\ttype\tdecimals\tflags\tmin\tmax\tpreset\tnote\n";

// Rows are written with "|" between the fields to keep the cases readable.
std::string rows(std::string text)
{
    // Every '|' becomes a tab, so no case can carry a literal '|' inside a field. A row's field
    // count is its '|' count plus one; for example "0|A|Number|0|-|0|1" gives the 7 fields that
    // TooFewFields expects to be refused.
    for (char& c : text)
        if (c == '|')
            c = '\t';
    return text;
}

std::string table(const std::string& body) { return kHeader + rows(body); }

// Passes the string's bytes and size to the parser. minimumLastTag defaults to 0 so that one- or
// two-row tables are not refused for ending too early; only EndsBelowLastNamedTag passes
// PresetTableLastNamedTag.
PresetTableResult read(const std::string& text, int minimumLastTag = 0)
{
    return readPresetTable(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), minimumLastTag);
}

TEST(PresetTable, RowBecomesRecordWithValueEqualToPreset)
{
    // Row 0 ends with a note containing blanks, and row 1 ends with an empty note after its tab.
    // Row 2 stops after the preset with no note field at all. All three row shapes are accepted.
    const auto result = read(table("0|Unassigned|Number|0|-|-32768|32767|0|link value 0 means none\n"
                                   "1|Forward Limit|Percent|2|-|-100.00|150.00|-12.50|\n"
                                   "2|Destination|ParameterNumber|0|link|0|UB|1\n"));
    ASSERT_TRUE(result.ok()) << result.Error->Reason.toStdString();
    ASSERT_EQ(result.Records.size(), 3u);
    const ParamRecord& r = result.Records[1];
    EXPECT_EQ(r.Name, QStringLiteral("Forward Limit"));
    // With 2 decimals, numbers are stored raw as scaled integers: -100.00 becomes -10000, 150.00
    // becomes 15000 and -12.50 becomes -1250.
    EXPECT_EQ(r.Min, -10000);
    EXPECT_EQ(r.Max, 15000);
    EXPECT_EQ(r.Preset, -1250);
    EXPECT_EQ(r.Value, -1250);
    // The decimals count sits in the low bits and the display type is multiplied by 32. This row's
    // attributes are therefore 2 plus 32 times the Percent code, and the "-" flags add no bits.
    EXPECT_EQ(r.Attributes, 2u + 32u * DisplayTypePercent);
    EXPECT_EQ(r.ReadFlag, 0);
    EXPECT_EQ(r.WriteFlag, 0);
    // UB is the table's last tag, whatever the table's length.
    EXPECT_EQ(result.Records[2].Max, 2);
}

// One row's type, decimals and flags as written, with the attributes word they must combine into.
struct AttributeCase {
    const char* type;
    const char* decimals;
    const char* flags;
    std::uint32_t attributes;
};

TEST(PresetTable, AttributesComposeDecimalsFlagsAndType)
{
    // Flags add single bits: Hex with ro,unsigned gives 8 + 2048 + 544, the last term being 17 *
    // 32. A type may also be written as a bare code up to 31, so "31" contributes 31 * 32 = 992
    // and "13" yields 416. ParameterNumber with no flags and no decimals gives 0.
    const AttributeCase cases[] = {
        {"ParameterNumber", "0", "-", 0},
        {"Percent", "3", "-", 3 + 32},
        {"Number", "0", "ro", 8 + 320},
        {"Model", "0", "icr", 16 + 640},
        {"ParameterNumber", "0", "link", 1024},
        {"Hex", "0", "ro,unsigned", 8 + 2048 + 544},
        {"Polarity", "0", "relink,icr", 16 + 4096 + 64},
        {"EncoderLines", "0", "-", 768},
        {"31", "1", "link,unsigned,relink,ro", 1 + 8 + 1024 + 2048 + 4096 + 992},
        {"13", "0", "-", 416},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.flags);
        const std::string dec = c.decimals;
        // Builds a zero written with exactly the case's decimals, so "3" gives "0.000". The parser
        // refuses numbers with more or fewer digits after the point than the row's decimals.
        const std::string zero = dec == "0" ? "0" : "0." + std::string(static_cast<std::size_t>(dec[0] - '0'), '0');
        // Min, max and preset are all this zero and the note is empty, so only the attributes can
        // differ between cases.
        const auto result = read(table("0|A|" + std::string(c.type) + "|" + dec + "|" + c.flags + "|" + zero + "|" +
                                       zero + "|" + zero + "|\n"));
        ASSERT_TRUE(result.ok()) << result.Error->Reason.toStdString();
        EXPECT_EQ(result.Records[0].Attributes, c.attributes);
    }
}

TEST(PresetTable, CommentsBlankLinesAndMissingNoteAreAccepted)
{
    // Comment lines starting with '#' and blank lines are skipped both before the header and
    // between rows. The note may hold quotes and non-ASCII UTF-8, which names may not.
    const std::string text = "# comment before the header\n\n" + kHeader +
                             rows("# a comment between rows\n"
                                  "0|A|Number|0|-|0|1|1\n"
                                  "\n"
                                  "1|B|Seconds|1|-|0.0|300.0|5.0|note with \"quotes\" and ümlauts\n");
    const auto result = read(text);
    ASSERT_TRUE(result.ok()) << result.Error->Reason.toStdString();
    ASSERT_EQ(result.Records.size(), 2u);
    // Seconds with 1 decimal stores "5.0" as raw 50.
    EXPECT_EQ(result.Records[1].Preset, 50);
}

TEST(PresetTable, MessageNamesFileAndLine)
{
    const auto result = read(table("0|A|Number|0|-|0|1|1|\n1|A|Number|0|-|0|1|1|\n"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(presetTableMessage(QStringLiteral("data/presets.tsv"), *result.Error),
              QStringLiteral("data/presets.tsv:3: name \"A\" is already used on line 2"));
}

// One refused table: its case name, its text, the expected line of the error, a fragment the
// reason must contain, and the lowest last tag to demand.
struct BadTable {
    const char* name;
    std::string text;
    int line;
    const char* reason;  // a part of the message that names the fault
    int minimumLastTag = 0;
};

// Keeps CTest's case names readable.
void PrintTo(const BadTable& c, std::ostream* os) { *os << c.name; }

class BadPresetTable : public testing::TestWithParam<BadTable> {};

// A refused table yields no records at all, not even the rows before the fault. Its error names
// the line and a reason containing the case's fragment.
TEST_P(BadPresetTable, IsRefusedAtItsLine)
{
    const BadTable& c = GetParam();
    const auto result = read(c.text, c.minimumLastTag);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.Records.empty());
    EXPECT_EQ(result.Error->Line, c.line);
    EXPECT_TRUE(result.Error->Reason.contains(QString::fromUtf8(c.reason))) << result.Error->Reason.toStdString();
}

// A 41-character name, which the NameTooLong case expects to be refused.
const std::string kName41(41, 'N');

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPresetTable,
    testing::Values(
        // The header and the shape of the text.
        BadTable{"Empty", "", 1, "no header"},
        BadTable{"OnlyComments", "# nothing\n\n", 2, "no header"},
        BadTable{"HeaderWithBlanks", "tag name type decimals flags min max preset note\n", 1, "header"},
        BadTable{"HeaderMissingNote", "tag\tname\ttype\tdecimals\tflags\tmin\tmax\tpreset\n", 1, "header"},
        BadTable{"NoRows", kHeader, 1, "no rows"},
        BadTable{"CarriageReturn", table("0|A|Number|0|-|0|1|0|\r\n"), 2, "carriage return"},
        BadTable{"NotUtf8", table("0|A|Number|0|-|0|1|0|caf\xe9\n"), 2, "UTF-8"},
        BadTable{"NotUtf8MidLine", table("0|A|Number|0|-|0|1|0|\xff note\n"), 2, "UTF-8"},
        BadTable{"TooFewFields", table("0|A|Number|0|-|0|1\n"), 2, "7 fields"},
        BadTable{"TabInNote", table("0|A|Number|0|-|0|1|0|a|b\n"), 2, "10 fields"},
        // Tags: from 0, in order, no gaps, up to the highest tag the program names.
        BadTable{"FirstTagNotZero", table("1|A|Number|0|-|0|1|0|\n"), 2, "tag 1 where tag 0 is expected"},
        BadTable{"Gap", table("0|A|Number|0|-|0|1|0|\n2|B|Number|0|-|0|1|0|\n"), 3, "tag 2 where tag 1"},
        BadTable{"Repeated", table("0|A|Number|0|-|0|1|0|\n0|B|Number|0|-|0|1|0|\n"), 3, "tag 0 where tag 1"},
        BadTable{"TagNotDecimal", table("x|A|Number|0|-|0|1|0|\n"), 2, "not a decimal tag"},
        BadTable{"NegativeTag", table("-0|A|Number|0|-|0|1|0|\n"), 2, "not a decimal tag"},
        BadTable{"EndsBelowLastNamedTag", table("0|A|Number|0|-|0|1|0|\n"), 2, "ends at tag 0; it must reach tag 433",
                 PresetTableLastNamedTag},
        // Names.
        BadTable{"EmptyName", table("0||Number|0|-|0|1|0|\n"), 2, "name is empty"},
        BadTable{"NameTooLong", table("0|" + kName41 + "|Number|0|-|0|1|0|\n"), 2, "41 characters"},
        BadTable{"LeadingBlank", table("0| A|Number|0|-|0|1|0|\n"), 2, "starts or ends with a blank"},
        BadTable{"TrailingBlank", table("0|A |Number|0|-|0|1|0|\n"), 2, "starts or ends with a blank"},
        BadTable{"NonAsciiName", table("0|Temp \xc2\xb0" "C|Number|0|-|0|1|0|\n"), 2, "printable ASCII"},
        BadTable{"ControlCharacterName", table("0|A\x7f|Number|0|-|0|1|0|\n"), 2, "printable ASCII"},
        BadTable{"DuplicateName", table("0|A|Number|0|-|0|1|0|\n1|A|Number|0|-|0|1|0|\n"), 3, "already used on line 2"},
        // Types, decimals and flags.
        BadTable{"UnknownType", table("0|A|Percentage|0|-|0|1|0|\n"), 2, "unknown type \"Percentage\""},
        BadTable{"TypeCodeAbove31", table("0|A|32|0|-|0|1|0|\n"), 2, "unknown type \"32\""},
        BadTable{"TypeWithPrefix", table("0|A|DisplayTypeNumber|0|-|0|1|0|\n"), 2, "unknown type"},
        BadTable{"DecimalsAbove3", table("0|A|Number|4|-|0|1|0|\n"), 2, "decimals \"4\""},
        BadTable{"DecimalsNotNumber", table("0|A|Number|two|-|0|1|0|\n"), 2, "decimals \"two\""},
        BadTable{"UnknownFlag", table("0|A|Number|0|rw|0|1|0|\n"), 2, "unknown flag \"rw\""},
        BadTable{"EmptyFlags", table("0|A|Number|0||0|1|0|\n"), 2, "unknown flag \"\""},
        BadTable{"TrailingComma", table("0|A|Number|0|ro,|0|1|0|\n"), 2, "unknown flag \"\""},
        BadTable{"BlankAfterComma", table("0|A|Number|0|ro, link|0|1|0|\n"), 2, "unknown flag \" link\""},
        BadTable{"FlagTwice", table("0|A|Number|0|ro,ro|0|1|0|\n"), 2, "given twice"},
        BadTable{"ReadOnlyAndIcr", table("0|A|Number|0|icr,ro|0|1|0|\n"), 2, "ro and icr"},
        // Numbers are written as shown: the strict grammar, then exactly the row's decimals.
        BadTable{"MinNotNumber", table("0|A|Number|0|-|abc|1|0|\n"), 2, "min \"abc\" is not a number"},
        BadTable{"CommaDecimal", table("0|A|Percent|2|-|0,00|1.00|0.00|\n"), 2, "min \"0,00\" is not a number"},
        BadTable{"MinIsUB", table("0|A|Number|0|-|UB|1|0|\n"), 2, "min \"UB\" is not a number"},
        BadTable{"PresetIsUB", table("0|A|Number|0|-|0|1|UB|\n"), 2, "preset \"UB\" is not a number"},
        BadTable{"TooFewDecimals", table("0|A|Percent|2|-|-100.00|100.00|5.0|\n"), 2, "exactly 2 digits after the point: \"5.00\""},
        BadTable{"TooManyDecimals", table("0|A|Seconds|1|-|0.0|300.00|5.0|\n"), 2, "max \"300.00\" must be written"},
        BadTable{"PointWithNoDecimals", table("0|A|Number|0|-|0|4095.0|0|\n"), 2, "max \"4095.0\" must be written"},
        BadTable{"MissingDecimals", table("0|A|Number|1|-|0|1.0|0.0|\n"), 2, "min \"0\" must be written"},
        BadTable{"PlusSign", table("0|A|Number|0|-|0|+5|0|\n"), 2, "max \"+5\" must be written"},
        BadTable{"LeadingZero", table("0|A|Number|0|-|0|05|0|\n"), 2, "max \"05\" must be written"},
        BadTable{"NegativeZero", table("0|A|Percent|2|-|-0.00|1.00|0.00|\n"), 2, "min \"-0.00\" must be written"},
        BadTable{"SurroundingBlank", table("0|A|Number|0|-|0| 1|0|\n"), 2, "max \" 1\" must be written"},
        BadTable{"Beyond32Bits", table("0|A|Number|0|-|0|99999999999|0|\n"), 2, "does not fit in 32 bits"},
        // Everything travels as a 16-bit word on the serial line.
        BadTable{"SignedBelowRange", table("0|A|Number|0|-|-32769|0|0|\n"), 2, "min -32769 (raw -32769) does not fit the serial line's signed"},
        BadTable{"SignedAboveRange", table("0|A|Hertz|0|-|0|60000|0|\n"), 2, "max 60000 (raw 60000) does not fit the serial line's signed"},
        BadTable{"ScaledAboveRange", table("0|A|Percent|2|-|0.00|400.00|0.00|\n"), 2, "max 400.00 (raw 40000)"},
        BadTable{"UnsignedNegative", table("0|A|Hex|0|unsigned|-1|65535|0|\n"), 2, "min -1 (raw -1) does not fit the serial line's unsigned"},
        BadTable{"UnsignedAboveRange", table("0|A|Hex|0|unsigned|0|65536|0|\n"), 2, "max 65536"},
        BadTable{"PresetAboveRange", table("0|A|Number|0|-|-32768|32767|40000|\n"), 2, "preset 40000"},
        // The preset lies within the limits, which are in order.
        BadTable{"MinAboveMax", table("0|A|Number|0|-|5|4|4|\n"), 2, "min 5 is above max 4"},
        BadTable{"PresetBelowMin", table("0|A|Percent|2|-|0.00|100.00|-0.01|\n"), 2, "preset -0.01 lies outside min 0.00 to max 100.00"},
        BadTable{"PresetAboveMax", table("0|A|Seconds|1|-|0.0|60.0|60.1|\n"), 2, "preset 60.1 lies outside"},
        BadTable{"PresetAboveUB", table("0|A|ParameterNumber|0|link|0|UB|1|\n"), 2, "preset 1 lies outside min 0 to max 0"},
        BadTable{"ErrorOnLaterRowNamesItsLine",
                 "# comment\n" + table("0|A|Number|0|-|0|1|0|\n\n# more\n1|B|Number|0|-|0|1|2|\n"), 6, "preset 2"}),
    [](const testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
