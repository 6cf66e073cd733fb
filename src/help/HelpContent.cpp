/*
 * Turns a compiled help archive into what the help viewer needs. load reads the settings object,
 * parses the contents and index sitemaps, and keeps the archive for later page reads. The word
 * index is built only on the first search: every .htm or .html page is read, stripped of markup
 * and split into lowercase words that map to page ids, and search intersects those sets.
 * HelpLibrary keeps one loaded HelpContent and loads again when the path, the modification time or
 * the size differs.
 */
#include "help/HelpContent.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vantrel {
namespace {

// Numeric entities are decoded first, either decimal or hex, so "&#65;" and "&#x41;" both give
// "A". A zero, an out-of-range code or one that fails to parse is dropped, not kept as text. The
// named entities follow, with &amp; last so that "&amp;lt;" ends as "&lt;" and not "<".
QString decodeEntities(QString text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        bool ok = false;
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        if (ok && code > 0 && code <= 0x10FFFF)
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

// Accepts a double-quoted, single-quoted or bare value; the first group that matched is returned,
// decoded. A missing attribute gives an empty string.
QString attribute(const QString& tag, const QString& name)
{
    const QRegularExpression re(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(tag);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return decodeEntities(m.captured(i));
    return {};
}

// Little-endian: bytes 0x34, 0x12 give 0x1234. The caller must have checked that at + 1 is in
// range.
std::uint16_t le16(const QByteArray& d, qsizetype at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at])
                                      | (static_cast<unsigned char>(d[at + 1]) << 8));
}

QString nulTerminated(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

}  // namespace

// Scans only tags, in order, and ignores the text between them. An entry is added to the innermost
// open list when its </OBJECT> is seen.
std::vector<SitemapEntry> parseSitemap(const QString& html)
{
    std::vector<SitemapEntry> root;
    // Lists being filled, innermost last; a <UL> nests under the entry just added.
    std::vector<std::vector<SitemapEntry>*> levels{&root};
    std::optional<SitemapEntry> current;

    static const QRegularExpression tagRe(QStringLiteral("<\\s*(/?)\\s*([a-zA-Z]+)([^>]*)>"));
    for (auto it = tagRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString rest = m.captured(3);
        if (name == u"ul") {
            if (closing) {
                // An extra </UL> never pops the root, so unbalanced markup cannot empty the level
                // stack.
                if (levels.size() > 1)
                    levels.pop_back();
            } else {
                auto* list = levels.back();
                // A <UL> right after an entry nests under that entry's children; if the current
                // list is still empty, the same list continues.
                levels.push_back(list->empty() ? list : &list->back().children);
            }
        } else if (name == u"object") {
            if (!closing) {
                // Only text/sitemap objects start an entry; other objects leave current empty, so
                // their params are ignored.
                if (attribute(rest, QStringLiteral("type")).compare(u"text/sitemap", Qt::CaseInsensitive) == 0)
                    current.emplace();
            } else if (current) {
                levels.back()->push_back(std::move(*current));
                current.reset();
            }
        } else if (name == u"param" && current) {
            const QString key = attribute(rest, QStringLiteral("name")).toLower();
            const QString value = attribute(rest, QStringLiteral("value"));
            // Only the first Name and the first Local of an entry are kept; later ones are
            // ignored.
            if (key == u"name" && current->name.isEmpty())
                current->name = value;
            else if (key == u"local" && current->local.isEmpty())
                current->local = value;
        }
    }
    return root;
}

QString htmlTitle(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(html);
    return m.hasMatch() ? decodeEntities(m.captured(1)).simplified() : QString();
}

