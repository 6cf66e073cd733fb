// The parameter-file association, written per user at a start where no machine-wide one serves: a
// shared-mime-info package that names the file type, a desktop entry that opens such files with the
// program, and the program icon that the entry names. The pure part computes the files; the writer
// stores them and refreshes the desktop's caches.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel {

struct AssociationRequest {
    QString exePath;
    QString className;         // "Vantrel": the desktop entry's name
    QString classDescription;  // "Qel Parameter Files": the file type's comment
    QString association;       // extension without the dot, "Qel"
    QString openMenuText = QStringLiteral("&Open");
    bool supportPrint = false;
    QString printMenuText = QStringLiteral("&Print");
    bool supportNew = false;
    QString newMenuText = QStringLiteral("&New");
    bool supportInstall = false;
    QString installMenuText;
    int defaultIconIndex = -1;
};

struct AssociationFiles {
    QString mimeType;          // "application/x-vantrel-qel"
    QString mimeFileName;      // below <data>/mime/packages
    QString mimeXml;
    QString desktopFileName;   // below <data>/applications
    QString desktopEntry;
    QString iconFileName;      // below <data>/icons/hicolor/scalable/apps
    QByteArray iconSvg;
};

// The path as it stands between the double quotes of a command: trimmed, its surrounding quotes
// stripped.
QString bareExePath(const QString& exePath);
// The desktop entry's Exec value: the quoted program path, escaped for the entry's string
// syntax, followed by the given arguments (which must already be in Exec syntax). A path with a
// "%" is started through /bin/sh, since launchers look the program up before undoing "%%".
QString execValue(const QString& exePath, const QString& arguments);

AssociationFiles CreateEXEAssociation(const AssociationRequest& request);

struct AssociationError {
    QString path;
    QString reason;
};

enum class CacheUpdate { Detached, Blocking, WhenIdle };

// Writes the files below dataDir (normally the user's GenericDataLocation), creating folders as
// needed, then starts update-mime-database and, when installed, update-desktop-database. A file
// that already holds its content is left alone, and its tool is not started while the cache it
// builds is not older than the file. Detached never waits: it starts the tools once the event
// loop has gone idle, and a tool that then fails to start is not reported. Blocking waits and
// reports a failed update. WhenIdle does all of it as Detached does, but only once the event
// loop has gone idle (the window drawn), and reports nothing: a first start does not wait for
// the files to reach the disk.
std::optional<AssociationError> writeAssociation(const AssociationFiles& files, const QString& dataDir,
                                                 CacheUpdate update = CacheUpdate::Detached);

}  // namespace vantrel

namespace vantrel {

// True when the program in programDir was installed with the machine-wide association (the
// desktop entry and the MIME type in the data folder beside it), which then serves every user.
bool machineWideAssociationServes(const QString& programDir);

// The program's own association: "Qel" files of class "Vantrel", written below the user's data
// folder for the running executable, unless the machine-wide one serves. Start-up calls it and
// ignores a failure.
std::optional<AssociationError> registerParameterFileAssociation(CacheUpdate update = CacheUpdate::Detached);

}  // namespace vantrel
