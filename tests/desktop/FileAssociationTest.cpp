// The parameter-file association: the file texts, the Exec line's quoting (checked by undoing it
// as a launcher does), the writer in a private data folder, and the result seen by a fresh
// process's MIME database.
#include "desktop/FileAssociation.h"
#include "desktop/ProgramIcon.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>
#include <filesystem>

namespace vantrel {
namespace {

// Builds the request most tests share: class "Vantrel", description "Qel Parameter Files",
// association "Qel". The expected texts show how these map: type application/x-vantrel-qel, glob
// *.Qel, entry vantrel.desktop.
AssociationRequest programCall(const QString& exe)
{
    AssociationRequest r;
    r.exePath = exe;
    r.className = QStringLiteral("Vantrel");
    r.classDescription = QStringLiteral("Qel Parameter Files");
    r.association = QStringLiteral("Qel");
    return r;
}

// The texts are compared whole, byte for byte, so any change of spacing, order or line ends in the
// generator fails here.
TEST(FileAssociation, GeneratedTexts)
{
    struct Case {
        const char* label;
        AssociationRequest request;
        QString xml;
        QString entry;
    };
    AssociationRequest withVerbs = programCall(QStringLiteral("/opt/vantrel/bin/vantrel"));
    withVerbs.supportPrint = true;
    withVerbs.supportNew = true;
    withVerbs.supportInstall = true;
    // The first case leaves defaultIconIndex as the request has it, and its XML has no icon
    // element. Here it is 0, and the XML gains <icon name="vantrel"/>.
    withVerbs.defaultIconIndex = 0;

    // The actions come out as print, add, new, although the flags were set as print, new, install,
    // so the entry's order does not follow the order of setting.
    const Case cases[] = {
        {"the program's call", programCall(QStringLiteral("/opt/vantrel/bin/vantrel")),
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                        "  <mime-type type=\"application/x-vantrel-qel\">\n"
                        "    <comment>Qel Parameter Files</comment>\n"
                        "    <glob pattern=\"*.Qel\"/>\n"
                        "  </mime-type>\n"
                        "</mime-info>\n"),
         QStringLiteral("[Desktop Entry]\nType=Application\nName=Vantrel\nIcon=vantrel\n"
                        "Exec=\"/opt/vantrel/bin/vantrel\" %f\nMimeType=application/x-vantrel-qel;\n")},
        {"verbs and an icon", withVerbs,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                        "  <mime-type type=\"application/x-vantrel-qel\">\n"
                        "    <comment>Qel Parameter Files</comment>\n"
                        "    <icon name=\"vantrel\"/>\n"
                        "    <glob pattern=\"*.Qel\"/>\n"
                        "  </mime-type>\n"
                        "</mime-info>\n"),
         QStringLiteral("[Desktop Entry]\nType=Application\nName=Vantrel\nIcon=vantrel\n"
                        "Exec=\"/opt/vantrel/bin/vantrel\" %f\nMimeType=application/x-vantrel-qel;\n"
                        "Actions=print;add;new;\n"
                        "\n[Desktop Action print]\nName=Print\nExec=\"/opt/vantrel/bin/vantrel\" /p %f\n"
                        "\n[Desktop Action add]\nName=Install Qel\nExec=\"/opt/vantrel/bin/vantrel\" /a %f\n"
                        "\n[Desktop Action new]\nName=New\nExec=\"/opt/vantrel/bin/vantrel\" /n %f\n")},
    };
    // The three names are checked in every case and stay the same with or without verbs.
    for (const Case& c : cases) {
        const AssociationFiles files = CreateEXEAssociation(c.request);
        EXPECT_EQ(files.mimeType, QStringLiteral("application/x-vantrel-qel")) << c.label;
        EXPECT_EQ(files.mimeFileName, QStringLiteral("vantrel-qel.xml")) << c.label;
        EXPECT_EQ(files.desktopFileName, QStringLiteral("vantrel.desktop")) << c.label;
        EXPECT_EQ(files.mimeXml, c.xml) << c.label;
        EXPECT_EQ(files.desktopEntry, c.entry) << c.label;
    }
}

