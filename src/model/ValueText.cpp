/*
 * Converts between raw 32-bit parameter values and the decimal texts users see or type, working on
 * digit strings rather than floating point wherever a typed number is involved. splitNumber is the
 * one parser behind IsNumericText, FormatEntryText, RemoveDecimalPoint and NumericTextValue, and
 * formatRounded rounds its parts on the digits. A typed number becomes a raw value by first being
 * written with exactly the attributes' decimal places and then losing its point, so the scale
 * comes from the text itself. Computed doubles go either through FifteenDigitText into that same
 * digit rounding, or through roundHalfToEven into saturating integer conversions.
 */
#include "model/ValueText.h"

#include "model/ParamRecord.h"
#include "model/StringTables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vantrel {
namespace {

// A typed number split into its parts; digits only, no leading zeros removed.
struct NumberParts {
    // Parts of one typed number: whole keeps the digits before the point, fraction those after it,
    // both with their zeros.
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// Only the blank itself: a TAB (which only a paste can bring into an entry box) or any other
// white space makes the text not a number.
bool isBlank(QChar c) { return c == QLatin1Char(' '); }

// Returns none for anything outside the grammar: a second point, a stray character, or no digit at
// all (a lone sign, a lone point or only blanks). Leading zeros are kept, so "007.50" gives whole
// "007" and fraction "50".
std::optional<NumberParts> splitNumber(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    NumberParts parts;
    // The sign must follow the leading blanks directly; in "- 5" the blank after the sign reaches
    // the non-digit branch and the text is rejected.
    if (begin < end && (text[begin] == QLatin1Char('+') || text[begin] == QLatin1Char('-'))) {
        parts.negative = text[begin] == QLatin1Char('-');
        ++begin;
    }
    bool seenPoint = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
        } else if (c >= u'0' && c <= u'9') {
            (seenPoint ? parts.fraction : parts.whole).push_back(static_cast<char>(c));
        } else {
            return std::nullopt;
        }
    }
    if (parts.whole.empty() && parts.fraction.empty())
        return std::nullopt;
    return parts;
}

