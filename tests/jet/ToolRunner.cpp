/*
 * Helpers for tests that run outside programs through the shell and compare what they print with
 * what our reader gives. run captures a command's standard output and wait status through a pipe.
 * shellQuoted and exportCommand build the command lines, and toolExists asks the shell whether a
 * program is on the path. exportedRows splits mdb-export's tab-separated output into cells, and
 * exported prints one of our Values the same way, so the two sides compare as plain strings.
 */
#include "ToolRunner.h"

#include <cstdio>
#include <sstream>

namespace vantrel::jet::tools {

Output run(const std::string& command)
{
    // env -u removes the three variables for this command only. Standard error is discarded, so
    // text holds standard output alone.
    const std::string line = "env -u MDB_JET3_CHARSET -u MDBICONV -u MDBOPTS " + command + " 2>/dev/null";
    Output out;
    FILE* pipe = ::popen(line.c_str(), "r");
    // If the pipe cannot be opened, status stays -1 and text stays empty, which callers see as a
    // failure.
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.text.append(buffer, n);
    // pclose returns the raw wait status, not the exit code, so only 0 reliably means success.
    out.status = ::pclose(pipe);
    return out;
}

std::string shellQuoted(const std::string& text)
{
    // Single quotes stop every expansion. Each embedded quote closes the quote, adds an escaped
    // quote and reopens it, so a'b becomes 'a'\''b'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool toolExists(const std::string& tool)
{
    // command -v succeeds only when the shell finds the program, so status is 0 exactly then.
    return run("sh -c " + shellQuoted("command -v " + tool)).status == 0;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string exportCommand(bool header, const std::string& file, const std::string& table)
{
    return std::string("mdb-export ") + (header ? "" : "-H ") + "-Q -e -d '\t' -0 '" + std::string(kNullMarker) +
           "' " + shellQuoted(file) + " " + shellQuoted(table);
}

std::vector<std::vector<std::string>> exportedRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines(text)) {
        // Starting with one empty cell means an empty line gives one empty cell, and n tabs give n
        // + 1 cells.
        std::vector<std::string> cells(1);
        for (char c : line) {
            if (c == '\t')
                cells.emplace_back();
            else
                cells.back() += c;
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string exported(const Value& value)
{
    if (value.isNull())
        return std::string(kNullMarker);
    if (value.isBool())
        return value.flag() ? "1" : "0";
    if (value.isNumber())
        return std::to_string(value.number());
    // Empty text prints as the null marker, the same as null.
    if (!value.isText() || value.text().empty())
        return std::string(kNullMarker);
    static const std::string undefined[] = {"\u0081", "\u008D", "\u008F", "\u0090", "\u009D"};
    const std::string& text = value.text();
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const std::string& u : undefined) {
            // On a match, the whole multi-byte UTF-8 sequence becomes one "?". i then skips the
            // sequence's remaining bytes, and the loop's ++i passes its last byte.
            if (text.compare(i, u.size(), u) == 0) {
                out += '?';
                i += u.size() - 1;
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        switch (text[i]) {
        // The backslash is doubled so the escapes below cannot be confused with a backslash in the
        // text.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += text[i];
        }
    }
    return out;
}

}  // namespace vantrel::jet::tools
