/*
 * Looks up columns by name, ignoring the case of ASCII letters, in a table read whole from a
 * database.
 */
#include "jet/Table.h"

namespace vantrel::jet {

namespace {

char asciiLower(char c)
{
    // Only A-Z are folded; every other byte, including those of UTF-8 sequences, must match
    // exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool namesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::optional<std::size_t> Table::columnIndex(std::string_view columnName) const
{
    // Returns the first match in definition order.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (namesEqual(columns[i].name, columnName))
            return i;
    }
    return std::nullopt;
}

}  // namespace vantrel::jet
