#include "desktop/FileAssociation.h"

#include "desktop/ProgramIcon.h"
#include "model/DataFolder.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace vantrel {
namespace {

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// "&Print" -> "Print": desktop menus mark no accelerators.
QString withoutAccelerator(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

struct Verb {
    QString id;
    QString name;
    QString switchText;
};

}  // namespace

QString bareExePath(const QString& exePath)
{
    QString path = exePath.trimmed();
    if (path.startsWith(u'"'))
        path.remove(0, 1);
    if (path.endsWith(u'"'))
        path.chop(1);
    return path;
}

namespace {

// One argument of an Exec value: inside double quotes a launcher takes `"`, `` ` ``, `$` and `\`
// literally only after a backslash; the entry's string syntax then wants every backslash
// doubled, and a literal `%` is written `%%`.
QString execArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

}  // namespace

QString execValue(const QString& exePath, const QString& arguments)
{
    const QString path = bareExePath(exePath);
    QString program = execArgument(path);
    // A launcher looks the program up before it undoes "%%" (GLib refuses such an entry as
    // naming no program), so a path with a "%" cannot come first. The shell runs it instead,
    // getting it as $0 after the launcher has undone the "%%".
    if (path.contains(u'%'))
        program = QStringLiteral("/bin/sh -c ") + execArgument(QStringLiteral("exec \"$0\" \"$@\"")) + u' ' + program;
    return arguments.isEmpty() ? program : program + u' ' + arguments;
}

AssociationFiles CreateEXEAssociation(const AssociationRequest& r)
{
    AssociationFiles files;
    const QString base = r.className.toLower();
    const QString extension = r.association.toLower();
    files.mimeType = QStringLiteral("application/x-%1-%2").arg(base, extension);
    files.mimeFileName = QStringLiteral("%1-%2.xml").arg(base, extension);
    files.desktopFileName = base + QStringLiteral(".desktop");

    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(files.mimeType);
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(xmlEscaped(r.classDescription));
    if (r.defaultIconIndex >= 0)
        xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(base);
    xml += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(xmlEscaped(r.association));
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    files.mimeXml = xml;

    // The same verbs, in the same order, as the classic shell association.
    std::vector<Verb> verbs;
    if (r.supportPrint)
        verbs.push_back({QStringLiteral("print"), r.printMenuText.isEmpty() ? QStringLiteral("&Print") : r.printMenuText,
                         QStringLiteral("/p")});
    if (r.supportInstall)
        verbs.push_back({QStringLiteral("add"),
                         r.installMenuText.isEmpty() ? QStringLiteral("&Install ") + r.association : r.installMenuText,
                         QStringLiteral("/a")});
    if (r.supportNew)
        verbs.push_back({QStringLiteral("new"), r.newMenuText.isEmpty() ? QStringLiteral("&New") : r.newMenuText,
                         QStringLiteral("/n")});

    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=%1\n").arg(r.className);
    entry += QStringLiteral("Icon=%1\n").arg(base);
    entry += QStringLiteral("Exec=%1\n").arg(execValue(r.exePath, QStringLiteral("%f")));
    entry += QStringLiteral("MimeType=%1;\n").arg(files.mimeType);
    if (!verbs.empty()) {
        QString ids;
        for (const Verb& v : verbs)
            ids += v.id + u';';
        entry += QStringLiteral("Actions=%1\n").arg(ids);
        for (const Verb& v : verbs) {
            entry += QStringLiteral("\n[Desktop Action %1]\n").arg(v.id);
            entry += QStringLiteral("Name=%1\n").arg(withoutAccelerator(v.name));
            entry += QStringLiteral("Exec=%1\n").arg(execValue(r.exePath, v.switchText + QStringLiteral(" %f")));
        }
    }
    files.desktopEntry = entry;
    files.iconFileName = base + QStringLiteral(".svg");
    files.iconSvg = programIconSvg();
    return files;
}

namespace {

// True when the file already holds exactly these bytes.
bool holds(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.size() == data.size() && file.open(QIODevice::ReadOnly) && file.readAll() == data;
}

// Saves the bytes unless the file holds them already. After the first start it nearly always
// does, and rewriting it would only cost a flush to disk and a rebuild of the desktop's cache.
// Sets written when the file was replaced.
std::optional<AssociationError> saveBytes(const QString& path, const QByteArray& data, bool& written)
{
    written = false;
    if (holds(path, data))
        return std::nullopt;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return AssociationError{path, file.errorString()};
    if (file.write(data) != data.size() || !file.commit())
        return AssociationError{path, file.errorString()};
    written = true;
    return std::nullopt;
}

// A cache that a tool builds from a folder is current when it exists and is not older than the
// file we keep there; otherwise the tool never ran or failed last time, and must run again.
bool cacheIsCurrent(const QString& cache, const QString& source)
{
    const QFileInfo built(cache);
    return built.exists() && built.lastModified() >= QFileInfo(source).lastModified();
}

// Runs the work once the event loop has gone idle for the first time, queued behind what the
// loop had to do then (the window's first paint), so the start-up never waits for it. Without
// an event loop it runs at once.
void whenIdle(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!app || !dispatcher) {
        work();
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, app, [once, app, work] {
        QObject::disconnect(*once);
        QTimer::singleShot(0, app, work);
    });
}

// Starts the tool once the event loop has gone idle: the start-up never waits for a fork and exec.
void startDetachedWhenIdle(const QString& program, const QString& folder)
{
    whenIdle([program, folder] { QProcess::startDetached(program, {folder}); });
}

std::optional<AssociationError> runTool(const QString& program, const QString& folder, CacheUpdate update)
{
    if (update != CacheUpdate::Blocking) {
        startDetachedWhenIdle(program, folder);
        return std::nullopt;
    }
    QProcess process;
    process.start(program, {folder});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return AssociationError{folder, QStringLiteral("%1 failed: %2").arg(program, process.errorString()
                                                                                + QString::fromLocal8Bit(process.readAllStandardError()))};
    return std::nullopt;
}

}  // namespace

