/*
 * Decides whether a command may write an output file at a path and, if not, says why.
 * outputRefusal follows symbolic links to the real file and refuses the program's Presets.fil,
 * both by identity and by name. It then checks path and name length against the file system, the
 * folder's existence and permissions, and last an existing file's type, write permission and
 * contents. Contents are judged from their first 64 KiB: a Jet database counts as a parameter
 * file, %PDF- as a PDF and a header-like first line as CSV. An existing file may be replaced only
 * when it is empty or of the wanted kind. refuseOutput prints the refusal and returns whether
 * there was one.
 */
#include "cli/OutputTarget.h"

#include "jet/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::cli {
namespace {

enum class FoundKind { ParameterFile, Csv, Pdf, Other };

const QString kPresetsName = QStringLiteral("Presets.fil");
// Enough of a file to tell its kind: a CSV header of a few hundred columns fits.
constexpr qint64 kLookedAt = 64 * 1024;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString kindName(FoundKind kind)
{
    switch (kind) {
    case FoundKind::ParameterFile: return QStringLiteral("a parameter file");
    case FoundKind::Csv: return QStringLiteral("a CSV file");
    case FoundKind::Pdf: return QStringLiteral("a PDF file");
    case FoundKind::Other: break;
    }
    return {};
}

FoundKind foundKindOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::ParameterFile: return FoundKind::ParameterFile;
    case OutputKind::Csv: return FoundKind::Csv;
    case OutputKind::Pdf: return FoundKind::Pdf;
    }
    return FoundKind::Other;
}

// A first line of text holding at least two fields separated by commas, quoted fields whole.
bool isCsvHeader(QByteArrayView line)
{
    // A UTF-8 byte order mark and a CRLF line end are stripped first, so files saved by
    // spreadsheet tools still count as CSV.
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    // Invalid UTF-8 or a blank line is no header.
    if (utf8.hasError() || text.trimmed().isEmpty())
        return false;
    int fields = 1;
    bool quoted = false;
    for (QChar c : text) {
        // Any control character other than tab rules the line out, which keeps binary data from
        // passing as a header.
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return false;
        // A quote flips the quoted state, so a doubled quote inside a quoted field flips twice and
        // stays quoted, and commas inside quotes do not count. For example, a,"b,c",d counts 3
        // fields.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            ++fields;
    }
    // An unclosed quote means the line is not a whole header.
    return !quoted && fields >= 2;
}

FoundKind kindOfContent(const QByteArray& start, bool whole)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(start.constData()), static_cast<std::size_t>(start.size()));
    // The database and PDF signatures are tested before the CSV test, so a binary file that
    // happens to hold a comma is never taken for CSV.
    if (jet::startsAsDatabase(bytes))
        return FoundKind::ParameterFile;
    if (start.startsWith("%PDF-"))
        return FoundKind::Pdf;
    const qsizetype end = start.indexOf('\n');
    // No line break together with a partial read means the first line is longer than kLookedAt and
    // is left unjudged. When the whole file was read, all of it is the first line.
    if (end < 0 && !whole)
        return FoundKind::Other;
    return isCsvHeader(QByteArrayView(start).first(end < 0 ? start.size() : end)) ? FoundKind::Csv : FoundKind::Other;
}

// Compares device and inode, so two paths to one file match, including hard links. The result is
// false when either stat fails, e.g. when the program has no Presets.fil.
bool sameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Why an existing file may not be replaced by one of the kind; nullopt when it may (or there
// is none).
std::optional<QString> existingRefusal(const QString& file, OutputKind kind)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    // A missing file is no obstacle. Any other stat failure is reported with the system's reason.
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return systemReason(errno) + QLatin1Char('.');
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder. Name a file in it.");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file (a device, a pipe or a socket).");
    // Nobody may write it: someone made it read-only to keep it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("the file is read-only.");
    // access checks with the process's real ids, so a file others may write can still be refused
    // for this user.
    if (::access(name.constData(), W_OK) != 0)
        return QStringLiteral("the file cannot be written: %1.").arg(systemReason(errno));
    if (st.st_size == 0)
        return std::nullopt;  // nothing in it to lose
    QFile existing(file);
    if (!existing.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read to tell what it holds: %1.").arg(existing.errorString());
    const QByteArray start = existing.read(kLookedAt);
    const FoundKind found = kindOfContent(start, existing.atEnd());
    const FoundKind wanted = foundKindOf(kind);
    // A file of the same kind may be replaced; so may Other when Other is wanted, since
    // foundKindOf never returns it for a known OutputKind.
    if (found == wanted)
        return std::nullopt;
    if (found != FoundKind::Other)
        return QStringLiteral("it is %1, not %2. Choose another name.").arg(kindName(found), kindName(wanted));
    const QString hint = kind == OutputKind::Csv ? QStringLiteral(": its first line is not a CSV header") : QString();
    return QStringLiteral("it exists and is not %1%2. Choose another name.").arg(kindName(wanted), hint);
}

}  // namespace

