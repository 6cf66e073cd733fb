// Conversions between raw values and the texts a user sees or types. Numbers use a point as
// the decimal separator and no grouping, whatever the desktop's locale says.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace vantrel {

// The one grammar for typed numbers: optional blanks (" ", no other white space) around, an
// optional sign directly before the number, digits with at most one point and at least one
// digit ("5.", ".5", "-.5").
bool IsNumericText(QStringView text);

QString FormatParameterValue(std::int32_t value, std::uint32_t attributes);
// The texts a parameter with these limits shows at their widest: each name of its list (each drive
// model name for a model code) and its value at either limit, where its numbers are longest.
QStringList ParameterValueTexts(std::int32_t min, std::int32_t max, std::uint32_t attributes);
QString FormatScaledValue(std::int32_t value, std::uint32_t attributes);
QString GetUnitText(std::uint32_t attributes);

// The typed number written with exactly the attributes' decimal places, rounded on the digits
// with halves away from zero. A text that is not a number comes back unchanged.
QString FormatEntryText(QStringView text, std::uint32_t attributes);

// The integer the text gives once its first point is removed; none when it is not a number or
// does not fit in 32 bits.
std::optional<std::int32_t> RemoveDecimalPoint(QStringView text);

// The raw value of a typed number; none when the text is not a number or the value does not
// fit in 32 bits.
std::optional<std::int32_t> EntryTextToRaw(QStringView text, std::uint32_t attributes);

// The typed number as a value for comparisons (IsWithinLimits); none when not numeric.
std::optional<long double> NumericTextValue(QStringView text);

// The nearest whole number, a tie going to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5
// gives -2). The one rounding of its kind in the program; it does not depend on the floating-point
// rounding mode. The result is still a double: the caller checks its range before converting.
double roundHalfToEven(double x);

// A computed number as a whole number of the target width: rounded half to even, then held at
// the nearest end of the range when it lies outside; not a number gives 0.
std::int16_t roundToInt16(double x);
std::int32_t roundToInt32(double x);

// A computed number as decimal text of at most 15 significant digits: plain digits and point,
// never an exponent, no trailing zeros or trailing point, "0" for minus zero (28.749999999999996
// gives "28.75", 1e20 gives "100000000000000000000"). Infinity and not a number give the empty
// text, which is not numeric, so no conversion takes a value from it.
QString FifteenDigitText(double x);

// A computed number shown with the given decimal places (0 to 3): its 15-digit text rounded on
// the digits with halves away from zero, as FormatEntryText does (1228.5 gives "1229"); a result
// that rounds to zero carries no sign (-0.0024 with one place gives "0.0"). Not a number or
// infinite gives the empty text.
QString FormatComputedValue(double x, int decimals);

}  // namespace vantrel
