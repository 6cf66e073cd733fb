// The parsers the commands share: the tag LIST, the --format option, and a command's options
// and positional arguments.
#pragma once

#include "model/TagList.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantrel::cli {

struct Command;
struct CliContext;

using vantrel::kHighestTag;
using vantrel::parseTagList;
using vantrel::TagListParse;

// The tags as parseTagList reads them, runs of consecutive tags as ranges: "0-5,7,230-233".
QString formatTagList(std::vector<int> tags);
// "tag 5" or "tags 101,230-233", for messages.
QString tagsNamed(const std::vector<int>& tags);

enum class OutputFormat { Text, Csv, Json };

// "text", "csv" or "json"; nothing for any other text.
std::optional<OutputFormat> parseFormat(const QString& text);

// The --format option every listing command takes.
QCommandLineOption formatOption();

// Parses a command's arguments (without the command's name) against its options and checks the
// count of positional arguments. On a bad command line it prints the reason and the command's
// usage on standard error and returns false: the command then ends with ExitCode::UsageOrFile.
bool parseCommandLine(QCommandLineParser& parser, const QStringList& args, const Command& command,
                      int minPositional, int maxPositional, CliContext& cx);

// The value of --format, or nullopt after the usage error (the command then ends with
// ExitCode::UsageOrFile). Text when the option is not given.
std::optional<OutputFormat> formatFrom(const QCommandLineParser& parser, const Command& command, CliContext& cx);

// Prints the reason and "Usage: ..." of the command on standard error.
void usageError(CliContext& cx, const Command& command, const QString& reason);

}  // namespace vantrel::cli
