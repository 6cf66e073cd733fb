// Runs vantrel-cli commands in-process with captured standard output and error.
#pragma once

#include "cli/CliContext.h"
#include "cli/CommandTable.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace vantrel::test {

class CapturedIo : public cli::CliIo {
public:
    void out(const QString& text) override { outText += text; }
    void err(const QString& text) override { errText += text; }
    bool errIsTerminal() const override { return terminal; }

    QString outText;
    QString errText;
    bool terminal = false;
};

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The command line after the program's name; Presets.fil is looked for in programDir (the test
// programs lie beside the program and its Presets.fil).
inline CliRun runCliInProcess(const QStringList& args, const QString& programDir = QCoreApplication::applicationDirPath(),
                              cli::DriveReader readDrive = {})
{
    CapturedIo io;
    cli::CliContext cx{io, programDir, false, std::move(readDrive)};
    const int code = cli::runCli(args, cx);
    return {code, io.outText, io.errText};
}

}  // namespace vantrel::test
