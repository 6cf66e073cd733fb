// The parameter file named on the command line. A launcher passes the path as one argument; a
// shell splits an unquoted path at its blanks, so the arguments are joined again with one blank.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The path from the arguments after the program name (those Qt left after taking its own):
// joined with one blank, trimmed, then a leading double quote removed and after it a trailing
// one. Empty when nothing was given.
QString CommandLinePath(const QStringList& arguments);

// The same for the running application's arguments.
QString CommandLinePathOfApplication();

}  // namespace vantrel
