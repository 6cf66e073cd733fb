// The parameter file named on the command line. A launcher passes the path as one argument; a
// shell splits an unquoted path at its blanks, so the arguments are joined again with one blank.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel {

// The path from the arguments after the program name (those Qt left after taking its own):
// joined with one blank, trimmed, then a leading double quote removed and after it a trailing
// one. Nothing when the trimmed text is empty; a text of quotes alone gives an empty path.
std::optional<QString> CommandLinePath(const QStringList& arguments);

// The same for the running application's arguments.
std::optional<QString> CommandLinePathOfApplication();

}  // namespace vantrel
