/*
 * Turns a broker URL as the user writes it into a BrokerTarget, checking it step by step and
 * stopping at the first fault with a reason that shows the URL with its password masked. Only url,
 * tls, host, port and prefix are filled here; client id, login, CA file and queue bound keep their
 * defaults for the caller to set.
 */
#include "publish/BrokerTarget.h"

#include "link/UrlLogin.h"

#include <QUrl>

namespace vantrel::publish {

std::optional<BrokerTarget> parseBrokerUrl(const QString& url, QString* error)
{
    // The reason is written only when error is given, so a caller may pass null and test the
    // optional alone.
    auto refuse = [&](const QString& reason) -> std::optional<BrokerTarget> {
        if (error)
            *error = QStringLiteral("'%1': %2").arg(withPasswordMasked(url), reason);
        return std::nullopt;
    };
    const QUrl parsed(url, QUrl::StrictMode);
    // The "://" test refuses strings that QUrl still reads with a scheme, such as "broker:1883"
    // (scheme "broker", path "1883").
    if (!parsed.isValid() || parsed.scheme().isEmpty() || !url.contains(QLatin1String("://")))
        return refuse(QStringLiteral("not a broker URL; write mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX"));
    BrokerTarget t;
    t.url = url;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("mqtts"))
        t.tls = true;
    else if (scheme != QLatin1String("mqtt"))
        return refuse(QStringLiteral("unknown scheme '%1'; use mqtt or mqtts").arg(parsed.scheme()));
    // Any user info is refused, a user name without a password too.
    if (!parsed.userInfo().isEmpty())
        return refuse(QStringLiteral("no login in the URL; name the user with --mqtt-user and give the password in a file "
                                     "(--mqtt-password-file) or in VANTREL_MQTT_PASSWORD"));
    t.host = parsed.host();
    if (t.host.isEmpty())
        return refuse(QStringLiteral("no host"));
    // With no port in the URL, 8883 for mqtts and 1883 for mqtt.
    t.port = parsed.port(t.tls ? 8883 : 1883);
    if (t.port < 1 || t.port > 65535)
        return refuse(QStringLiteral("no port %1").arg(t.port));
    if (parsed.hasQuery() || parsed.hasFragment())
        return refuse(QStringLiteral("a broker URL has no query or fragment"));
    // Decoded, so an escaped "%00" shows up as the NUL refused below.
    QString prefix = parsed.path(QUrl::FullyDecoded);
    // Only one slash is taken from each end: "/plant//line4/" becomes "plant//line4", whose split
    // has an empty level and is refused.
    if (prefix.startsWith(QLatin1Char('/')))
        prefix.remove(0, 1);
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (prefix.isEmpty())
        return refuse(QStringLiteral("no topic prefix; write mqtt://HOST[:PORT]/PREFIX, e.g. mqtt://broker/plant/line4/drive2"));
    if (prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#')))
        return refuse(QStringLiteral("the topic prefix '%1' holds an MQTT wildcard (+ or #)").arg(prefix));
    if (prefix.startsWith(QLatin1Char('$')))
        return refuse(QStringLiteral("the topic prefix '%1' starts with $, which brokers keep for themselves").arg(prefix));
    if (prefix.split(QLatin1Char('/')).contains(QString()))
        return refuse(QStringLiteral("the topic prefix '%1' has an empty level").arg(prefix));
    if (prefix.contains(QChar(0)))
        return refuse(QStringLiteral("the topic prefix holds a NUL character"));
    t.prefix = prefix;
    return t;
}

}  // namespace vantrel::publish
