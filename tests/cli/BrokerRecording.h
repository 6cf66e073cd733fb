// The fixture of the recordings published to a broker: a temporary folder and the drive
// simulator on a pseudo-terminal paced as the 38400 baud line, tag 226 at 12.3, and the bytes the
// program sent the drive (none when an input was refused before the drive was opened); the
// test's own mosquitto and its subscribers.
#pragma once

#include "support/broker/MosquittoBroker.h"
#include "support/presets_fixture.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vantrel::test {

class BrokerRecordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sim.withModel([](DriveModel& m) { m.setValue(226, 123); });
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        port = sim.devicePath();
    }
    void TearDown() override { sim.stop(); }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    qsizetype bytesFromProgram() const
    {
        qsizetype count = 0;
        for (const SimLogEntry& e : sim.log())
            count += e.kind == SimLogEntry::FromProgram;
        return count;
    }

    // Starts the test's broker: Debian's mosquitto in FOLDER/broker on a free port, config the
    // lines of its listener as MosquittoBroker takes them. Called again after broker->stop(), it
    // starts the same broker (configuration and port) again.
    void startBroker(const QString& config = QStringLiteral("allow_anonymous true\n"))
    {
        if (!broker)
            broker.emplace(path(QStringLiteral("broker")), config);
        QString error;
        ASSERT_TRUE(broker->start(&error)) << error.toStdString();
    }
    // The way to the broker as mosquitto_sub and mosquitto_pub take it, with QoS 1.
    QStringList brokerArgs() const
    {
        return {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker->port()),
                QStringLiteral("-q"), QStringLiteral("1")};
    }
    // A subscriber with the client id and args (topics, output format, session, TLS, login),
    // taken by the broker before it returns.
    void startSubscriber(MqttSubscriber& s, const QString& id, const QStringList& args)
    {
        ASSERT_TRUE(s.start(brokerArgs() + QStringList{QStringLiteral("-i"), id} + args));
        ASSERT_TRUE(broker->waitForLog(QStringLiteral("Sending SUBACK to ") + id)) << broker->log().toStdString();
    }

    QTemporaryDir dir;
    PtyDriveSimulator sim{shippedPresets()};
    QString port;
    std::optional<MosquittoBroker> broker;  // once startBroker() made it
};

}  // namespace vantrel::test
