/*
 * Serves help pages to QTextBrowser from the archive held in a shared HelpContent. Clicks reach
 * followLink instead of the browser's own handling. Web and mail links go to the desktop; archive
 * links become a topic through topicOf and a chm: source through topicUrl. QTextBrowser then calls
 * loadResource for that page and for its images and stylesheets, which reads each from the same
 * archive.
 */
#include "help/ui/ChmBrowser.h"

#include <QDesktopServices>

namespace vantrel {
namespace {

const QString kScheme = QStringLiteral("chm");

bool isExternal(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

}  // namespace

ChmBrowser::ChmBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Both are off so every click goes through followLink, rather than the browser loading or
    // opening links itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ChmBrowser::followLink);
}

void ChmBrowser::setContent(std::shared_ptr<const HelpContent> content)
{
    content_ = std::move(content);
    // Back and forward entries point into the previous archive, so the history is dropped along
    // with it.
    clearHistory();
}

QUrl ChmBrowser::topicUrl(const QString& topic)
{
    QUrl url;
    url.setScheme(kScheme);
    // A rooted path lets relative links resolve against the page; topicOf strips the slash again.
    url.setPath(u'/' + topic);
    return url;
}

QString ChmBrowser::topicOf(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    QString path;
    if (scheme.isEmpty() || scheme == kScheme) {
        path = link.path(QUrl::FullyDecoded);
    } else if (scheme == u"ms-its" || scheme == u"mk") {
        // ms-its:file.chm::/topic.htm and mk:@MSITStore:file.chm::/topic.htm: only the part
        // after "::" names the page; every archive link leads into our one file.
        const QString whole = QUrl::fromPercentEncoding(link.toString(QUrl::RemoveFragment).toUtf8());
        // With no "::" nothing names a page inside the archive, so the link counts as leaving it.
        const qsizetype sep = whole.indexOf(QStringLiteral("::"));
        if (sep < 0)
            return {};
        path = whole.mid(sep + 2);
    } else {
        return {};
    }
    // Removes every leading slash, so "/a.htm" and "//a.htm" both give "a.htm".
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

void ChmBrowser::showTopic(const QString& topic)
{
    QString error;
    if (!content_ || !content_->page(topic, &error)) {
        showNotice(QStringLiteral("Topic not found: %1").arg(topic));
        return;
    }
    setSource(topicUrl(topic), QTextDocument::HtmlResource);
}

void ChmBrowser::showNotice(const QString& text)
{
    // Clearing the source first keeps followLink and loadResource from resolving later relative
    // links against the page the notice replaces.
    setSource(QUrl());
    setPlainText(text);
}

void ChmBrowser::followLink(const QUrl& link)
{
    if (isExternal(link)) {
        QDesktopServices::openUrl(link);
        return;
    }
    // A relative link resolves against the current page, so "b.htm" clicked on chm:/a.htm becomes
    // chm:/b.htm.
    const QUrl resolved = source().isValid() && link.isRelative() ? source().resolved(link) : link;
    const QString topic = topicOf(resolved);
    // Empty when the link leaves the archive or no page is shown; a bare fragment can still scroll
    // the current document.
    if (topic.isEmpty()) {
        if (link.hasFragment())
            scrollToAnchor(link.fragment());
        return;
    }
    QString error;
    if (!content_ || !content_->page(topic, &error)) {
        showNotice(QStringLiteral("Topic not found: %1").arg(topic));
        return;
    }
    QUrl target = topicUrl(topic);
    // Keeps the fragment so the new page opens at its anchor.
    target.setFragment(resolved.fragment());
    setSource(target, QTextDocument::HtmlResource);
}

QVariant ChmBrowser::loadResource(int type, const QUrl& name)
{
    if (!content_ || isExternal(name))
        return {};
    const QUrl resolved = name.isRelative() && source().isValid() ? source().resolved(name) : name;
    const QString topic = topicOf(resolved);
    if (topic.isEmpty())
        return {};
    const auto data = content_->archive().read(u'/' + topic);
    if (!data)
        return {};
    // Pages and stylesheets go back as text decoded from UTF-8; images and everything else go back
    // as raw bytes.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(*data);
    return *data;
}

}  // namespace vantrel
