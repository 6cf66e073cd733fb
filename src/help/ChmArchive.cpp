/*
 * Wraps one chmlib handle for its whole life: open checks the file and obtains the handle, and the
 * destructor closes it. resolve, read and enumerate all work through it. read checks an object's
 * size before allocating, and it treats a short read as damage.
 */
#include "help/ChmArchive.h"

#include <chm_lib.h>

#include <QFileInfo>

namespace vantrel {

std::unique_ptr<ChmArchive> ChmArchive::open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("%1: no such file").arg(path);
        return nullptr;
    }
    chmFile* handle = chm_open(QFile::encodeName(path).constData());
    if (!handle) {
        if (error)
            *error = QStringLiteral("%1: not a readable compiled help file").arg(path);
        return nullptr;
    }
    return std::unique_ptr<ChmArchive>(new ChmArchive(handle, path));
}

ChmArchive::~ChmArchive()
{
    chm_close(handle_);
}

std::optional<ChmArchive::Entry> ChmArchive::resolve(const QString& objectPath) const
{
    const QByteArray name = objectPath.toUtf8();
    // Names longer than CHM_MAX_PATHLEN are refused before they reach chmlib.
    if (name.size() > CHM_MAX_PATHLEN)
        return std::nullopt;
    chmUnitInfo unit{};
    if (chm_resolve_object(handle_, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    return Entry{QString::fromUtf8(unit.path), unit.length};
}

std::optional<QByteArray> ChmArchive::read(const QString& objectPath, QString* error) const
{
    const QByteArray name = objectPath.toUtf8();
    chmUnitInfo unit{};
    if (name.size() > CHM_MAX_PATHLEN
        || chm_resolve_object(handle_, name.constData(), &unit) != CHM_RESOLVE_SUCCESS) {
        if (error)
            *error = QStringLiteral("%1: no object %2").arg(path_, objectPath);
        return std::nullopt;
    }
    // The size check comes before the allocation below, so a huge length in the directory is never
    // allocated.
    if (unit.length > kMaxObjectSize) {
        if (error)
            *error = QStringLiteral("%1: object %2 is %3 bytes, more than the %4 allowed")
                         .arg(path_, objectPath)
                         .arg(unit.length)
                         .arg(kMaxObjectSize);
        return std::nullopt;
    }
    QByteArray data(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    // An empty object returns an empty array without calling chmlib to retrieve it.
    if (unit.length == 0)
        return data;
    const LONGINT64 got = chm_retrieve_object(handle_, &unit, reinterpret_cast<unsigned char*>(data.data()), 0,
                                              static_cast<LONGINT64>(unit.length));
    // Any count other than the full length fails, including a negative one, which the message
    // shows as 0.
    if (got != static_cast<LONGINT64>(unit.length)) {
        if (error)
            *error = QStringLiteral("%1: object %2 is damaged (read %3 of %4 bytes)")
                         .arg(path_, objectPath)
                         .arg(got < 0 ? 0 : got)
                         .arg(unit.length);
        return std::nullopt;
    }
    return data;
}

namespace {

// chmlib calls this for each unit it lists; it appends the unit's path and length and asks chmlib
// to go on.
int collect(chmFile*, chmUnitInfo* unit, void* context)
{
    auto* entries = static_cast<std::vector<ChmArchive::Entry>*>(context);
    entries->push_back({QString::fromUtf8(unit->path), unit->length});
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

std::vector<ChmArchive::Entry> ChmArchive::enumerate() const
{
    std::vector<Entry> entries;
    chm_enumerate(handle_, CHM_ENUMERATE_ALL, collect, &entries);
    // Paths ending in "/" are directories and are dropped, so only objects are returned.
    std::erase_if(entries, [](const Entry& e) { return e.path.endsWith(u'/'); });
    return entries;
}

}  // namespace vantrel
