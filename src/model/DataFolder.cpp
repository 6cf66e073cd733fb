/*
 * Picks the data folder from the executable's folder: Presets.fil beside it marks a build.
 * Otherwise the installed root that VANTREL_DATA_ROOT_FROM_BIN reaches is tried.
 */
#include "model/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

QString installedDataRoot(const QString& programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/" VANTREL_DATA_ROOT_FROM_BIN));
}

QString programDataFolder(const QString& programDir)
{
    if (QFileInfo(programDir + QStringLiteral("/Presets.fil")).exists())
        return programDir;
    const QString installed = installedDataRoot(programDir) + QStringLiteral("/vantrel");
    // The vantrel folder must exist as a directory.
    if (QFileInfo(installed).isDir())
        return installed;
    return programDir;
}

}  // namespace vantrel
