// Runs the mdbtools programs and node for the interop and corpus tests, and shapes our values
// the way mdb-export prints them.
#pragma once

#include "jet/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jet::tools {

inline constexpr std::string_view kNullMarker = "<NULL>";

struct Output {
    int status = -1;  // as pclose gives it; 0 is success
    std::string text;  // standard output
};

// Runs a shell command with mdbtools' settings (MDB_JET3_CHARSET, MDBICONV, MDBOPTS) cleared,
// so its defaults are what is tested.
Output run(const std::string& command);
bool toolExists(const std::string& tool);
std::string shellQuoted(const std::string& text);

// `mdb-export -Q -e -d <tab> -0 <NULL>` output split into rows of cells.
std::string exportCommand(bool header, const std::string& file, const std::string& table);
std::vector<std::vector<std::string>> exportedRows(const std::string& text);

// A cell as mdb-export prints it: escapes for tab, line breaks and backslash, "?" for the five
// bytes code page 1252 leaves undefined, and null and empty text alike.
std::string exported(const Value& value);

std::vector<std::string> lines(const std::string& text);

}  // namespace vantrel::jet::tools
