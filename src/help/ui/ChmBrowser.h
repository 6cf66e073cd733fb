// A text browser whose pages come from the help archive. Links inside the archive (relative,
// percent-encoded, "ms-its:" and "mk:@MSITStore:") load here; web and mail links go to the
// desktop's own handlers. Nothing in a page is run.
#pragma once

#include "help/HelpContent.h"

#include <QTextBrowser>

#include <memory>

namespace vantrel {

class ChmBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit ChmBrowser(QWidget* parent = nullptr);

    void setContent(std::shared_ptr<const HelpContent> content);

    // The archive's URL of a topic, as the browser keeps it in its history.
    static QUrl topicUrl(const QString& topic);
    // The topic file a link points at inside the archive, percent-decoding undone; empty for
    // links that leave the archive.
    static QString topicOf(const QUrl& link);

    void showTopic(const QString& topic);
    // One line of text in place of a page, for a missing topic or an unreadable file.
    void showNotice(const QString& text);
    // What a click on the link does.
    void followLink(const QUrl& link);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::shared_ptr<const HelpContent> content_;
};

}  // namespace vantrel
