// What the help viewer needs from an open archive: its contents tree, its keyword index, the
// default topic and, built on first use, a word index for searching. The archive is opened once
// per file and modification time (HelpLibrary), on the first help request.
#pragma once

#include "help/ChmArchive.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

struct SitemapEntry {
    QString name;
    QString local;  // topic file name, empty for a heading without a page
    std::vector<SitemapEntry> children;
};

// Reads the sitemap objects of a contents (.hhc) or index (.hhk) file; nesting follows <UL>.
std::vector<SitemapEntry> parseSitemap(const QString& html);

// The text of an HTML page's <title>, entities decoded; empty when there is none.
QString htmlTitle(const QString& html);
// The page's visible text: tags, scripts and styles removed, entities decoded.
QString htmlBodyText(const QString& html);

// The archive's own settings from its #SYSTEM object.
struct ArchiveSystem {
    QString contentsFile;
    QString indexFile;
    QString defaultTopic;
    QString title;
};
std::optional<ArchiveSystem> parseSystemObject(const QByteArray& data);

class HelpContent {
public:
    // Opens the archive and reads its tables; null with error set when it cannot be read.
    static std::shared_ptr<HelpContent> load(const QString& path, QString* error);

    const ChmArchive& archive() const { return *archive_; }
    const std::vector<SitemapEntry>& contents() const { return contents_; }
    const std::vector<SitemapEntry>& index() const { return index_; }
    const QString& defaultTopic() const { return defaultTopic_; }

    // A topic's HTML; null when it is missing or unreadable (error says which).
    std::optional<QString> page(const QString& topic, QString* error = nullptr) const;

    struct Hit {
        QString topic;
        QString title;
    };
    // Topics that hold every word of the query (letter case ignored), in archive order.
    std::vector<Hit> search(const QString& query) const;

private:
    void buildWordIndex() const;

    std::unique_ptr<ChmArchive> archive_;
    std::vector<SitemapEntry> contents_;
    std::vector<SitemapEntry> index_;
    QString defaultTopic_;

    mutable bool indexed_ = false;
    mutable std::vector<Hit> pages_;
    mutable QHash<QString, QSet<int>> words_;
};

// Splits text into lower-case words: letters and digits, anything else separates.
QStringList splitWords(const QString& text);

// Keeps one loaded archive per path, replaced when the file's modification time changes.
class HelpLibrary {
public:
    std::shared_ptr<HelpContent> get(const QString& path, QString* error);

private:
    QString path_;
    QDateTime modified_;
    qint64 size_ = -1;
    std::shared_ptr<HelpContent> content_;
};

}  // namespace vantrel