QString outputFileOf(const QString& path)
{
    QString file = path;
    // At most 40 links are followed, so a loop of links ends on a link instead of running forever.
    // symLinkTarget gives an absolute path, so a relative target resolves against its link's
    // folder.
    for (int links = 0; links < 40; ++links) {
        const QFileInfo info(file);
        if (!info.isSymLink())
            break;
        file = info.symLinkTarget();
    }
    return file;
}

std::optional<QString> outputRefusal(const QString& path, OutputKind kind, const QString& programDir, int nameExtra)
{
    const auto refused = [&path](const QString& reason) {
        return QStringLiteral("Could not write '%1': %2").arg(path, reason);
    };
    const QString file = outputFileOf(path);
    const QFileInfo info(file);
    const QByteArray encoded = QFile::encodeName(file);

    // The program reads its presets at every start; a file of that name anywhere is one a user
    // may copy there.
    if (sameFile(encoded, QFile::encodeName(programDir + QLatin1Char('/') + kPresetsName)))
        return refused(QStringLiteral("it is the program's Presets.fil. Choose another name."));
    // Both the typed name and the name after links are checked, case ignored, so presets.FIL, or a
    // link named Presets.fil, is refused too.
    if (QFileInfo(path).fileName().compare(kPresetsName, Qt::CaseInsensitive) == 0 ||
        info.fileName().compare(kPresetsName, Qt::CaseInsensitive) == 0)
        return refused(QStringLiteral("Presets.fil is the name of the program's presets. Choose another name."));

    // nameExtra is counted against both limits. With nameExtra 4 and PATH_MAX 4096, a 4092-byte
    // path gives 4096 and is refused, and the message reads 4092 bytes, less than 4092 fit.
    const qsizetype pathBytes = QFile::encodeName(info.absoluteFilePath()).size() + nameExtra;
    if (pathBytes >= PATH_MAX)
        return refused(QStringLiteral("the path is too long for the file system (%1 bytes; less than %2 fit).")
                           .arg(pathBytes - nameExtra)
                           .arg(PATH_MAX - nameExtra));
    const QString folder = info.path();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(folderName.constData(), &st) != 0) {
        if (errno == ENOENT)
            return refused(QStringLiteral("the folder '%1' does not exist.").arg(folder));
        return refused(QStringLiteral("the folder '%1': %2.").arg(folder, systemReason(errno)));
    }
    if (!S_ISDIR(st.st_mode))
        return refused(QStringLiteral("'%1' is not a folder.").arg(folder));
    // pathconf returns -1 when there is no limit or it fails; the name length is then not checked.
    const long nameMax = ::pathconf(folderName.constData(), _PC_NAME_MAX);
    const qsizetype nameBytes = QFile::encodeName(info.fileName()).size();
    if (nameMax > 0 && nameBytes + nameExtra > nameMax)
        return refused(QStringLiteral("the name is too long for the file system (%1 bytes; at most %2 fit here).")
                           .arg(nameBytes)
                           .arg(nameMax - nameExtra));
    // Both write and search permission on the folder are needed to create or replace a file in it.
    if (::access(folderName.constData(), W_OK | X_OK) != 0)
        return refused(QStringLiteral("the folder '%1' cannot be written: %2.").arg(folder, systemReason(errno)));
    // The existing file is looked at last, after every check that needs only the path and the
    // folder.
    if (const auto reason = existingRefusal(file, kind))
        return refused(*reason);
    return std::nullopt;
}

bool refuseOutput(const QString& path, OutputKind kind, int nameExtra, CliContext& cx)
{
    const auto refusal = outputRefusal(path, kind, cx.programDir, nameExtra);
    if (refusal)
        printError(cx, *refusal);
    return refusal.has_value();
}

}  // namespace vantrel::cli
