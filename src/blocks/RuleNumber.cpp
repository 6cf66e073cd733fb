/*
 * Parses value-box text into exact scaled integers and works out 2a + b with halves rounded to
 * even, without floating point. readDecimal takes only text that IsNumericText accepts, gathers
 * the digits into a mantissa and counts the fraction digits as the scale. twoBitSelection brings
 * both numbers to the larger scale, checks every multiply and add for overflow, and then rounds.
 */
#include "blocks/RuleNumber.h"

#include "model/ValueText.h"

#include <algorithm>

namespace vantrel::blocks {
namespace {

constexpr int kMaxDigits = 17;  // leaves room for 2a + b at a common scale

// No overflow check is made here; callers keep n at 17 or less, and 10^17 fits in 64 bits.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}  // namespace

std::optional<Decimal> readDecimal(QStringView text)
{
    if (!IsNumericText(text))
        return std::nullopt;
    Decimal d;
    bool negative = false;
    bool fraction = false;
    int digits = 0;
    // The sign and point are noted wherever they stand; IsNumericText has already decided whether
    // their places are valid.
    for (QChar c : text) {
        if (c == QLatin1Char('-')) {
            negative = true;
        } else if (c == QLatin1Char('.')) {
            fraction = true;
        } else if (c.isDigit()) {
            // "007.50" gives mantissa 750 with scale 2; zeros after the point always count.
            if (d.mantissa == 0 && c == QLatin1Char('0') && !fraction) {
                continue;  // leading zeros add nothing
            }
            if (++digits > kMaxDigits)
                return std::nullopt;
            d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
            if (fraction)
                ++d.scale;
        }
    }
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

std::optional<std::int64_t> twoBitSelection(QStringView a, QStringView b)
{
    const std::optional<Decimal> da = readDecimal(a);
    const std::optional<Decimal> db = readDecimal(b);
    if (!da || !db)
        return std::nullopt;
    // For a "1.5" and b "0.25" the scale is 2: a2 = 300, b1 = 25, sum 325, unit 100, so whole is 3
    // and rest 25 rounds down to 3.
    const int scale = std::max(da->scale, db->scale);
    if (scale > kMaxDigits)
        return std::nullopt;
    const std::int64_t unit = pow10(scale);
    std::int64_t a2 = 0;
    std::int64_t b1 = 0;
    std::int64_t sum = 0;
    if (__builtin_mul_overflow(2 * da->mantissa, pow10(scale - da->scale), &a2) ||
        __builtin_mul_overflow(db->mantissa, pow10(scale - db->scale), &b1) || __builtin_add_overflow(a2, b1, &sum))
        return std::nullopt;
    // Division truncates, so rest has the sum's sign; its magnitude is doubled to compare against
    // unit.
    std::int64_t whole = sum / unit;  // toward zero
    const std::int64_t rest = sum % unit;
    const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
    const int sign = sum < 0 ? -1 : 1;
    // An exact half goes to even: 250 gives 2, 350 gives 4, and -350 gives -4.
    if (twice > unit || (twice == unit && whole % 2 != 0))
        whole += sign;
    return whole;
}

}  // namespace vantrel::blocks
