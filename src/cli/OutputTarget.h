// The one check every command that writes a file makes before it does any work (before a drive
// is opened): may this command's kind of file take the place the user named? Refused, each with
// a message naming the file: the program's presets, an existing file of another kind (a user's
// parameter file is never replaced by a CSV), a folder, device or read-only file, a folder that
// does not exist or cannot be written, and a name too long for the file system. A refusal costs
// a second; finding out at the end of a recording costs the recording.
#pragma once

#include "cli/CliContext.h"

#include <QString>

#include <optional>

namespace vantrel::cli {

enum class OutputKind { ParameterFile, Csv, Pdf };

// Bytes a writer adds to the target's name for the file it writes first beside it: the
// temporary of the atomic writer (read, print: "." NAME ".tmp" PID "-" ATTEMPT), and the
// recording's "NAME.part".
inline constexpr int kAtomicTemporaryNameExtra = 16;
inline constexpr int kPartFileNameExtra = 5;

// The file the command would replace: path with any symbolic link followed, as the writers do.
QString outputFileOf(const QString& path);

// Why the command may not write a file of the kind at path, as a whole message ("Could not write
// 'PATH': REASON."), or nullopt when it may. programDir: where the program's Presets.fil lies.
std::optional<QString> outputRefusal(const QString& path, OutputKind kind, const QString& programDir, int nameExtra);

// outputRefusal, its message printed; true when refused (the command then ends with
// ExitCode::UsageOrFile).
bool refuseOutput(const QString& path, OutputKind kind, int nameExtra, CliContext& cx);

}  // namespace vantrel::cli
