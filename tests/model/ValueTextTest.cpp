// Value texts, entry conversions and the numeric grammar.
#include "model/ValueText.h"
#include "model/StringTables.h"
#include "support/PresetTableBuilder.h"

#include <gtest/gtest.h>

#include <limits>

#include <climits>

namespace vantrel {
namespace {

using test::Attr;

// A raw value, packed attribute bits and the exact display text expected.
struct FormatCase {
    std::int32_t value;
    std::uint32_t attributes;
    const char* text;
};

// Names each parameter case by value and attributes in failure output.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " attr " << c.attributes; }

class FormatParameterValueTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatParameterValueTest, GivesTheDisplayText)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatParameterValue(c.value, c.attributes).toStdString(), c.text);
}

// The decimals attribute scales the raw value, so 1234 with one decimal reads 123.4. INT32_MIN
// with two decimals prints in full, with no overflow on the sign. Hex pads to four digits and
// shows negatives as 32-bit two's complement, so -1 gives FFFFFFFF. Model codes 11, 16, 32, 33 and
// -1 have no name and read "Undefined".
INSTANTIATE_TEST_SUITE_P(
    ValueText, FormatParameterValueTest,
    ::testing::Values(
        // Units, each with its blank.
        FormatCase{1234, Attr().type(DisplayTypeHertz).decimals(1), "123.4 Hz"},
        FormatCase{-50, Attr().type(DisplayTypePercent).decimals(1), "-5.0 %"},
        FormatCase{7, Attr().type(DisplayTypeSeconds), "7 Sec"},
        FormatCase{510, Attr().type(DisplayTypeAmps), "510 Amps"},
        FormatCase{-1750, Attr().type(DisplayTypeRpm), "-1750 RPM"},
        FormatCase{2400, Attr().type(DisplayTypeVolts).decimals(1), "240.0 Volts"},
        FormatCase{45, Attr().type(DisplayTypeCelsius), "45 C"},
        // Scaled numbers between -1 and 0, and decimals 1 to 3.
        FormatCase{-5, Attr().type(DisplayTypeNumber).decimals(2), "-0.05"},
        FormatCase{5, Attr().type(DisplayTypeNumber).decimals(2), "0.05"},
        FormatCase{-1, Attr().type(DisplayTypeNumber).decimals(3), "-0.001"},
        FormatCase{2000, Attr().type(DisplayTypeNumber).decimals(3), "2.000"},
        FormatCase{INT32_MIN, Attr().type(DisplayTypeNumber).decimals(2), "-21474836.48"},
        FormatCase{INT32_MAX, Attr().type(DisplayTypeNumber), "2147483647"},
        // Plain number types and the parameter number: no unit, no name.
        FormatCase{23, Attr().type(DisplayTypeParameterNumber), "23"},
        FormatCase{-5, Attr().type(13), "-5"},
        FormatCase{12, Attr().type(23).decimals(1), "1.2"},
        FormatCase{99, Attr().type(31), "99"},
        // Enumerations: the entry, or empty without one.
        FormatCase{2, Attr().type(DisplayTypeStopMode), "Coast"},
        FormatCase{3, Attr().type(DisplayTypeEncoderLines), "2048"},
        FormatCase{4, Attr().type(DisplayTypeEncoderLines), ""},
        FormatCase{3, Attr().type(DisplayTypeFeedback), ""},
        FormatCase{2, Attr().type(DisplayTypePolarity), ""},
        FormatCase{-1, Attr().type(DisplayTypeBoolean), ""},
        FormatCase{1, Attr().type(DisplayTypeAutoOn), "On"},
        FormatCase{0, Attr().type(DisplayTypeWireMode), "3 Wire"},
        FormatCase{1, Attr().type(DisplayTypeTachType), "AC"},
        // Hexadecimal: at least four digits, two's complement for negatives.
        FormatCase{0, Attr().type(DisplayTypeHex), "0x0000"},
        FormatCase{255, Attr().type(DisplayTypeHex), "0x00FF"},
        FormatCase{4660, Attr().type(DisplayTypeHex), "0x1234"},
        FormatCase{65536, Attr().type(DisplayTypeHex), "0x10000"},
        FormatCase{-1, Attr().type(DisplayTypeHex), "0xFFFFFFFF"},
        FormatCase{INT32_MIN, Attr().type(DisplayTypeHex), "0x80000000"},
        FormatCase{INT32_MAX, Attr().type(DisplayTypeHex), "0x7FFFFFFF"},
        // Model names inside and outside the table.
        FormatCase{17, Attr().type(DisplayTypeModel), "QZN020-000"},
        FormatCase{1, Attr().type(DisplayTypeModel), "QZR020-000"},
        FormatCase{10, Attr().type(DisplayTypeModel), "QZR300-000"},
        FormatCase{26, Attr().type(DisplayTypeModel), "QZN300-000"},
        FormatCase{27, Attr().type(DisplayTypeModel), "QZN150-000"},
        FormatCase{11, Attr().type(DisplayTypeModel), "Undefined"},
        FormatCase{16, Attr().type(DisplayTypeModel), "Undefined"},
        FormatCase{32, Attr().type(DisplayTypeModel), "Undefined"},
        FormatCase{33, Attr().type(DisplayTypeModel), "Undefined"},
        FormatCase{-1, Attr().type(DisplayTypeModel), "Undefined"}));

