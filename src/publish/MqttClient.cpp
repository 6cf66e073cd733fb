#include "publish/MqttClient.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::publish {

namespace {

// The library's connect blocks until the system gives up on an address that never answers, two
// minutes and more; a recording must not hang that long before it says why. So the broker's
// address is tried first with a time limit of our own: 0 when some address answered (the library
// then connects at once), else the errno of the last failure (ETIMEDOUT when none answered in
// time). A name that is not found is left to the library, which names it.
int probeBroker(const QByteArray& host, int port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return 0;
    int error = ETIMEDOUT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, timeoutMs);
            if (rc == 1) {
                socklen_t length = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
                rc = error == 0 ? 0 : -1;
            } else {
                error = ETIMEDOUT;
                rc = -1;
            }
        } else if (rc != 0) {
            error = errno;
        }
        ::close(fd);
        if (rc == 0) {
            freeaddrinfo(found);
            return 0;
        }
    }
    freeaddrinfo(found);
    return error;
}

QString connackText(int rc, const BrokerTarget& t)
{
    switch (rc) {
    case 1: return QStringLiteral("the broker refused the connection: it does not speak MQTT 3.1.1");
    case 2: return QStringLiteral("the broker refused the client id '%1'").arg(t.clientId);
    case 3: return QStringLiteral("the broker refused the connection: it is unavailable");
    case 4: return QStringLiteral("the broker refused the login: bad user name or password");
    // Brokers give this one answer for a wrong password and for a client id they do not take.
    case 5:
        return t.user.isEmpty()
                   ? QStringLiteral("the broker refused the client id '%1' without a login: not authorised (--mqtt-user "
                                    "logs in)")
                         .arg(t.clientId)
                   : QStringLiteral("the broker refused the login of '%1' with the client id '%2': not authorised")
                         .arg(t.user, t.clientId);
    default: return QStringLiteral("the broker refused the connection (%1)").arg(QString::fromUtf8(mosquitto_connack_string(rc)));
    }
}

// Seconds without traffic before client and broker each ping the other; a broker that goes
// away unnoticed is found within one and a half of these.
constexpr int kKeepAliveSeconds = 10;