// bareExePath strips surrounding whitespace and a stray double quote at either end, and execValue
// wraps that bare path in one pair of quotes before the field code. For example, "
// \"/usr/bin/vantrel\" " gives /usr/bin/vantrel and then "\"/usr/bin/vantrel\" %f".
TEST(FileAssociation, ExePathIsTrimmedAndUnquoted)
{
    for (const char* given : {"/usr/bin/vantrel", "  /usr/bin/vantrel\t", "\"/usr/bin/vantrel",
                              "/usr/bin/vantrel\"", " \"/usr/bin/vantrel\" "}) {
        EXPECT_EQ(bareExePath(QString::fromLatin1(given)), QStringLiteral("/usr/bin/vantrel")) << given;
        EXPECT_EQ(execValue(QString::fromLatin1(given), QStringLiteral("%f")), QStringLiteral("\"/usr/bin/vantrel\" %f"))
            << given;
    }
}

// Undoes an Exec value as a launcher does: the string escapes first, then the command line's
// quoting, then field codes; %f becomes the file.
QStringList launch(const QString& exec, const QString& file)
{
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        } else {
            unescaped += exec[i];
        }
    }
    // Second pass: split on spaces outside quotes. any marks that an argument has begun, so ""
    // gives one empty argument while a run of spaces gives none.
    QStringList args;
    QString current;
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            // Inside quotes a backslash takes the next character literally (\" or \\). A closing
            // quote ends only the quoted part, so "a"b is the single argument ab.
            if (c == u'\\' && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            inQuotes = any = true;
        } else if (c == u' ') {
            if (any)
                args += current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args += current;
    // Third pass: only an argument that is exactly %f becomes the file, and a "%f" inside a longer
    // argument stays text. Elsewhere each %% collapses to one %, so "100%%" gives "100%".
    for (QString& arg : args) {
        if (arg == u"%f") {
            arg = file;
            continue;
        }
        arg.replace(QStringLiteral("%%"), QStringLiteral("\x01"));
        arg.replace(QStringLiteral("\x01"), QStringLiteral("%"));
    }
    return args;
}

// What runs in the end: a program path with a "%" goes through the shell as its $0.
QStringList effective(QStringList args)
{
    // Strips the wrapper /bin/sh -c 'exec "$0" "$@"'. The shell runs its next argument as the
    // program with the rest as its arguments, so [sh, -c, script, exe, file] becomes [exe, file].
    // At least four entries are needed for a program to follow the script.
    if (args.size() >= 4 && args[0] == u"/bin/sh" && args[1] == u"-c" && args[2] == u"exec \"$0\" \"$@\"")
        args.remove(0, 3);
    return args;
}

TEST(FileAssociation, ExecLineGivesBackTheProgramPath)
{
    // The space in the file name checks that the substituted file stays one argument.
    const QString file = QStringLiteral("/home/me/line 3.Qel");
    // Each path needs a different kind of quoting: a space, quotes, a backquote, a dollar, a
    // percent, a backslash, and a literal %f. The last path has all of them together.
    for (const char* path : {"/opt/Drive Tools/vantrel", "/opt/say \"hi\"/vantrel", "/opt/`cmd`/vantrel",
                             "/opt/$HOME/vantrel", "/opt/100%/vantrel", "/opt/back\\slash/vantrel",
                             "/opt/all \" ` $ % \\ %f/vantrel"}) {
        const QString exe = QString::fromUtf8(path);
        const QString exec = execValue(exe, QStringLiteral("%f"));
        const QStringList args = launch(exec, file);
        // The round trip must give exactly two arguments, the program's own path and the file,
        // whatever wrapper was used.
        EXPECT_EQ(effective(args), (QStringList{exe, file})) << path << " -> " << exec.toStdString();
        // The program a launcher looks up is the path itself, or the shell when the path has a "%".
        EXPECT_EQ(args.front(), exe.contains(u'%') ? QStringLiteral("/bin/sh") : exe) << path;
    }
}

