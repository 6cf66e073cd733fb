#include "cli/CliMain.h"

#include "cli/CommandTable.h"
#include "cli/Sources.h"
#include "link/UrlLogin.h"
#include "model/DataFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringDecoder>

#include <algorithm>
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

// The argument's bytes, those that are not UTF-8 text as \xNN, for the message refusing it.
QString shownBytes(QByteArrayView bytes)
{
    QString shown;
    while (!bytes.isEmpty()) {
        const qsizetype longest = std::min<qsizetype>(4, bytes.size());
        qsizetype length = 1;
        QString text;
        for (; length <= longest; ++length) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = utf8.decode(bytes.first(length));
            if (!utf8.hasError() && !text.isEmpty())
                break;
        }
        if (length > longest) {
            length = 1;
            text = QStringLiteral("\\x") +
                   QString::number(static_cast<unsigned char>(bytes.front()), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        }
        shown += text;
        bytes = bytes.sliced(length);
    }
    return shown;
}

}  // namespace

int runCliMain(int argc, char* argv[])
{
    qInstallMessageHandler(dropQtNotes);
    // File names reach the system as UTF-8. An argument that is not UTF-8 text would be read
    // with a replacement character and name another file, one that may exist: it is refused.
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (utf8.hasError()) {
            std::fputs(QStringLiteral("vantrel-cli: '%1' is not UTF-8 text: vantrel-cli takes file names and other "
                                      "arguments in UTF-8 only. Rename the file, or choose another name.\n")
                           .arg(withPasswordMasked(shownBytes(bytes)))
                           .toUtf8()
                           .constData(),
                       stderr);
            return ExitCode::UsageOrFile;
        }
        args << std::move(text);
    }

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
    CliContext cx{io, programDataFolder(QCoreApplication::applicationDirPath()), false, {}};
    return runCli(args, cx);
}

}  // namespace vantrel::cli