// Head, script and style blocks go with their content. Other tags become a space, so "a<br>b"
// gives "a b", not "ab".
QString htmlBodyText(const QString& html)
{
    static const QRegularExpression hidden(QStringLiteral("<(head|script|style)[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(hidden);
    text.replace(tags, QStringLiteral(" "));
    return decodeEntities(text).simplified();
}

// Example: at 4, a record with code 3 and length 6 takes its title from bytes 8 to 13, and at
// moves to 14. Unknown codes are skipped, a record that runs past the end fails the whole parse,
// and fewer than 4 trailing bytes are ignored.
std::optional<ArchiveSystem> parseSystemObject(const QByteArray& data)
{
    // A 4-byte version, then records of code, length and data (little-endian).
    if (data.size() < 4)
        return std::nullopt;
    ArchiveSystem system;
    qsizetype at = 4;
    while (at + 4 <= data.size()) {
        const std::uint16_t code = le16(data, at);
        const std::uint16_t length = le16(data, at + 2);
        at += 4;
        if (at + length > data.size())
            return std::nullopt;
        const QByteArray value = data.mid(at, length);
        switch (code) {
        case 0: system.contentsFile = nulTerminated(value); break;
        case 1: system.indexFile = nulTerminated(value); break;
        case 2: system.defaultTopic = nulTerminated(value); break;
        case 3: system.title = nulTerminated(value); break;
        default: break;
        }
        at += length;
    }
    return system;
}

// Letters and digits are lowercased and kept; anything else ends a word, so "Run-Mode 2" gives
// "run", "mode", "2".
QStringList splitWords(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            words += word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words += word;
    return words;
}

std::shared_ptr<HelpContent> HelpContent::load(const QString& path, QString* error)
{
    auto archive = ChmArchive::open(path, error);
    if (!archive)
        return nullptr;
    const auto systemData = archive->read(QStringLiteral("/#SYSTEM"), error);
    if (!systemData)
        return nullptr;
    const auto system = parseSystemObject(*systemData);
    if (!system) {
        if (error)
            *error = QStringLiteral("%1: its settings object is damaged").arg(path);
        return nullptr;
    }

    auto content = std::shared_ptr<HelpContent>(new HelpContent);
    // An empty file name in the settings gives an empty list rather than a failure; a read error
    // fails the whole load.
    const auto sitemap = [&](const QString& file) -> std::optional<std::vector<SitemapEntry>> {
        if (file.isEmpty())
            return std::vector<SitemapEntry>{};
        const auto data = archive->read(u'/' + file, error);
        if (!data)
            return std::nullopt;
        return parseSitemap(QString::fromUtf8(*data));
    };
    auto contents = sitemap(system->contentsFile);
    auto index = sitemap(system->indexFile);
    if (!contents || !index)
        return nullptr;
    content->contents_ = std::move(*contents);
    content->index_ = std::move(*index);
    content->defaultTopic_ = system->defaultTopic;
    // The archive is moved only at the end, because the sitemap lambda reads through it until
    // then.
    content->archive_ = std::move(archive);
    return content;
}

std::optional<QString> HelpContent::page(const QString& topic, QString* error) const
{
    const auto data = archive_->read(u'/' + topic, error);
    if (!data)
        return std::nullopt;
    return QString::fromUtf8(*data);
}

// indexed_ is set first, so each search after this one uses the index as built. Pages that cannot
// be read are skipped, each page's id is its position in pages_, and the file name stands in for a
// missing title.
void HelpContent::buildWordIndex() const
{
    indexed_ = true;
    for (const auto& entry : archive_->enumerate()) {
        const QString name = entry.path.mid(1);
        if (!name.endsWith(u".htm", Qt::CaseInsensitive) && !name.endsWith(u".html", Qt::CaseInsensitive))
            continue;
        const auto html = page(name);
        if (!html)
            continue;
        const int id = static_cast<int>(pages_.size());
        const QString title = htmlTitle(*html);
        pages_.push_back({name, title.isEmpty() ? name : title});
        for (const QString& word : splitWords(htmlBodyText(*html)))
            words_[word].insert(id);
    }
}

std::vector<HelpContent::Hit> HelpContent::search(const QString& query) const
{
    const QStringList words = splitWords(query);
    if (words.isEmpty())
        return {};
    if (!indexed_)
        buildWordIndex();
    QSet<int> found;
    // Every query word must occur on a page: the first word's set seeds found, and each later word
    // narrows it in place. The search returns early once nothing is left.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QSet<int> pages = words_.value(words[i]);
        found = i == 0 ? pages : found.intersect(pages);
        if (found.isEmpty())
            return {};
    }
    std::vector<int> ids(found.begin(), found.end());
    // Hits come out in id order, which is the order in which enumerate listed the pages.
    std::sort(ids.begin(), ids.end());
    std::vector<Hit> hits;
    for (int id : ids)
        hits.push_back(pages_[static_cast<std::size_t>(id)]);
    return hits;
}

std::shared_ptr<HelpContent> HelpLibrary::get(const QString& path, QString* error)
{
    const QFileInfo info(path);
    // The cached content is reused only when the path, modification time and size all match. After
    // a failed load content_ is null, so the next call tries to load again.
    if (content_ && path == path_ && info.lastModified() == modified_ && info.size() == size_)
        return content_;
    content_ = HelpContent::load(path, error);
    path_ = path;
    modified_ = info.lastModified();
    size_ = info.size();
    return content_;
}

}  // namespace vantrel
