// What every command of vantrel-cli gets besides its arguments: where its output goes, whether
// a person watches stderr, and where the program's own files are. One object, so a test runs a
// command in-process with captured output and a scripted drive.
#pragma once

#include "model/ParameterModel.h"

#include <QString>

#include <functional>
#include <memory>

namespace vantrel::cli {

// The exit status of every command.
namespace ExitCode {
inline constexpr int Success = 0;      // done; compare: no differences
inline constexpr int Differences = 1;  // compare found differences
inline constexpr int UsageOrFile = 2;  // bad command line, or a file that cannot be read or written
inline constexpr int Link = 3;         // the port cannot open, the drive does not answer or refuses
}  // namespace ExitCode

// Standard output and standard error. Texts are written as UTF-8, as given (no newline added).
class CliIo {
public:
    virtual ~CliIo() = default;
    virtual void out(const QString& text) = 0;
    virtual void err(const QString& text) = 0;
    // Whether standard error is a terminal: progress bars only go there.
    virtual bool errIsTerminal() const = 0;
};

class SourceTable;
struct SourceLoad;
struct CliContext;

// Reads every tag of the drive on the port into a parameter table, as going online and Read
// Settings from Drive do in the program. Reports its own failures (naming the port) and gives
// the exit code in the result.
using DriveReader = std::function<SourceLoad(const QString& portPath, CliContext& cx)>;

struct CliContext {
    CliIo& io;
    QString programDir;  // where Presets.fil lies: the folder of the executable
    bool quiet = false;  // --quiet: no progress
    DriveReader readDrive;  // "port:PATH"; empty for the drive on the port, read as read does
};

// Prints "vantrel-cli: " and the message with a newline on standard error.
void printError(CliContext& cx, const QString& message);

}  // namespace vantrel::cli
