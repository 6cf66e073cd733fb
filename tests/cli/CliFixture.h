// Runs vantrel-cli commands in-process with captured standard output and error.
#pragma once

#include "cli/CliContext.h"
#include "cli/CommandTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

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

// The environment of a script on a machine without a display: no display variables, no
// platform chosen.
inline QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Starts vantrel-cli as a script on a machine without a display starts it: a process of its
// own, no display variables, no platform chosen. runAs: a program and its arguments that start
// vantrel-cli in their turn (setpriv, to run it as another user).
inline void startCliProcess(QProcess& process, const QStringList& args, const QString& workingDirectory = {},
                            QStringList runAs = {})
{
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(cliEnvironment());
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli");
    if (runAs.isEmpty()) {
        process.start(cli, args);
    } else {
        const QString program = runAs.takeFirst();
        process.start(program, runAs + QStringList{cli} + args);
    }
}

inline CliRun finishCliProcess(QProcess& process)
{
    EXPECT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs vantrel-cli with arguments given as bytes, as a shell passes them: a name that is not
// UTF-8 cannot pass through a QString. sh builds each argument from octal escapes.
inline CliRun runCliProcessWithBytes(const QList<QByteArray>& args)
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& arg : args) {
        QString octal;
        for (char c : arg)
            octal += QStringLiteral("\\%1").arg(static_cast<uint>(static_cast<unsigned char>(c)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%1')\"").arg(octal);
    }
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script,
                                         QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli")});
    return finishCliProcess(process);
}

inline CliRun runCliProcess(const QStringList& args, const QString& workingDirectory = {})
{
    QProcess process;
    startCliProcess(process, args, workingDirectory);
    return finishCliProcess(process);
}

}  // namespace vantrel::test
