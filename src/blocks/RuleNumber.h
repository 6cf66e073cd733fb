// Numbers read from the texts of value boxes for the switch rules: the program's entry grammar,
// kept as exact scaled integers, so that halves round the same way on every machine.
#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>

namespace vantrel::blocks {

struct Decimal {
    std::int64_t mantissa = 0;  // the value times 10^scale
    int scale = 0;
};

// The text as a number, or nothing when it is not one (or has more digits than 64 bits hold).
std::optional<Decimal> readDecimal(QStringView text);

// 2 x a + b, rounded to the nearest whole number, halves to the even neighbour.
std::optional<std::int64_t> twoBitSelection(QStringView a, QStringView b);

}  // namespace vantrel::blocks