// The desktop's own launcher: gio opens a parameter file through the association written into a
// private data folder, with the program in a folder whose name has a "%" (and the other
// characters that need quoting). The program is a script that writes down how it was started.
TEST(FileAssociation, DesktopLauncherStartsAProgramWhosePathHasAPercentSign)
{
    // Both folder names hold a "%", so the Exec line takes the shell-wrapper form, and the
    // launcher must accept it.
    for (const char* folderName : {"Drive Tools 100%", "all \" ` $ % \\ %f"}) {
        SCOPED_TRACE(folderName);
        // Each pass gets its own scratch folder, which is removed when the pass ends.
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QString::fromUtf8(folderName));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString exe = folder + QStringLiteral("/vantrel");
        const QString record = scratch.filePath(QStringLiteral("started"));
        {
            QFile program(exe);
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            // The script writes $0 and then each argument, one per line, into the record file,
            // whose path sits in single quotes. $0 is the path the shell was handed, so quoting
            // that goes wrong shows up as a different first line.
            program.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.toLocal8Bit() + "'\n");
            // Owner execute permission lets the script be started as a program through its #!
            // line.
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString dataHome = scratch.filePath(QStringLiteral("data"));
        const AssociationFiles files = CreateEXEAssociation(programCall(exe));
        // An empty result means success. Blocking waits for the cache tools, so gio sees the new
        // type as soon as it starts.
        ASSERT_FALSE(writeAssociation(files, dataHome, CacheUpdate::Blocking));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME is changed only in the children's environment, so desktop-file-validate
        // and gio read the private folder and this process is left as it was.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        const auto run = [&](const QString& tool, const QStringList& arguments) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(tool, arguments);
            EXPECT_TRUE(process.waitForFinished(20000)) << tool.toStdString();
            // Returns the exit code, or -1 after a crash, together with stdout and stderr joined
            // for the failure message.
            return std::pair{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                             QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError())};
        };
        const auto [valid, validation] =
            run(QStringLiteral("desktop-file-validate"), {dataHome + QStringLiteral("/applications/vantrel.desktop")});
        // desktop-file-validate must accept the written entry, including its wrapped Exec line.
        EXPECT_EQ(valid, 0) << validation.toStdString();

        // A real parameter file's name; its content is not what gives the type.
        const QString document = scratch.filePath(QStringLiteral("press 4.Qel"));
        {
            QFile file(document);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("parameters");
        }
        // gio open returns once the launch is requested, not when the program ends, so the record
        // is polled afterwards.
        const auto [opened, output] = run(QStringLiteral("gio"), {QStringLiteral("open"), document});
        ASSERT_EQ(opened, 0) << output.toStdString() << "\n" << files.desktopEntry.toStdString();
        const QDeadlineTimer deadline(20000);
        QFile started(record);
        // Waits until the file is non-empty, not just present, because the shell's redirection
        // creates it before printf writes. Each round runs a 20 ms event loop, for 20 s at most.
        while (!(started.exists() && started.size() > 0) && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the program was not started";
        // A correct start gives exactly the program path and the document, each followed by a
        // newline.
        EXPECT_EQ(QString::fromLocal8Bit(started.readAll()), exe + u'\n' + document + u'\n');
    }
}

