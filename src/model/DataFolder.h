// Where the program's shipped data lies (Presets.fil, the help archive): beside the program in
// a build folder, in DATADIR/vantrel once installed (/usr/bin/vantrel reads /usr/share/vantrel).
#pragma once

#include <QString>

namespace vantrel {

// programDir: the folder of the running executable. Presets.fil beside it wins (a build); else
// the installed data folder when it exists; else programDir, so that a message about a missing
// file names the folder the program was started from.
QString programDataFolder(const QString& programDir);

// The installed data root (DATADIR, "/usr/share" for "/usr/bin") for an executable in
// programDir, whether it exists or not.
QString installedDataRoot(const QString& programDir);

}  // namespace vantrel