std::optional<AssociationError> writeAssociation(const AssociationFiles& files, const QString& dataDir,
                                                 CacheUpdate update)
{
    if (update == CacheUpdate::WhenIdle) {
        whenIdle([files, dataDir] { writeAssociation(files, dataDir, CacheUpdate::Detached); });
        return std::nullopt;
    }
    const QString mimeDir = dataDir + QStringLiteral("/mime");
    const QString packagesDir = mimeDir + QStringLiteral("/packages");
    const QString applicationsDir = dataDir + QStringLiteral("/applications");
    // The user's part of the hicolor theme, which every icon theme falls back to.
    const QString iconsDir = dataDir + QStringLiteral("/icons/hicolor/scalable/apps");
    // Every folder first, so a data folder we cannot write to changes nothing.
    for (const QString& dir : {packagesDir, applicationsDir, iconsDir})
        if (!QDir().mkpath(dir))
            return AssociationError{dir, QStringLiteral("the folder cannot be created")};

    const QString mimeFile = packagesDir + u'/' + files.mimeFileName;
    const QString desktopFile = applicationsDir + u'/' + files.desktopFileName;
    bool mimeWritten = false;
    bool desktopWritten = false;
    bool iconWritten = false;
    if (auto error = saveBytes(mimeFile, files.mimeXml.toUtf8(), mimeWritten))
        return error;
    if (auto error = saveBytes(desktopFile, files.desktopEntry.toUtf8(), desktopWritten))
        return error;
    // The icon before the caches are rebuilt, so a desktop that reads the new entry finds it.
    if (!files.iconFileName.isEmpty())
        if (auto error = saveBytes(iconsDir + u'/' + files.iconFileName, files.iconSvg, iconWritten))
            return error;

    // A cache is rebuilt only when its file changed or it is older than that file.
    if (mimeWritten || !cacheIsCurrent(mimeDir + QStringLiteral("/mime.cache"), mimeFile)) {
        const QString mimeTool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (mimeTool.isEmpty())
            return AssociationError{mimeDir, QStringLiteral("update-mime-database is not installed")};
        if (auto error = runTool(mimeTool, mimeDir, update))
            return error;
    }
    if (desktopWritten || !cacheIsCurrent(applicationsDir + QStringLiteral("/mimeinfo.cache"), desktopFile)) {
        const QString desktopTool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
        if (!desktopTool.isEmpty())
            if (auto error = runTool(desktopTool, applicationsDir, update))
                return error;
    }
    return std::nullopt;
}

}  // namespace vantrel

#include <QCoreApplication>

namespace vantrel {

bool machineWideAssociationServes(const QString& programDir)
{
    const QString data = installedDataRoot(programDir);
    return QFileInfo::exists(data + QStringLiteral("/applications/vantrel.desktop"))
           && QFileInfo::exists(data + QStringLiteral("/mime/packages/vantrel-qel.xml"));
}

std::optional<AssociationError> registerParameterFileAssociation(CacheUpdate update)
{
    // A user's copy would only shadow the installed one, and name this path after an update
    // moved the program.
    if (machineWideAssociationServes(QCoreApplication::applicationDirPath()))
        return std::nullopt;
    AssociationRequest request;
    request.exePath = QCoreApplication::applicationFilePath();
    request.className = QStringLiteral("Vantrel");
    request.classDescription = QStringLiteral("Qel Parameter Files");
    request.association = QStringLiteral("Qel");
    return writeAssociation(CreateEXEAssociation(request),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), update);
}

}  // namespace vantrel
