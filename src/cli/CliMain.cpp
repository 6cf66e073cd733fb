#include "cli/CliMain.h"

#include "cli/CommandTable.h"
#include "cli/Sources.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace vantrel::cli {
namespace {

class StdIo : public CliIo {
public:
    void out(const QString& text) override { write(stdout, text); }
    void err(const QString& text) override { write(stderr, text); }
    bool errIsTerminal() const override { return isatty(STDERR_FILENO) == 1; }

private:
    static void write(std::FILE* stream, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
        std::fflush(stream);
    }
};

// Qt's own notes (a missing runtime folder, font lookups) are not the program's messages and
// would only confuse a script that reads standard error; its errors still come through.
void dropQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fputs(qFormatLogMessage(type, context, message).toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

int runCliMain(int argc, char* argv[])
{
    qInstallMessageHandler(dropQtNotes);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Only a command that paints starts Qt's GUI layer, and then on the offscreen platform: a
    // PDF needs no screen, and the program runs where there is none (over SSH, in a container).
    std::unique_ptr<QCoreApplication> app;
    const Command* command = commandOfArguments(args);
    if (command && command->needsGui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));

    StdIo io;
    CliContext cx{io, QCoreApplication::applicationDirPath(), false, {}};
    return runCli(args, cx);
}

}  // namespace vantrel::cli
