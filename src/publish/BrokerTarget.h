// Where a recording is published: the broker's address and topic prefix as the user writes
// them (mqtt://HOST[:PORT]/PREFIX, mqtts:// for TLS), and how the client logs in.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace vantrel::publish {

struct BrokerTarget {
    QString url;  // as given, for messages (a login in it is refused, its password never shown)
    bool tls = false;
    QString host;
    int port = 0;
    QString prefix;  // the topics' first levels, without a trailing "/"

    QString clientId;
    QString user;          // empty: no login
    QByteArray password;   // only with a user
    QString caFile;        // mqtts: the broker's own CA; empty: the system's CAs

    // The queue of rounds waiting for the broker: at most this many rounds, or with 0 at most
    // kDefaultQueueBytes of messages.
    std::size_t queueRounds = 0;
};

inline constexpr std::size_t kDefaultQueueBytes = 64u * 1024 * 1024;

// The URL's parts, or nullopt and the reason: a scheme other than mqtt or mqtts, no host, a
// port out of range, a login in the URL (the password would be on the command line), a query
// or fragment, no prefix, an empty level, or a prefix with the wildcards "+" and "#" (or "$",
// which brokers keep for themselves).
std::optional<BrokerTarget> parseBrokerUrl(const QString& url, QString* error);

}  // namespace vantrel::publish
