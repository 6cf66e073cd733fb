/*
 * Checks Sparkplug ids, splits an mqtt(s) URL into the broker and the group and edge node ids, and
 * makes a device id from a port path. parseSparkplugUrl checks the path first for clearer
 * messages, then leaves the rest to parseBrokerUrl, whose prefix must split into exactly the two
 * ids.
 */
#include "publish/SparkplugTarget.h"

#include <QStringList>

namespace vantrel::publish {

// Rules are checked in order: empty, then each character ('/', '+', '#', a control character),
// then the length of the UTF-8 encoding.
QString sparkplugIdProblem(const QString& id)
{
    if (id.isEmpty())
        return QStringLiteral("it is empty");
    for (const QChar c : id) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#'))
            return QStringLiteral("it holds '%1', which MQTT topics keep for levels and wildcards").arg(c);
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("it holds a control character");
    }
    if (id.toUtf8().size() > 1024)
        return QStringLiteral("it is longer than 1024 bytes");
    return {};
}

std::optional<SparkplugTarget> parseSparkplugUrl(const QString& url, QString* error)
{
    const QString form = QStringLiteral("write mqtt://HOST[:PORT]/GROUP_ID/EDGE_NODE_ID or mqtts://...");
    auto refuse = [&](const QString& reason) -> std::optional<SparkplugTarget> {
        if (error)
            *error = QStringLiteral("'%1': %2").arg(url, reason);
        return std::nullopt;
    };
    // The path is checked here, with the Sparkplug form and the id named; the rest is the broker
    // URL's rules.
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    const qsizetype hostEnd = schemeEnd < 0 ? -1 : url.indexOf(QLatin1Char('/'), schemeEnd + 3);
    // The early path check runs only for URLs with a scheme and no '@' or '?'; the others reach
    // the prefix check below.
    if (schemeEnd >= 0 && !url.contains(QLatin1Char('@')) && !url.contains(QLatin1Char('?'))) {
        QStringList levels = hostEnd < 0 ? QStringList() : url.mid(hostEnd + 1).split(QLatin1Char('/'));
        // A trailing slash is allowed: "h/g/n/" splits into "g", "n", "" and the empty level is
        // dropped.
        if (!levels.isEmpty() && levels.size() == 3 && levels.last().isEmpty())
            levels.removeLast();
        if (levels.size() < 2 || levels[0].isEmpty() || levels[1].isEmpty())
            return refuse(QStringLiteral("a Sparkplug URL needs a group id and an edge node id; ") + form);
        if (levels.size() > 2)
            return refuse(QStringLiteral("a Sparkplug URL has two levels after the host, the group id and the edge node id; ") +
                          form);
        for (int i = 0; i < 2; ++i) {
            if (const QString problem = sparkplugIdProblem(levels[i]); !problem.isEmpty())
                return refuse(QStringLiteral("the %1 '%2' cannot be used: %3")
                                  .arg(i == 0 ? QStringLiteral("group id") : QStringLiteral("edge node id"), levels[i], problem));
        }
    }
    QString brokerError;
    std::optional<BrokerTarget> broker = parseBrokerUrl(url, &brokerError);
    if (!broker) {
        // The broker's message names its path as PREFIX; it is replaced with the Sparkplug form.
        if (error)
            *error = brokerError.replace(QLatin1String("PREFIX"), QLatin1String("GROUP_ID/EDGE_NODE_ID"));
        return std::nullopt;
    }
    // This check holds for every URL, including those the early check skipped.
    const QStringList parts = broker->prefix.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return refuse(QStringLiteral("a Sparkplug URL needs a group id and an edge node id; ") + form);
    SparkplugTarget t;
    t.group = parts[0];
    t.edgeNode = parts[1];
    for (const auto& [what, id] : {std::pair{QStringLiteral("group id"), t.group}, {QStringLiteral("edge node id"), t.edgeNode}}) {
        if (const QString problem = sparkplugIdProblem(id); !problem.isEmpty())
            return refuse(QStringLiteral("the %1 '%2' cannot be used: %3").arg(what, id, problem));
    }
    t.broker = std::move(*broker);
    return t;
}

QString deviceIdOfPort(const QString& portPath)
{
    QString id = portPath;
    if (id.startsWith(QLatin1String("/dev/")))
        id.remove(0, 5);
    const qsizetype scheme = id.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        id.remove(0, scheme + 3);
    for (QChar& c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    }
    return id.isEmpty() ? QStringLiteral("drive") : id;
}

}  // namespace vantrel::publish
