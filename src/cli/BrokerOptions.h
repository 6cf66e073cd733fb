// The broker options of record: --mqtt's URL (plain JSON topics) and --sparkplug's (Sparkplug B,
// with its device and primary host), and for both the client id, the login (the password from
// a file or the environment, never from the command line), the broker's own CA and the bound
// of the queue of rounds waiting for the broker.
#pragma once

#include "publish/BrokerTarget.h"
#include "publish/SparkplugTarget.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel::cli {

// Where the password comes from when no file is named: this variable, else the service's
// credential of this name that systemd hands over (LoadCredential=, in $CREDENTIALS_DIRECTORY).
inline constexpr char kBrokerPasswordVariable[] = "VANTREL_MQTT_PASSWORD";
inline constexpr char kBrokerPasswordCredential[] = "mqtt-password";

void addBrokerOptions(QCommandLineParser& parser);

struct BrokerOptionsParse {
    std::optional<publish::BrokerTarget> target;        // none without --mqtt
    std::optional<publish::SparkplugTarget> sparkplug;  // none without --sparkplug
    QString error;                                // a usage error: the command ends with 2
    QStringList warnings;                         // for standard error; the command goes on

    bool ok() const { return error.isEmpty(); }
    bool any() const { return target || sparkplug; }
};

// The options checked, the password file read (one that others may read or change is used with
// a warning); portPath names the client by default ("HOSTNAME:PORT", and with both URLs the
// Sparkplug client "HOSTNAME:PORT/sparkplug") and the Sparkplug device.
BrokerOptionsParse brokerTargetOf(const QCommandLineParser& parser, const QString& portPath);

}  // namespace vantrel::cli
