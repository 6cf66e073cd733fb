// A real MQTT broker for tests: Debian's mosquitto on a free port of 127.0.0.1 with a
// configuration of the test's own, which a test stops, kills and starts again on the same port;
// and mosquitto_sub as the subscriber that reads what reached it.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <functional>

#include <pwd.h>
#include <unistd.h>

namespace vantrel::test {

// mosquitto lies in /usr/sbin, which a user's PATH may leave out.
inline QString mosquittoProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")}) : found;
}

// A port of 127.0.0.1 that nothing listens on at the moment.
inline int freeLocalPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

class MosquittoBroker {
public:
    // folder: for the configuration, the persistence file and the log. config: lines of the
    // listener's configuration beside the port (a password file, TLS files).
    MosquittoBroker(QString folder, QString config = QStringLiteral("allow_anonymous true\n"))
        : folder_(std::move(folder)), config_(std::move(config))
    {
    }
    ~MosquittoBroker() { kill(); }

    // Starts the broker and waits until it takes connections. The first start takes a free port,
    // the later ones the same.
    bool start(QString* error)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (port_ == 0 || (attempt > 0 && !started_))
                port_ = freeLocalPort();
            if (launch(error))
                return started_ = true;
            if (started_)
                return false;  // the port was ours before: another program has it now
        }
        return false;
    }

    // Ends the broker as a service stop does (it saves its sessions), or as a crash does.
    void stop() { end(SIGTERM); }
    void kill() { end(SIGKILL); }

    int port() const { return port_; }
    qint64 processId() const { return process_.processId(); }
    // Waits up to timeoutMs until the broker's log holds text.
    bool waitForLog(const QString& text, int timeoutMs = 10'000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!log().contains(text)) {
            if (waited.elapsed() > timeoutMs)
                return false;
            process_.waitForFinished(20);
        }
        return true;
    }
    QString log() const
    {
        QFile file(folder_ + QStringLiteral("/mosquitto.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    static QString userName()
    {
        const passwd* pw = ::getpwuid(::geteuid());
        return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
    }

    bool launch(QString* error)
    {
        const QString program = mosquittoProgram();
        if (program.isEmpty()) {
            *error = QStringLiteral("mosquitto is not installed (Debian package mosquitto)");
            return false;
        }
        QDir().mkpath(folder_);
        QFile conf(folder_ + QStringLiteral("/mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly)) {
            *error = conf.errorString();
            return false;
        }
        // Sessions are kept across a stop, so that a persistent subscriber misses nothing.
        // Started as root, mosquitto would change to its own user, which may not write here.
        conf.write(QStringLiteral("per_listener_settings false\npersistence true\npersistence_location %1/\n"
                                  "log_dest file %1/mosquitto.log\nlog_type all\nuser %2\nlistener %3 127.0.0.1\n%4")
                       .arg(folder_, userName())
                       .arg(port_)
                       .arg(config_)
                       .toUtf8());
        conf.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, {QStringLiteral("-c"), conf.fileName()});
        if (!process_.waitForStarted()) {
            *error = process_.errorString();
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10'000) {
            if (process_.state() != QProcess::Running) {
                *error = QStringLiteral("mosquitto ended: ") + QString::fromUtf8(process_.readAll()) + log();
                return false;
            }
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            if (probe.waitForConnected(200))
                return true;
            process_.waitForFinished(50);
        }
        *error = QStringLiteral("mosquitto takes no connection on port %1: %2").arg(port_).arg(log());
        return false;
    }

    void end(int signal)
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        process_.waitForFinished(10'000);
    }

    QString folder_;
    QString config_;
    int port_ = 0;
    bool started_ = false;
    QProcess process_;
};

// mosquitto_sub, each message a line "TOPIC PAYLOAD" (-v).
class MqttSubscriber {
public:
    ~MqttSubscriber() { stop(); }

    // args: mosquitto_sub's arguments besides -v (host, port, topics, a session, TLS).
    bool start(const QStringList& args)
    {
        process_.start(QStringLiteral("mosquitto_sub"), QStringList{QStringLiteral("-v")} + args);
        return process_.waitForStarted();
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        process_.waitForFinished(5000);
        read();
    }

    // The lines so far.
    const QStringList& lines()
    {
        read();
        return lines_;
    }
    // Waits until done() holds for the lines, up to timeoutMs: a deadline for a machine so busy
    // that a message takes long to arrive, not a measure of how soon it comes.
    bool waitFor(const std::function<bool(const QStringList&)>& done, int timeoutMs = 60'000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done(lines())) {
            if (waited.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
                return done(lines());
            process_.waitForReadyRead(100);
        }
        return true;
    }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    void read()
    {
        partial_ += process_.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = partial_.indexOf('\n')) >= 0) {
            lines_.append(QString::fromUtf8(partial_.left(end)));
            partial_.remove(0, end + 1);
        }
    }

    QProcess process_;
    QByteArray partial_;
    QStringList lines_;
};

}  // namespace vantrel::test