// Each lookup gives an empty text just past its last entry and for negative indexes.
TEST(StringTables, LookupsAtTheirEdges)
{
    EXPECT_EQ(DriveStateName(0), "Stop");
    EXPECT_EQ(DriveStateName(8), "EStop");
    EXPECT_EQ(DriveStateName(9), "");
    EXPECT_EQ(DriveStateName(-1), "");
    EXPECT_EQ(DayName(0), "Null");
    EXPECT_EQ(DayName(1), "Sunday");
    EXPECT_EQ(DayName(7), "Saturday");
    EXPECT_EQ(DayName(8), "");
    EXPECT_EQ(AccessKindName(4), "Destination-Read Only");
    EXPECT_EQ(AccessKindName(5), "EMPTY");
    EXPECT_EQ(AccessKindName(6), "");
    EXPECT_EQ(DriveTypeName(1), "Non-regenerative");
    EXPECT_EQ(EnumText(1, 0), "%");
    EXPECT_EQ(EnumText(25, 0), "");
}

TEST(ValueText, UnitTextOnlyForUnitTypes)
{
    // Only types 1, 11, 12, 14, 15, 16 and 18 have a unit; every other type up to 31 gives an
    // empty one.
    for (int type = 0; type < 32; ++type) {
        const QString unit = GetUnitText(Attr().type(type));
        const bool hasUnit = type == 1 || type == 11 || type == 12 || type == 14 || type == 15 ||
                             type == 16 || type == 18;
        EXPECT_EQ(!unit.isEmpty(), hasUnit) << "type " << type;
    }
}

TEST(NumericGrammar, AcceptsAndRejects)
{
    // At least one digit is needed, with an optional sign and at most one point; blanks around the
    // number are allowed. There is no range limit, so twenty nines still count as a number.
    for (const char* text : {"0", "5", "5.", ".5", "-.5", "+5", "-12.30", "  7  ", " -1.5", "007",
                             "99999999999999999999"})
        EXPECT_TRUE(IsNumericText(QString::fromLatin1(text))) << text;
    // Blanks are the only white space around a number: a pasted TAB, line break or no-break
    // space makes the entry not a number.
    for (const char* text : {"", " ", ".", "-", "+", "1.2.3", "1,5", "1e5", "&H10", "$5", "- 5", "5-",
                             "1 000", "0x10", "abc", "--5", "+-5", "\t1.5", "1.5\t", " \t7", "7\r\n", "\n7",
                             "\xA0" "7"})
        EXPECT_FALSE(IsNumericText(QString::fromLatin1(text))) << text;
}

// The typed text, the decimals, the text that FormatEntryText should give, and the raw value, or
// none when the text is not a number or falls outside int32.
struct EntryCase {
    const char* typed;
    int decimals;
    const char* formatted;
    std::optional<std::int32_t> raw;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << '"' << c.typed << "\" d" << c.decimals; }

class EntryTextTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryTextTest, FormatsAndConverts)
{
    const EntryCase& c = GetParam();
    const std::uint32_t attributes = Attr().type(DisplayTypeNumber).decimals(c.decimals);
    EXPECT_EQ(FormatEntryText(QString::fromLatin1(c.typed), attributes).toStdString(), c.formatted);
    EXPECT_EQ(EntryTextToRaw(QString::fromLatin1(c.typed), attributes), c.raw);
    // Checks the round trip: the raw value formats back to the same entry text.
    if (c.raw) {  // the raw value formats back to the same text
        EXPECT_EQ(FormatScaledValue(*c.raw, attributes).toStdString(), c.formatted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ValueText, EntryTextTest,
    ::testing::Values(
        // The worked examples.
        EntryCase{"12.3", 2, "12.30", 1230}, EntryCase{"5", 1, "5.0", 50}, EntryCase{"0.05", 2, "0.05", 5},
        EntryCase{"-1.5", 1, "-1.5", -15}, EntryCase{"7.26", 1, "7.3", 73}, EntryCase{"12.6", 0, "13", 13},
        EntryCase{".5", 1, "0.5", 5}, EntryCase{"0", 3, "0.000", 0},
        // Rounding on the digits, halves away from zero.
        EntryCase{"1.005", 2, "1.01", 101}, EntryCase{"-1.005", 2, "-1.01", -101},
        EntryCase{"2.5", 0, "3", 3}, EntryCase{"-2.5", 0, "-3", -3}, EntryCase{"9.96", 1, "10.0", 100},
        EntryCase{"99.995", 2, "100.00", 10000}, EntryCase{"5.", 2, "5.00", 500},
        EntryCase{"-.5", 0, "-1", -1}, EntryCase{" +3.14159 ", 3, "3.142", 3142}, EntryCase{"007.50", 1, "7.5", 75},
        // Negative zero loses its sign.
        EntryCase{"-0.04", 1, "0.0", 0}, EntryCase{"-0", 0, "0", 0},
        // The int32 edges, and just past them.
        EntryCase{"2147483647", 0, "2147483647", INT32_MAX}, EntryCase{"-2147483648", 0, "-2147483648", INT32_MIN},
        EntryCase{"2147483648", 0, "2147483648", std::nullopt},
        EntryCase{"21474836.48", 2, "21474836.48", std::nullopt},
        EntryCase{"99999999999", 0, "99999999999", std::nullopt},
        EntryCase{"2147483647.4", 0, "2147483647", INT32_MAX},
        EntryCase{"2147483647.5", 0, "2147483648", std::nullopt},
        // Not a number: unchanged text, no value.
        EntryCase{"1.2.3", 1, "1.2.3", std::nullopt}, EntryCase{"abc", 2, "abc", std::nullopt},
        EntryCase{"", 0, "", std::nullopt}));

TEST(ValueText, RemoveDecimalPointDeletesTheFirstPoint)
{
    // The point is dropped and the digits read as one integer: "12.30" gives 1230 and "-0.05"
    // gives -5. A second point gives no value.
    EXPECT_EQ(RemoveDecimalPoint(u"12.30"), 1230);
    EXPECT_EQ(RemoveDecimalPoint(u"-0.05"), -5);
    EXPECT_EQ(RemoveDecimalPoint(u"7"), 7);
    EXPECT_EQ(RemoveDecimalPoint(u"1.2.3"), std::nullopt);
}

TEST(ValueText, RoundHalfToEvenTakesTheEvenNeighbourOnlyAtAnExactTie)
{
    struct Case {
        double x;
        double rounded;
    };
    // Only an exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values just off
    // a half round normally, and 0.49999999999999994 stays 0.
    const Case cases[] = {
        {2.5, 2.0}, {3.5, 4.0}, {0.5, 0.0}, {1.5, 2.0}, {2047.5, 2048.0}, {-2.5, -2.0}, {-3.5, -4.0},
        {-0.5, 0.0}, {2.4999999999999996, 2.0}, {2.5000000000000004, 3.0},
        {0.49999999999999994, 0.0},  // adding a half first would give 1
        {12.9, 13.0}, {-12.9, -13.0}, {12.1, 12.0}, {4503599627370495.5, 4503599627370496.0},
        {9007199254740993.0, 9007199254740992.0},  // already whole (the literal rounds to 2^53)
        {-2147483648.5, -2147483648.0}, {2147483647.5, 2147483648.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfToEven(c.x), c.rounded) << c.x;
}

TEST(ValueText, WholeNumbersOfATargetWidthRoundHalfToEvenAndSaturate)
{
    struct Case {
        double x;
        std::int16_t to16;
        std::int32_t to32;
    };
    // Rounding is half to even first, then the result is clamped to the target width. So 32767.5
    // gives 32768 as int32 but 32767 as int16. Infinity clamps to the maximum, and NaN gives 0.
    const Case cases[] = {
        {2.5, 2, 2}, {3.5, 4, 4}, {-2.5, -2, -2}, {1749.5, 1750, 1750}, {1750.5, 1750, 1750},
        {32767.5, 32767, 32768}, {-32768.5, -32768, -32768}, {40000.0, 32767, 40000},
        {-40000.0, -32768, -40000}, {2147483647.5, 32767, 2147483647}, {-3.0e12, -32768, INT32_MIN},
        {std::numeric_limits<double>::infinity(), 32767, INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundToInt16(c.x), c.to16) << c.x;
        EXPECT_EQ(roundToInt32(c.x), c.to32) << c.x;
    }
}

TEST(ValueText, FifteenDigitTextIsPlainDecimalWithoutArtefacts)
{
    struct Case {
        double x;
        const char* text;
    };
    // Fifteen significant digits in plain decimal with no exponent. 28.749999999999996 reads
    // 28.75, and 123456789012345678 reads 123456789012346000. Negative zero reads "0", and
    // infinity and NaN read empty.
    const Case cases[] = {
        {2.3 / 8 * 100, "28.75"},        // 28.749999999999996
        {2.4 / 8 * 100, "30"},
        {0.1 + 0.2, "0.3"},
        {6.0 / 8 * 100, "75"},
        {3.0 / 8 * 100, "37.5"},
        {-1750.0 / 1750 * 100, "-100"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3 * 1000, "666.666666666667"},
        {-0.0, "0"},
        {0.0, "0"},
        {-1e-20, "-0.00000000000000000001"},
        {1e20, "100000000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {0.000125, "0.000125"},
        {210.0, "210"},
        {std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FifteenDigitText(c.x), QString::fromLatin1(c.text)) << c.x;
}

TEST(ValueText, ComputedValuesRoundTheirFifteenDigitTextHalfAwayFromZero)
{
    struct Case {
        double x;
        int decimals;
        const char* text;
    };
    // The fifteen-digit text is rounded half away from zero. So 1.005, stored just below, gives
    // 1.01, and 3.0/10*4095 = 1228.5 gives 1229. A result that rounds to zero, such as -0.004,
    // shows no minus sign.
    const Case cases[] = {
        {1228.5, 0, "1229"},  // half to even would give 1228
        {-1228.5, 0, "-1229"},
        {3.0 / 10 * 4095, 0, "1229"},   // 3 V of a unipolar input in counts
        {1.005, 2, "1.01"},             // 1.00499999999999989... as a double
        {2.3 / 8 * 100, 2, "28.75"},
        {-0.004, 2, "0.00"},
        {7.0, 3, "7.000"},
        {std::numeric_limits<double>::infinity(), 2, ""},
        {2048.0 / 4095 * 20, 2, "10.00"},
        {4095.0 / 4095 * 10, 2, "10.00"},
        {-2048.0 / 2047 * 20, 2, "-20.01"},
        {2048.0 / 4095 * 10, 1, "5.0"},
        {-1.0 / 4095 * 10, 1, "0.0"},  // rounds to zero: no sign
        {-0.05, 1, "-0.1"},            // a half goes away from zero
        {0.125, 2, "0.13"},
        {-0.0, 2, "0.00"},
        {123456789.0, 0, "123456789"},
        {1.5e-7, 2, "0.00"},
        {std::numeric_limits<double>::quiet_NaN(), 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatComputedValue(c.x, c.decimals), QString::fromLatin1(c.text)) << c.x;
}

}  // namespace
}  // namespace vantrel
