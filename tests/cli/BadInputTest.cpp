// Input a command cannot use: files that are missing, damaged or not parameter files, and PDF
// files that cannot be written. Each ends with exit code 2 and File > Open's message or a
// message naming the file, prints nothing on standard output and changes no file.
#include "cli/CliFiles.h"
#include "cli/CliFixture.h"

#include "jet/AtomicWrite.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using cli::ExitCode::UsageOrFile;

// The message File > Open shows for the file, as the program's own load path words it.
QString fileOpenMessage(const QString& path)
{
    // Runs the GUI's own open path: the fixture starts on the shipped presets, its fake file
    // dialog picks the path and the File > Open handler runs. Exactly one message must appear, and
    // its text is returned, or an empty string if none appeared.
    FileFixture program;
    program.start(shippedPresets());
    program.files.files.choose(path);
    program.commands.mnuFileOpen_Click();
    EXPECT_EQ(program.fakes.messages.shown().size(), 1u);
    return program.fakes.messages.shown().empty() ? QString() : program.fakes.messages.shown().front().text;
}

// Each test gets its own folder of sample files. pdf names an output in that folder that no test
// creates in advance, so its presence shows a write happened.
class CliBadInputTest : public ::testing::Test {
protected:
    CliFiles files;
    QString pdf = files.path(QStringLiteral("listing.pdf"));
};

// For every unusable input, the CLI must print exactly the GUI's message with the program prefix.
// This holds for show in both formats, for compare on either side and for print, and no PDF may
// appear.
TEST_F(CliBadInputTest, FilesThatAreNotParameterFilesGetFileOpensMessage)
{
    for (const QString& bad : {files.missing, files.damaged, files.foreign, files.noSettings}) {
        const QString message = fileOpenMessage(bad);
        ASSERT_TRUE(message.startsWith(QStringLiteral("Could not read '") + bad + QStringLiteral("': "))) << message.toStdString();
        const QString expected = QStringLiteral("vantrel-cli: ") + message + QLatin1Char('\n');
        const QList<QStringList> commandLines = {
            {QStringLiteral("show"), bad},
            {QStringLiteral("show"), bad, QStringLiteral("--format=json")},
            {QStringLiteral("compare"), bad, files.reference},
            {QStringLiteral("compare"), files.reference, bad, QStringLiteral("--all")},
            {QStringLiteral("print"), bad, QStringLiteral("--pdf"), pdf},
        };
        for (const QStringList& args : commandLines) {
            const CliRun run = runCliInProcess(args);
            const std::string what = args.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(run.exitCode, UsageOrFile) << what;
            EXPECT_EQ(run.err, expected) << what;
            EXPECT_TRUE(run.out.isEmpty()) << what;
            EXPECT_FALSE(QFileInfo::exists(pdf)) << what;
        }
    }
}

TEST_F(CliBadInputTest, APdfThatCannotBeWrittenLeavesTheOldOneWhole)
{
    const QByteArray old("%PDF-1.4 the listing of last week\n");
    QFile existing(pdf);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(old);
    existing.close();

    // The hook makes only the rename step of the atomic write fail, after the new content has been
    // written. It is cleared right after the run so later writes succeed.
    jet::testing::setAtomicWriteFailure([](jet::AtomicWriteStep step) { return step == jet::AtomicWriteStep::Rename; });
    const CliRun run = runCliInProcess({QStringLiteral("print"), files.different, QStringLiteral("--pdf"), pdf});
    jet::testing::setAtomicWriteFailure(nullptr);

    EXPECT_EQ(run.exitCode, UsageOrFile);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("vantrel-cli: Could not write '") + pdf + QStringLiteral("': ")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(fileBytes(pdf), old);
    EXPECT_EQ(QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6)  // no temporary file left
        << QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
}

// Two outputs are refused by name: the file being printed and the Presets.fil in the folder passed
// as the run's second argument. The other two fail in the file system: a missing folder, and a
// path under a regular file. Afterwards both inputs must be unchanged and no folder created.
TEST_F(CliBadInputTest, OutputsThatAreNoPlaceForAPdfAreRefusedNamingThem)
{
    const QString programDir = files.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(programDir));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Presets.fil"),
                            programDir + QStringLiteral("/Presets.fil")));
    const QString presets = programDir + QStringLiteral("/Presets.fil");
    const QString noFolder = files.path(QStringLiteral("no-such-folder/listing.pdf"));
    const QString underAFile = files.reference + QStringLiteral("/listing.pdf");
    struct Case {
        QString out;
        QString message;  // after "vantrel-cli: Could not write 'OUT': "
    };
    const Case cases[] = {
        {files.different, QStringLiteral("it is the parameter file being printed. Choose another name.\n")},
        {presets, QStringLiteral("it is the program's Presets.fil. Choose another name.\n")},
        {noFolder, {}},
        {underAFile, {}},
    };
    const QByteArray printed = fileBytes(files.different);
    const QByteArray presetBytes = fileBytes(presets);
    for (const Case& c : cases) {
        const CliRun run = runCliInProcess({QStringLiteral("print"), files.different, QStringLiteral("--pdf"), c.out}, programDir);
        EXPECT_EQ(run.exitCode, UsageOrFile) << c.out.toStdString();
        const QString start = QStringLiteral("vantrel-cli: Could not write '") + c.out + QStringLiteral("': ");
        EXPECT_TRUE(run.err.startsWith(start)) << run.err.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(run.err.mid(start.size()), c.message);
        } else {
            // The system's reason is not fixed text, so only its presence after the prefix is
            // checked.
            EXPECT_GT(run.err.size(), start.size() + 2) << run.err.toStdString();  // the system's reason
        }
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(fileBytes(files.different), printed);
    EXPECT_EQ(fileBytes(presets), presetBytes);
    EXPECT_FALSE(QFileInfo::exists(noFolder));
}

// In the last row, --pdf takes the output path as its value, so no source argument is left. Every
// error is followed by print's usage line, and no PDF is written.
TEST_F(CliBadInputTest, PrintUsageErrors)
{
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{QStringLiteral("print"), files.reference}, "vantrel-cli: print: --pdf OUT.pdf is required\n"},
        {{QStringLiteral("print"), files.reference, QStringLiteral("--pdf")}, "vantrel-cli: Missing value after '--pdf'.\n"},
        {{QStringLiteral("print"), files.reference, QStringLiteral("--pdf"), pdf, QStringLiteral("--paper"), QStringLiteral("A3")},
         "vantrel-cli: unknown paper 'A3': use A4 or Letter\n"},
        {{QStringLiteral("print"), QStringLiteral("--pdf"), pdf}, "vantrel-cli: print: too few arguments\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCliInProcess(c.args);
        EXPECT_EQ(run.exitCode, UsageOrFile) << c.message;
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: vantrel-cli print SOURCE --pdf OUT.pdf")));
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

}  // namespace
}  // namespace vantrel::test
