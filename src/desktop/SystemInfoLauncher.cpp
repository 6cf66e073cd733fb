/*
 * Starts the first candidate found on PATH, detached; if that one fails to start, later candidates
 * are not tried.
 */
#include "desktop/SystemInfoLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantrel {

bool SystemInfoLauncher::start()
{
    for (const QString& name : candidates()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return QProcess::startDetached(program, {});
    }
    return false;
}

}  // namespace vantrel