// Runs the helper at VANTREL_MIME_PROBE on the given names with the private XDG_DATA_HOME. The
// test reads its output as one tab-separated line per name: name, type and comment. Empty lines
// are dropped.
QStringList probe(const QString& dataHome, const QStringList& names)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VANTREL_MIME_PROBE), names);
    EXPECT_TRUE(process.waitForFinished(20000));
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(FileAssociation, FreshProcessKnowsTheTypeInEitherLetterCase)
{
    // The probe is a separate process, so it can only know the type from the files and caches
    // written to disk.
    QTemporaryDir data;
    const auto error = writeAssociation(CreateEXEAssociation(programCall(QStringLiteral("/opt/vantrel/bin/vantrel"))),
                                        data.path(), CacheUpdate::Blocking);
    // On failure the error carries the path it concerns and a reason.
    ASSERT_FALSE(error) << error->path.toStdString() << ": " << error->reason.toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("mime/packages/vantrel-qel.xml"))));
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("applications/vantrel.desktop"))));

    // Three names: one that matches the glob exactly, the same name in capitals, and an unrelated
    // name.
    const QStringList lines = probe(data.path(), {QStringLiteral("press 4.Qel"), QStringLiteral("PRESS4.QEL"),
                                                  QStringLiteral("notes.txt")});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("press 4.Qel\tapplication/x-vantrel-qel\tQel Parameter Files"));
    EXPECT_EQ(lines[1], QStringLiteral("PRESS4.QEL\tapplication/x-vantrel-qel\tQel Parameter Files"));
    // The type found for notes.txt depends on the system's database, so the test only requires
    // that it is not this association.
    EXPECT_FALSE(lines[2].contains(QStringLiteral("vantrel")));
}

// Every start writes the association; when nothing changed, neither file is replaced and no
// cache is rebuilt, unless a cache is older than its file (its tool never ran, or failed).
TEST(FileAssociation, UnchangedFilesAreLeftAloneWithTheirCaches)
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    // One data folder serves all cases; each case first rewrites the usual association, so every
    // case starts from the same files.
    QTemporaryDir data;
    const fs::path root = data.path().toStdString();
    const fs::path xml = root / "mime/packages/vantrel-qel.xml";
    const fs::path entry = root / "applications/vantrel.desktop";
    const fs::path mimeCache = root / "mime/mime.cache";

    const AssociationRequest usual = programCall(QStringLiteral("/opt/vantrel/bin/vantrel"));
    AssociationRequest moved = usual;
    moved.exePath = QStringLiteral("/usr/local/bin/vantrel");
    AssociationRequest described = usual;
    described.classDescription = QStringLiteral("Drive Parameter Files");

    // The times are relative to now: the files are 300 s old, a fresh cache 200 s (newer than the
    // files) and a stale one 400 s (older).
    const auto now = fs::file_time_type::clock::now();
    const fs::file_time_type filesTime = now - 300s;
    const fs::file_time_type freshCache = now - 200s;
    const fs::file_time_type staleCache = now - 400s;
    struct Case {
        const char* label;
        AssociationRequest request;
        fs::file_time_type cacheTime;
        bool xmlReplaced;
        bool entryReplaced;
        bool mimeCacheRebuilt;
    };
    // Moving the program changes only the Exec line, so only the entry is replaced and no MIME
    // cache is rebuilt. A new description changes the XML comment, so the XML is replaced and the
    // MIME cache rebuilt.
    const Case cases[] = {
        {"nothing changed", usual, freshCache, false, false, false},
        {"mime cache older than its file", usual, staleCache, false, false, true},
        {"program moved", moved, freshCache, false, true, false},
        {"another description", described, freshCache, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The Blocking rewrite makes sure mime.cache exists before its time is set back.
        ASSERT_FALSE(writeAssociation(CreateEXEAssociation(usual), data.path(), CacheUpdate::Blocking));
        ASSERT_TRUE(fs::exists(mimeCache));
        fs::last_write_time(xml, filesTime);
        fs::last_write_time(entry, filesTime);
        fs::last_write_time(mimeCache, c.cacheTime);

        const auto error = writeAssociation(CreateEXEAssociation(c.request), data.path(), CacheUpdate::Blocking);
        ASSERT_FALSE(error) << error->path.toStdString() << ": " << error->reason.toStdString();
        // A replaced file or rebuilt cache shows as a time other than the one set just before; an
        // untouched one keeps it exactly.
        EXPECT_EQ(fs::last_write_time(xml) != filesTime, c.xmlReplaced);
        EXPECT_EQ(fs::last_write_time(entry) != filesTime, c.entryReplaced);
        EXPECT_EQ(fs::last_write_time(mimeCache) != c.cacheTime, c.mimeCacheRebuilt);
    }
}

