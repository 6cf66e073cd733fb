// The MQTT client under a publication: libmosquitto with its own network thread, which connects
// again by itself when the broker goes away. Its callbacks run on that thread and are handed to
// the Qt thread as queued calls, so everything above sees them on the event loop, in order, and
// a publish never waits for the network.
#pragma once

#include "publish/BrokerTarget.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct mosquitto;
struct mosquitto_message;

namespace vantrel::publish {

// The messages a publisher hands to the client before the broker has acknowledged them. The
// client is given as many at most (libmosquitto keeps its own queue of unacknowledged QoS 1
// messages and would grow it without bound); the rest wait in the publisher's bounded queue,
// which alone decides what is dropped when the broker stays away.
inline constexpr int kInFlightWindow = 32;

// What a publisher needs of a client: messages handed over with QoS 1.
class MessageOut {
public:
    virtual ~MessageOut() = default;
    // The message's id, or -1 when the client did not take it.
    virtual int publish(const QString& topic, const QByteArray& payload, bool retain) = 0;
    // With QoS 0, not retained: acknowledged once the client has written it to the connection,
    // and lost with the connection when that ends before.
    virtual int publishAtMostOnce(const QString& topic, const QByteArray& payload) { return publish(topic, payload, false); }
};

class MqttClient : public QObject, public MessageOut {
    Q_OBJECT
public:
    struct Events {
        // also after each reconnect; connection: 0 for the first, one more for each after a loss
        std::function<void(int connection)> connected;
        std::function<void(const QString& reason)> disconnected; // lost, or a reconnect refused
        std::function<void(int id)> acknowledged;               // the broker has the message
        std::function<void(const QString& topic, const QByteArray& payload)> message;  // of a subscription
    };

    struct ConnectResult {
        bool ok = false;
        bool usage = false;  // a fault of the command line or its files, not of the broker
        QString reason;
    };

    MqttClient();
    ~MqttClient() override;

    // The client id, login, TLS and last will (willTopic, "offline", retained) set, connects and
    // waits up to timeoutMs for the broker to take the login; then the client stays connected,
    // connecting again whenever the broker goes away. The name lookup and the TCP and TLS
    // handshakes of this first connection run on the caller's thread, which is idle before a
    // recording; the later ones run on the client's own thread.
    ConnectResult connectTo(const BrokerTarget& target, const QString& willTopic, const QByteArray& will, int timeoutMs);
    void setEvents(Events events) { events_ = std::move(events); }
    // Before connectTo: topics subscribed (QoS 1) on every connection, before anything is
    // published on it.
    void setSubscriptions(QStringList topics) { subscriptions_ = std::move(topics); }
    // Before connectTo: a last will for each connection (the number as in Events::connected),
    // in place of connectTo's will; called on the client's thread.
    void setWillMaker(std::function<QByteArray(int connection)> maker) { willMaker_ = std::move(maker); }
    bool isConnected() const { return connected_; }
    // The number of the connection under way (as in Events::connected).
    int connectionNumber() const { return connection_.load(); }

    int publish(const QString& topic, const QByteArray& payload, bool retain) override;
    int publishAtMostOnce(const QString& topic, const QByteArray& payload) override;

    // A clean end: the broker keeps the last will back.
    void disconnect();
    // An end without the goodbye: the broker publishes the last will.
    void abandon();

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    void stopThread(bool force);
    QString lastLogError();

    mosquitto* mosq_ = nullptr;
    bool threadRunning_ = false;
    bool connected_ = false;
    Events events_;
    QStringList subscriptions_;
    std::function<QByteArray(int)> willMaker_;
    QByteArray willTopic_;
    std::atomic<int> connection_{0};  // the number of the connection under way or next
    std::function<void(int connack)> connackFailure_;  // while connectTo() waits
    std::function<void(const QString&)> logFailure_;   // likewise
    std::function<void(int rc)> lostFailure_;          // likewise
    std::mutex logMutex_;
    QString logError_;  // libmosquitto's last error line (TLS reasons come only this way)
};

}  // namespace vantrel::publish
