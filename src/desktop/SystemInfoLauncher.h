// Starts the desktop's system information program, the first of a short list that is installed.
#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

class SystemInfoLauncher {
public:
    // The programs tried, in order.
    static QStringList candidates() { return {QStringLiteral("hardinfo"), QStringLiteral("kinfocenter")}; }

    // Starts the first candidate found on PATH; false when none is found or it cannot start.
    static bool start();
};

}  // namespace vantrel