// Why the connection ended, for a notice.
QString lostText(int rc)
{
    switch (rc) {
    case MOSQ_ERR_CONN_LOST: return QStringLiteral("the connection to the broker was lost");
    // The library has no text of its own for this one.
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("the broker stopped answering (nothing within the keep-alive time of %1 s)").arg(kKeepAliveSeconds);
    default: return QStringLiteral("the connection to the broker was lost (%1)").arg(QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

}  // namespace

MqttClient::MqttClient()
{
    // Once for the process; libmosquitto's global state stays until the end.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
}

MqttClient::~MqttClient()
{
    if (threadRunning_)
        abandon();
    if (mosq_)
        mosquitto_destroy(mosq_);
}

QString MqttClient::lastLogError()
{
    std::lock_guard lock(logMutex_);
    return logError_;
}

MqttClient::ConnectResult MqttClient::connectTo(const BrokerTarget& t, const QString& willTopic, const QByteArray& will,
                                                 int timeoutMs)
{
    ConnectResult result;
    const QString where = QStringLiteral("%1:%2").arg(t.host).arg(t.port);
    auto fail = [&](const QString& reason, bool usage = false) {
        result.ok = false;
        result.usage = usage;
        result.reason = reason;
        return result;
    };

    mosq_ = mosquitto_new(t.clientId.toUtf8().constData(), true, this);
    if (!mosq_)
        return fail(QStringLiteral("the client cannot start: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(mosq_, MOSQ_OPT_SEND_MAXIMUM, kInFlightWindow);
    mosquitto_connect_callback_set(mosq_, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttClient::onDisconnect);
    mosquitto_publish_callback_set(mosq_, &MqttClient::onPublish);
    mosquitto_log_callback_set(mosq_, &MqttClient::onLog);
    mosquitto_message_callback_set(mosq_, &MqttClient::onMessage);
    // Rounds wait in the publisher's queue meanwhile; a broker that restarts is found again
    // within two seconds.
    mosquitto_reconnect_delay_set(mosq_, 1, 2, false);

    if (!t.user.isEmpty()) {
        if (mosquitto_username_pw_set(mosq_, t.user.toUtf8().constData(), t.password.constData()) != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("the user name '%1' is not valid UTF-8 for MQTT").arg(t.user), true);
    }
    willTopic_ = willTopic.toUtf8();
    // A will made for each connection changes with it (a count in it), and so is not retained.
    const QByteArray firstWill = willMaker_ ? willMaker_(0) : will;
    if (mosquitto_will_set(mosq_, willTopic_.constData(), static_cast<int>(firstWill.size()), firstWill.constData(), 1,
                           !willMaker_) != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("the topic '%1' is not valid").arg(willTopic), true);

    if (t.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (!t.caFile.isEmpty()) {
            rc = mosquitto_tls_set(mosq_, QFile::encodeName(t.caFile).constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                return fail(QStringLiteral("%1: the CA file cannot be read").arg(t.caFile), true);
        } else {
            rc = mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        // The broker's certificate is always checked, its name against the host's too.
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_insecure_set(mosq_, false);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("TLS cannot be set up: %1").arg(QString::fromUtf8(mosquitto_strerror(rc))));
    }

    if (const int error = probeBroker(t.host.toUtf8(), t.port, timeoutMs); error == ETIMEDOUT)
        return fail(QStringLiteral("%1: the broker did not answer within %2 s").arg(where).arg(timeoutMs / 1000));
    else if (error != 0)
        return fail(QStringLiteral("%1: %2").arg(where, QString::fromLocal8Bit(std::strerror(error))));

    const int rc = mosquitto_connect(mosq_, t.host.toUtf8().constData(), t.port, kKeepAliveSeconds);
    if (rc == MOSQ_ERR_EAI)
        return fail(QStringLiteral("the broker's host '%1' is not found").arg(t.host));
    if (rc == MOSQ_ERR_ERRNO)
        return fail(QStringLiteral("%1: %2").arg(where, QString::fromLocal8Bit(std::strerror(errno))));
    if (rc == MOSQ_ERR_TLS) {
        const QString detail = lastLogError();
        return fail(QStringLiteral("%1: the TLS connection failed%2")
                        .arg(where, detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    if (rc != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("%1: %2").arg(where, QString::fromUtf8(mosquitto_strerror(rc))));

    // The broker's answer to the login comes on the client's thread.
    QEventLoop wait;
    std::optional<int> connack;
    events_.connected = [&](int) {
        connack = 0;
        wait.quit();
    };
    std::optional<int> lost;
    lostFailure_ = [&](int rc) {
        lost = rc;
        wait.quit();
    };
    // The TLS handshake runs on the client's thread; a failure there shows only in its log.
    std::optional<QString> logged;
    logFailure_ = [&](const QString& text) {
        logged = text;
        wait.quit();
    };
    connackFailure_ = [&](int code) {
        connack = code;
        wait.quit();
    };
    if (mosquitto_loop_start(mosq_) != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("the client's network thread cannot start"));
    threadRunning_ = true;
    QTimer::singleShot(timeoutMs, &wait, &QEventLoop::quit);
    wait.exec();
    events_ = {};
    connackFailure_ = {};
    logFailure_ = {};
    lostFailure_ = {};
    if (connack && *connack == 0)
        return {true, false, {}};
    stopThread(true);
    if (connack)
        return fail(QStringLiteral("%1: %2").arg(where, connackText(*connack, t)));
    if (logged && logged->contains(QLatin1String("OpenSSL")))
        return fail(QStringLiteral("%1: the TLS connection failed: %2").arg(where, *logged));
    if (logged)
        return fail(QStringLiteral("%1: %2").arg(where, *logged));
    // The client gives up a connection whose request has no answer after the keep-alive time,
    // as the wait does after timeoutMs; either way the broker took the connection and said
    // nothing.
    if (!lost || *lost == MOSQ_ERR_KEEPALIVE)
        return fail(QStringLiteral("%1: the broker did not answer the connection request within %2 s")
                        .arg(where)
                        .arg(lost ? kKeepAliveSeconds : timeoutMs / 1000));
    // A TLS listener ends a connection that does not begin with a TLS handshake.
    if (!t.tls)
        return fail(QStringLiteral("%1: the broker closed the connection at the start, without answering the connection "
                                   "request; it may speak TLS (an mqtts:// URL)")
                        .arg(where));
    return fail(QStringLiteral("%1: the broker closed the connection at the start, without answering the connection request "
                               "(%2)")
                    .arg(where, lostText(*lost)));
}

int MqttClient::publish(const QString& topic, const QByteArray& payload, bool retain)
{
    if (!mosq_)
        return -1;
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                                     payload.constData(), 1, retain);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

int MqttClient::publishAtMostOnce(const QString& topic, const QByteArray& payload)
{
    if (!mosq_)
        return -1;
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, topic.toUtf8().constData(), static_cast<int>(payload.size()),
                                     payload.constData(), 0, false);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

void MqttClient::disconnect()
{
    if (!threadRunning_)
        return;
    if (mosquitto_disconnect(mosq_) == MOSQ_ERR_SUCCESS)
        stopThread(false);
    else
        stopThread(true);
}

void MqttClient::abandon()
{
    if (threadRunning_)
        stopThread(true);
}

void MqttClient::stopThread(bool force)
{
    // Without a DISCONNECT sent, only a cancel ends libmosquitto's thread; the socket closes with
    // mosquitto_destroy and the broker then publishes the last will.
    mosquitto_loop_stop(mosq_, force);
    threadRunning_ = false;
    connected_ = false;
}

void MqttClient::onConnect(mosquitto*, void* self, int rc)
{
    auto* client = static_cast<MqttClient*>(self);
    // Subscribed here, on the client's thread, so that the broker has the subscriptions before
    // the Qt thread publishes anything on this connection.
    if (rc == 0) {
        for (const QString& topic : client->subscriptions_)
            mosquitto_subscribe(client->mosq_, nullptr, topic.toUtf8().constData(), 1);
    }
    const int connection = client->connection_.load();
    QMetaObject::invokeMethod(
        client,
        [client, rc, connection] {
            if (rc == 0) {
                client->connected_ = true;
                if (client->events_.connected)
                    client->events_.connected(connection);
            } else if (client->connackFailure_) {
                client->connackFailure_(rc);
            } else if (client->events_.disconnected) {
                client->events_.disconnected(QString::fromUtf8(mosquitto_connack_string(rc)));
            }
        },
        Qt::QueuedConnection);
}

void MqttClient::onDisconnect(mosquitto* mosq, void* self, int rc)
{
    auto* client = static_cast<MqttClient*>(self);
    // The next connection's will, set before the client connects again on this thread.
    if (rc != 0 && client->willMaker_) {
        const QByteArray will = client->willMaker_(++client->connection_);
        mosquitto_will_set(mosq, client->willTopic_.constData(), static_cast<int>(will.size()), will.constData(), 1, false);
    }
    QMetaObject::invokeMethod(
        client,
        [client, rc] {
            client->connected_ = false;
            if (rc == 0)
                return;
            if (client->lostFailure_)
                client->lostFailure_(rc);
            else if (client->events_.disconnected)
                client->events_.disconnected(lostText(rc));
        },
        Qt::QueuedConnection);
}

void MqttClient::onPublish(mosquitto*, void* self, int mid)
{
    auto* client = static_cast<MqttClient*>(self);
    QMetaObject::invokeMethod(
        client,
        [client, mid] {
            if (client->events_.acknowledged)
                client->events_.acknowledged(mid);
        },
        Qt::QueuedConnection);
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* client = static_cast<MqttClient*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    QMetaObject::invokeMethod(
        client,
        [client, topic, payload] {
            if (client->events_.message)
                client->events_.message(topic, payload);
        },
        Qt::QueuedConnection);
}

void MqttClient::onLog(mosquitto*, void* self, int level, const char* text)
{
    if (level != MOSQ_LOG_ERR)
        return;
    auto* client = static_cast<MqttClient*>(self);
    const QString line = QString::fromUtf8(text);
    {
        std::lock_guard lock(client->logMutex_);
        client->logError_ = line;
    }
    QMetaObject::invokeMethod(
        client,
        [client, line] {
            if (client->logFailure_)
                client->logFailure_(line);
        },
        Qt::QueuedConnection);
}

}  // namespace vantrel::publish