// Adds one to a string of decimal digits, growing it when it carries out of the front.
void incrementDigits(std::string& digits)
{
    // Walks from the last digit: each 9 becomes 0 and carries on, so "199" gives "200"; when every
    // digit was 9 the insert below gives "99" → "100".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string stripLeadingZeros(std::string digits)
{
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    return digits.substr(first);
}

QString formatRounded(const NumberParts& parts, int decimals)
{
    // Round the magnitude on its digits: keep `decimals` fraction digits, halves away from zero.
    std::string digits = parts.whole + parts.fraction;
    std::string fraction = parts.fraction;
    // The fraction is padded with zeros so the kept part always ends in exactly `decimals`
    // fraction digits; the digit at index decimals, present only when more were typed, decides
    // rounding. Example: "2.345" with 2 places keeps "234", sees '5' and becomes "235", i.e.
    // "2.35".
    fraction.resize(std::max<std::size_t>(fraction.size(), static_cast<std::size_t>(decimals)), '0');
    std::string kept = parts.whole + fraction.substr(0, static_cast<std::size_t>(decimals));
    if (kept.empty())
        kept = "0";
    const bool roundUp = fraction.size() > static_cast<std::size_t>(decimals) &&
                         fraction[static_cast<std::size_t>(decimals)] >= '5';
    if (roundUp)
        incrementDigits(kept);
    // Pads so at least one whole digit stays before the point: ".05" with 2 places keeps "05",
    // padded to "005", giving "0.05".
    if (kept.size() <= static_cast<std::size_t>(decimals))
        kept.insert(kept.begin(), static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');

    std::string whole = stripLeadingZeros(kept.substr(0, kept.size() - static_cast<std::size_t>(decimals)));
    std::string result = whole;
    if (decimals > 0)
        result += '.' + kept.substr(kept.size() - static_cast<std::size_t>(decimals));

    // A result made only of zeros gets no sign: "-0.001" with 2 places keeps "000" and gives
    // "0.00", not "-0.00".
    const bool isZero = result.find_first_not_of("0.") == std::string::npos;
    if (parts.negative && !isZero)
        result.insert(result.begin(), '-');
    return QString::fromLatin1(result.data(), static_cast<qsizetype>(result.size()));
}

}  // namespace

bool IsNumericText(QStringView text) { return splitNumber(text).has_value(); }

QString FormatScaledValue(std::int32_t value, std::uint32_t attributes)
{
    const int decimals = decimalsOf(attributes);
    const std::int64_t wide = value;
    // Widened to 64 bits first so that negating INT32_MIN cannot overflow.
    const std::uint64_t magnitude = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
    std::array<char, 32> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    std::string digits(buffer.data(), end);
    if (decimals > 0) {
        // The point is placed by counting digits: -5 with 2 decimals has digits "5", padded to
        // "005", then "0.05" and "-0.05".
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(digits.begin(), static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.end() - decimals, '.');
    }
    if (value < 0)
        digits.insert(digits.begin(), '-');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

QString GetUnitText(std::uint32_t attributes)
{
    switch (displayTypeOf(attributes)) {
    case DisplayTypePercent: return QStringLiteral("%");
    case DisplayTypeHertz: return QStringLiteral("Hz");
    case DisplayTypeSeconds: return QStringLiteral("Sec");
    case DisplayTypeAmps: return QStringLiteral("Amps");
    case DisplayTypeRpm: return QStringLiteral("RPM");
    case DisplayTypeVolts: return QStringLiteral("Volts");
    case DisplayTypeCelsius: return QStringLiteral("C");
    default: return {};
    }
}

QString FormatParameterValue(std::int32_t value, std::uint32_t attributes)
{
    const int type = displayTypeOf(attributes);
    if (IsEnumeratedDisplayType(type))
        return EnumText(type, value);
    switch (type) {
    case DisplayTypePercent:
    case DisplayTypeHertz:
    case DisplayTypeSeconds:
    case DisplayTypeAmps:
    case DisplayTypeRpm:
    case DisplayTypeVolts:
    case DisplayTypeCelsius:
        return FormatScaledValue(value, attributes) + QLatin1Char(' ') + GetUnitText(attributes);
    case DisplayTypeHex: {
        // Shows the 32-bit two's-complement pattern in uppercase, padded to at least four digits:
        // 255 gives "0x00FF", -1 gives "0xFFFFFFFF".
        QString digits = QString::number(static_cast<std::uint32_t>(value), 16).toUpper();
        return QStringLiteral("0x") + digits.rightJustified(4, QLatin1Char('0'));
    }
    case DisplayTypeModel:
        return ModelName(value);
    default:
        return FormatScaledValue(value, attributes);
    }
}

QStringList ParameterValueTexts(std::int32_t min, std::int32_t max, std::uint32_t attributes)
{
    QStringList texts;
    const int type = displayTypeOf(attributes);
    const int names = IsEnumeratedDisplayType(type) ? EnumValueCount : type == DisplayTypeModel ? ModelCodeCount : 0;
    for (int value = 0; value < names; ++value)
        texts += FormatParameterValue(value, attributes);
    texts += FormatParameterValue(min, attributes);
    texts += FormatParameterValue(max, attributes);
    return texts;
}

QString FormatEntryText(QStringView text, std::uint32_t attributes)
{
    const auto parts = splitNumber(text);
    if (!parts)
        return text.toString();
    return formatRounded(*parts, decimalsOf(attributes));
}

std::optional<std::int32_t> RemoveDecimalPoint(QStringView text)
{
    const auto parts = splitNumber(text);
    if (!parts)
        return std::nullopt;
    // Only significant digits count towards the cap, and more than 11 of them cannot fit in 32
    // bits. The cap keeps from_chars well within int64, so the bounds test below sees the true
    // value. Example: "-1.50" gives "150" and then -150.
    const std::string digits = stripLeadingZeros(parts->whole + parts->fraction);
    if (digits.size() > 11)
        return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = parts->negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> EntryTextToRaw(QStringView text, std::uint32_t attributes)
{
    // Rounding to the attributes' decimals fixes the scale before the point is dropped: "12.345"
    // with 2 places becomes "12.35", then 1235.
    if (!IsNumericText(text))
        return std::nullopt;
    return RemoveDecimalPoint(FormatEntryText(text, attributes));
}

std::optional<long double> NumericTextValue(QStringView text)
{
    const auto parts = splitNumber(text);
    if (!parts)
        return std::nullopt;
    // Accumulates digit by digit in long double, with no rounding to any decimal count.
    long double value = 0;
    for (char c : parts->whole)
        value = value * 10 + (c - '0');
    long double scale = 1;
    for (char c : parts->fraction) {
        scale /= 10;
        value += (c - '0') * scale;
    }
    return parts->negative ? -value : value;
}

double roundHalfToEven(double x)
{
    // Below 2^52 the fraction is exact; at and above it every double is whole already.
    const double below = std::floor(x);
    // floor keeps the fraction in [0, 1) for negatives too: -2.5 has below -3 and fraction 0.5.
    const double fraction = x - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    // fmod keeps the sign of below, so an odd value, negative or not, leaves a non-zero remainder
    // and moves up to the even neighbour: -3 becomes -2.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

namespace {

template <typename Int>
Int roundSaturating(double x)
{
    // NaN fails both range comparisons below, so it is mapped to 0 before them.
    if (std::isnan(x))
        return 0;
    const double whole = roundHalfToEven(x);
    // Checking the rounded double against the limits before casting keeps out-of-range values from
    // an undefined conversion: 40000.0 gives 32767 as int16.
    if (whole <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (whole >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(whole);
}

}  // namespace

std::int16_t roundToInt16(double x) { return roundSaturating<std::int16_t>(x); }
std::int32_t roundToInt32(double x) { return roundSaturating<std::int32_t>(x); }

QString FifteenDigitText(double x)
{
    if (!std::isfinite(x))
        return {};
    // Minus zero compares equal to 0.0, so it also gives "0" with no sign.
    if (x == 0.0)
        return QStringLiteral("0");
    // d.dddddddddddddde+XX: fifteen significant digits, rounded by the library (to nearest).
    std::array<char, 64> buffer{};
    // Precision 14 after the point gives 15 significant digits, written as one leading digit, a
    // point, the rest and an exponent such as e-05 or e+20.
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x),
                                         std::chars_format::scientific, 14);
    const std::string text(buffer.data(), end);
    const auto e = text.find('e');
    // Drops the point at index 1: 28.749999999999996 comes out as 2.87500000000000e+01, so digits
    // become "287500000000000" and exponent 1, then trailing zeros leave "2875".
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = 0;
    // from_chars rejects a leading plus, so it is skipped; a minus is read as part of the
    // exponent.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The value is 0.d1d2d3... times 10 to the power (exponent + 1).
    const int pointAt = exponent + 1;
    std::string result;
    if (pointAt <= 0) {
        result = "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        result = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        result = digits.substr(0, static_cast<std::size_t>(pointAt)) + '.' + digits.substr(static_cast<std::size_t>(pointAt));
    }
    if (x < 0)
        result.insert(result.begin(), '-');
    return QString::fromLatin1(result.data(), static_cast<qsizetype>(result.size()));
}

QString FormatComputedValue(double x, int decimals)
{
    const QString text = FifteenDigitText(x);
    if (text.isEmpty())
        return text;
    // The clamped place count is passed where FormatEntryText takes attributes, so computed values
    // round on the digits with halves away from zero, as typed entry does.
    return FormatEntryText(text, static_cast<std::uint32_t>(std::clamp(decimals, 0, 3)));
}

}  // namespace vantrel