// At start-up the cache tools wait for the event loop to go idle; then they do run. The
// program's start leaves the files too until then (WhenIdle), so that a first start does not
// wait for them to reach the disk.
TEST(FileAssociation, DetachedToolsAndWhenIdleFilesWaitForTheLoopToGoIdle)
{
    // Right after the call, neither mode has a cache yet. Detached has already written the XML;
    // WhenIdle has not.
    for (const CacheUpdate update : {CacheUpdate::Detached, CacheUpdate::WhenIdle}) {
        const char* label = update == CacheUpdate::Detached ? "Detached" : "WhenIdle";
        QTemporaryDir data;
        ASSERT_FALSE(writeAssociation(CreateEXEAssociation(programCall(QStringLiteral("/opt/vantrel/bin/vantrel"))),
                                      data.path(), update));
        const QString xml = data.filePath(QStringLiteral("mime/packages/vantrel-qel.xml"));
        const QString mimeCache = data.filePath(QStringLiteral("mime/mime.cache"));
        const QString desktopCache = data.filePath(QStringLiteral("applications/mimeinfo.cache"));
        EXPECT_EQ(QFile::exists(xml), update == CacheUpdate::Detached) << label;
        EXPECT_FALSE(QFile::exists(mimeCache)) << label;
        // A loop that waits for events, as the program's does, checking every 20 ms for 20 s at most.
        QEventLoop loop;
        QDeadlineTimer deadline(20000);
        QTimer poll;
        // Quits once both caches exist or 20 s have passed; the checks below then report which one
        // is missing.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if ((QFile::exists(mimeCache) && QFile::exists(desktopCache)) || deadline.hasExpired())
                loop.quit();
        });
        poll.start(20);
        // Between ticks the loop is idle, which lets the deferred writes and tools run.
        loop.exec();
        EXPECT_TRUE(QFile::exists(xml)) << label;
        EXPECT_TRUE(QFile::exists(mimeCache)) << label;
        EXPECT_TRUE(QFile::exists(desktopCache)) << label;
    }
}

