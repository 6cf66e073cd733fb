// Read access to a compiled help archive (.chm) through chmlib. One object owns one open file;
// lookups ignore letter case as the help format does.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

struct chmFile;

namespace vantrel {

class ChmArchive {
public:
    // Objects above this size are refused: no page of ours comes near it, and a damaged
    // directory entry must not make us allocate gigabytes.
    static constexpr std::uint64_t kMaxObjectSize = 16u * 1024u * 1024u;

    struct Entry {
        QString path;          // as stored, with its leading "/"
        std::uint64_t length = 0;
    };

    // Opens the archive; on failure returns null and sets error to a readable reason.
    static std::unique_ptr<ChmArchive> open(const QString& path, QString* error = nullptr);

    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    const QString& path() const { return path_; }

    // Finds an object by its archive path ("/" + topic name), ignoring letter case.
    std::optional<Entry> resolve(const QString& objectPath) const;

    // Reads a whole object. Null when it is missing, too large or cannot be read; error says why.
    std::optional<QByteArray> read(const QString& objectPath, QString* error = nullptr) const;

    // Every file object of the archive (user content and the help system's own files).
    std::vector<Entry> enumerate() const;

private:
    ChmArchive(chmFile* handle, QString path) : handle_(handle), path_(std::move(path)) {}

    chmFile* handle_;
    QString path_;
};

}  // namespace vantrel
