// One version for the packages, both programs' --version and the About box: the newest entry of
// debian/changelog, marked "+local" when the tree had changes to its tracked files. The mark is
// checked on small git trees of the test's own through the build's own script.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

struct ProcessRun {
    int exitCode = -1;
    QString out;
};

ProcessRun run(const QString& program, const QStringList& args, const QString& dir = {})
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    // A timeout, a crash or a failed start all give exit code -1 and the process's error text, so
    // a caller comparing the code with 0 sees a failure.
    if (!p.waitForFinished(60'000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, p.errorString()};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Gives an empty string when the file cannot be opened, so a missing generated file fails the
// comparison it feeds rather than stopping the run.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// True only when the file opened and every byte of the UTF-8 text was written; WriteOnly truncates
// a file that is already there.
bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

TEST(VersionMark, LocalChangesToTrackedFilesMarkTheVersion)
{
    struct Case {
        const char* label;
        bool gitTree;
        std::function<bool(const QString& tree)> change;
        const char* expected;
    };
    // A git command counts as done only when it exits with code 0.
    const auto git = [](const QString& tree, const QStringList& args) { return run(QStringLiteral("git"), args, tree).exitCode == 0; };
    const Case cases[] = {
        {"a clean tree", true, [](const QString&) { return true; }, "2.3.0.4\n"},
        {"a tracked file changed", true, [](const QString& t) { return writeText(t + "/source.cpp", "changed\n"); }, "2.3.0.4+local\n"},
        {"a change staged", true,
         [&](const QString& t) { return writeText(t + "/source.cpp", "staged\n") && git(t, {"add", "source.cpp"}); },
         "2.3.0.4+local\n"},
        {"a tracked file removed", true, [](const QString& t) { return QFile::remove(t + "/source.cpp"); }, "2.3.0.4+local\n"},
        {"only a new file git does not track (build output)", true, [](const QString& t) { return writeText(t + "/new.o", "x"); },
         "2.3.0.4\n"},
        {"not a git tree (a source package)", false, [](const QString& t) { return writeText(t + "/source.cpp", "x"); },
         "2.3.0.4\n"},
    };
    for (const Case& c : cases) {
        // Each case gets fresh directories, so no repository or output of an earlier case reaches
        // the next; both are removed as the iteration ends.
        QTemporaryDir tree;
        QTemporaryDir out;
        ASSERT_TRUE(tree.isValid() && out.isValid());
        ASSERT_TRUE(writeText(tree.filePath("source.cpp"), "original\n"));
        if (c.gitTree) {
            ASSERT_TRUE(git(tree.path(), {"init", "-q"}));
            ASSERT_TRUE(git(tree.path(), {"add", "source.cpp"}));
            // The identity is given on the command line so the commit works where git has no user
            // set up.
            ASSERT_TRUE(git(tree.path(), {"-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", "first"}));
        }
        // The change is made after the first commit, so each git case differs from a clean
        // committed tree only by that change.
        ASSERT_TRUE(c.change(tree.path())) << c.label;
        // The script runs in cmake's script mode (-P) and writes package-version and Version.h
        // into out.
        const ProcessRun written = run(QStringLiteral("cmake"), {"-DVERSION=2.3.0.4", "-DOUTPUT_DIR=" + out.path(),
                                                          "-DSOURCE_DIR=" + tree.path(), "-DGIT=git", "-P",
                                                          QStringLiteral(VANTREL_SOURCE_DIR "/cmake/WriteVersion.cmake")});
        ASSERT_EQ(written.exitCode, 0) << c.label << ": " << written.out.toStdString();
        EXPECT_EQ(readText(out.filePath("package-version")), QString::fromLatin1(c.expected)) << c.label;
        const QString suffix = QString::fromLatin1(c.expected).trimmed().mid(7);
        EXPECT_TRUE(readText(out.filePath("Version.h")).contains("kSuffix = \"" + suffix + "\";")) << c.label;
    }
}

TEST(VersionMark, BothProgramsShowThePackagesVersion)
{
    // debian/changelog's newest entry, as the build wrote it with its mark.
    const QString changelog = readText(QStringLiteral(VANTREL_SOURCE_DIR "/debian/changelog"));
    // With no multiline option, ^ matches only at the start of the text, so only the changelog's
    // first line, its newest entry, is read, in four numeric parts.
    const QRegularExpressionMatch entry = QRegularExpression(R"(^vantrel \((\d+)\.(\d+)\.(\d+)\.(\d+)\) )").match(changelog);
    ASSERT_TRUE(entry.hasMatch()) << changelog.left(80).toStdString();
    const QString packageVersion = readText(QStringLiteral(VANTREL_BINARY_DIR "/generated/package-version")).trimmed();
    const QString fileVersion = entry.captured(1) + '.' + entry.captured(2) + '.' + entry.captured(3) + '.' + entry.captured(4);
    // The build may have marked its version with "+local", so either form is accepted.
    ASSERT_TRUE(packageVersion == fileVersion || packageVersion == fileVersion + "+local") << packageVersion.toStdString();
    // The programs show major.minor.revision with the same mark.
    const QString shown = entry.captured(1) + '.' + entry.captured(2) + '.' + entry.captured(4) + packageVersion.mid(fileVersion.size());

    const ProcessRun cli = run(QStringLiteral(VANTREL_BIN_DIR "/vantrel-cli"), {"--version"});
    EXPECT_EQ(cli.exitCode, 0);
    EXPECT_EQ(cli.out, "vantrel-cli " + shown + '\n');
    // The program answers without a display: this test runs it with none.
    const ProcessRun program = run(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), {"--version"});
    EXPECT_EQ(program.exitCode, 0);
    EXPECT_EQ(program.out, "vantrel " + shown + '\n');
}

}  // namespace
}  // namespace vantrel