// The desktop entry names the icon "vantrel": it goes into the user's hicolor theme beside the
// entry, and like the other files only when it is missing or differs.
TEST(FileAssociation, ProgramIconIsInstalledIntoTheUsersIconTheme)
{
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    QTemporaryDir data;
    const AssociationFiles files = CreateEXEAssociation(programCall(QStringLiteral("/opt/vantrel/bin/vantrel")));
    // The entry names the icon "vantrel", the lookup name that matches iconFileName without its
    // .svg.
    ASSERT_TRUE(files.desktopEntry.contains(QStringLiteral("\nIcon=vantrel\n")));
    EXPECT_EQ(files.iconFileName, QStringLiteral("vantrel.svg"));
    EXPECT_EQ(files.iconSvg, programIconSvg());
    // A loose check that the icon text is SVG markup, so it is not empty.
    ASSERT_TRUE(files.iconSvg.startsWith("<?xml") || files.iconSvg.startsWith("<svg"));

    const QString iconPath = data.filePath(QStringLiteral("icons/hicolor/scalable/apps/vantrel.svg"));
    const auto readIcon = [&] {
        QFile icon(iconPath);
        // A missing icon reads as an empty array, which fails the comparison because iconSvg is
        // not empty.
        return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
    };
    ASSERT_FALSE(writeAssociation(files, data.path(), CacheUpdate::Blocking));
    EXPECT_EQ(readIcon(), files.iconSvg);

    // Unchanged: left alone.
    const fs::path icon = iconPath.toStdString();
    // An unchanged rewrite must keep this time to the exact tick.
    const fs::file_time_type old = fs::file_time_type::clock::now() - 300s;
    fs::last_write_time(icon, old);
    ASSERT_FALSE(writeAssociation(files, data.path(), CacheUpdate::Blocking));
    EXPECT_EQ(fs::last_write_time(icon), old);

    // Changed (an older program's icon): replaced.
    {
        QFile stale(iconPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Same name, different content: the next write must replace it with the current icon.
        stale.write("<svg/>");
    }
    ASSERT_FALSE(writeAssociation(files, data.path(), CacheUpdate::Blocking));
    EXPECT_EQ(readIcon(), files.iconSvg);
}

TEST(FileAssociation, UnwritableDataFolderReturnsAnErrorAndWritesNothing)
{
    QTemporaryDir scratch;
    // A plain file where the data folder should be: no folder can be made below it, even by root.
    const QString blocked = scratch.filePath(QStringLiteral("data"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The write must fail because nothing can be created below a plain file.
    const auto error = writeAssociation(CreateEXEAssociation(programCall(QStringLiteral("/usr/bin/vantrel"))), blocked,
                                        CacheUpdate::Blocking);
    ASSERT_TRUE(error);
    // The error names a path under the blocked folder and gives a non-empty reason.
    EXPECT_TRUE(error->path.startsWith(blocked));
    EXPECT_FALSE(error->reason.isEmpty());
    // The scratch folder still holds only the empty file "data", so nothing was created or
    // written.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"data"});
    EXPECT_EQ(QFileInfo(blocked).size(), 0);
}

TEST(FileAssociation, ProgramRegistrationGoesToTheUsersDataFolder)
{
    // Tests run with a private XDG_DATA_HOME, so this is the real start-up call.
    ASSERT_FALSE(registerParameterFileAssociation(CacheUpdate::Blocking));
    // Reads the same XDG_DATA_HOME that registration used.
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    QFile entry(data + QStringLiteral("/applications/vantrel.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // Registration quotes the running program's own path, here the test executable.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\" %f")));
    // The entry carries no NoDisplay key.
    EXPECT_FALSE(text.contains(QStringLiteral("NoDisplay")));
    // No mimeapps.list is written, so registration does not choose the user's default application.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/applications/mimeapps.list")));
}

// machineWideAssociationServes takes a program's bin folder and looks at share/ under its parent.
// In these cases only vantrel.desktop together with vantrel-qel.xml is enough, and an entry under
// another name does not count.
TEST(FileAssociation, TheMachineWideOneServesOnlyAProgramInstalledWithIt)
{
    struct Case {
        const char* label;
        std::vector<const char*> files;
        bool serves;
    };
    const Case cases[] = {
        {"installed with both files", {"share/applications/vantrel.desktop", "share/mime/packages/vantrel-qel.xml"}, true},
        {"no MIME type", {"share/applications/vantrel.desktop"}, false},
        {"no desktop entry", {"share/mime/packages/vantrel-qel.xml"}, false},
        {"another program's entry", {"share/applications/other.desktop", "share/mime/packages/vantrel-qel.xml"}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir prefix;
        ASSERT_TRUE(prefix.isValid());
        // bin is always created, and its parent is the prefix that holds share.
        ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        for (const char* file : c.files) {
            const QString path = prefix.filePath(QString::fromLatin1(file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            // The files are left empty; in these cases only their presence decides the result.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(machineWideAssociationServes(prefix.filePath(QStringLiteral("bin"))), c.serves) << c.label;
    }
    // A build folder: the program writes the user's association.
    EXPECT_FALSE(machineWideAssociationServes(QCoreApplication::applicationDirPath()));
}

}  // namespace
}  // namespace vantrel
