/*
 * Registers the MQTT and Sparkplug broker options and turns a parsed command line into broker
 * targets. brokerTargetOf first refuses options that depend on a URL that was not given, then
 * parses each URL given. For each target it calls applyBrokerOptions, which fills in the client
 * id, login, CA file and queue bound from the same shared options. The password comes from the
 * file option, else the environment variable, else the systemd credential file, else it is empty.
 * The first problem sets r.error and stops the parse, while warnings accumulate and go on.
 */
#include "cli/BrokerOptions.h"

#include <QFile>
#include <QSysInfo>

#include <sys/stat.h>

namespace vantrel::cli {

namespace {

// Each name is both the registered option and the key read back through isSet and value. Error
// messages print it after "--".
const QString kUrl = QStringLiteral("mqtt");
const QString kClientId = QStringLiteral("mqtt-client-id");
const QString kUser = QStringLiteral("mqtt-user");
const QString kPasswordFile = QStringLiteral("mqtt-password-file");
const QString kCa = QStringLiteral("mqtt-ca");
const QString kQueue = QStringLiteral("mqtt-queue");
const QString kSparkplug = QStringLiteral("sparkplug");
const QString kSparkplugDevice = QStringLiteral("sparkplug-device");
const QString kSparkplugHost = QStringLiteral("sparkplug-host");

// MQTT carries a password of at most 65535 bytes.
constexpr qint64 kLongestPassword = 65535;

// The password file's first line; nullopt with r.error set when it cannot be read. A file that
// others may read or change is used with a warning, as ssh warns about a key.
std::optional<QByteArray> readPasswordFile(const QString& path, BrokerOptionsParse& r)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("%1: the password file cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    struct stat status {};
    // fstat runs on the handle already open, so the file checked is the one read. The 077 bits are
    // group and other access, and the mode is shown in octal padded to four digits, such as 0644.
    // If fstat fails, no warning is given.
    if (::fstat(file.handle(), &status) == 0 && (status.st_mode & 077) != 0) {
        r.warnings << QStringLiteral("%1: the password file is open to others (mode %2); it is used, but chmod 600 "
                                     "keeps it to its owner")
                          .arg(path, QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    }
    // Reading two bytes beyond the limit leaves room for "\r\n" after a 65535-byte password. A
    // 65537-byte file holding 65535 bytes plus "\r\n" passes. A longer file either fails atEnd or
    // stays over the limit after stripping.
    QByteArray password = file.read(kLongestPassword + 2);
    if (file.error() != QFileDevice::NoError) {
        r.error = QStringLiteral("%1: the password file cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The line end an editor leaves is not part of the password.
    if (password.endsWith('\n'))
        password.chop(1);
    if (password.endsWith('\r'))
        password.chop(1);
    if (password.size() > kLongestPassword || !file.atEnd()) {
        r.error = QStringLiteral("%1: the password is longer than MQTT allows (65535 bytes)").arg(path);
        return std::nullopt;
    }
    return password;
}

// The password systemd hands a service as its credential (LoadCredential=), or empty when the
// program does not run as such a service.
QString serviceCredential()
{
    // An unset or empty variable means there is no service credential.
    const QString folder = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (folder.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + QLatin1String(kBrokerPasswordCredential);
    // The path is returned only when the file exists. Otherwise the caller falls through to an
    // empty password.
    return QFile::exists(path) ? path : QString();
}

}  // namespace

void addBrokerOptions(QCommandLineParser& parser)
{
    // None of the options has a default, so isSet alone tells whether each one was given.
    parser.addOption(QCommandLineOption(kUrl, QStringLiteral("the broker and topic prefix"), QStringLiteral("URL")));
    parser.addOption(QCommandLineOption(kClientId, QStringLiteral("the client id"), QStringLiteral("ID")));
    parser.addOption(QCommandLineOption(kUser, QStringLiteral("the user name"), QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(kPasswordFile, QStringLiteral("the password's file"), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(kCa, QStringLiteral("the broker's CA"), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(kQueue, QStringLiteral("rounds kept for the broker"), QStringLiteral("N")));
    parser.addOption(QCommandLineOption(kSparkplug, QStringLiteral("the broker, group and edge node"), QStringLiteral("URL")));
    parser.addOption(QCommandLineOption(kSparkplugDevice, QStringLiteral("the device id of the drive"), QStringLiteral("ID")));
    parser.addOption(QCommandLineOption(kSparkplugHost, QStringLiteral("the primary host's id"), QStringLiteral("ID")));
}

namespace {

// The client id, login, CA and queue of the options, for a target parsed from its URL; false
// with r.error set.
bool applyBrokerOptions(const QCommandLineParser& parser, const QString& clientId, publish::BrokerTarget& t,
                        BrokerOptionsParse& r)
{
    t.clientId = clientId;
    // The limit is checked on the UTF-8 byte length, not on the number of characters.
    if (t.clientId.isEmpty() || t.clientId.toUtf8().size() > 65535) {
        r.error = QStringLiteral("--mqtt-client-id needs a name of 1 to 65535 bytes");
        return false;
    }

    // When --mqtt-user is absent, t.user keeps whatever value the parsed target already holds.
    // When it is given, it must not be empty.
    if (parser.isSet(kUser)) {
        t.user = parser.value(kUser);
        if (t.user.isEmpty()) {
            r.error = QStringLiteral("--mqtt-user needs a name");
            return false;
        }
    }
    // A password file is refused unless a user is known.
    if (parser.isSet(kPasswordFile) && t.user.isEmpty()) {
        r.error = QStringLiteral("--mqtt-password-file needs --mqtt-user NAME");
        return false;
    }
    if (!t.user.isEmpty()) {
        std::optional<QByteArray> password;
        if (parser.isSet(kPasswordFile))
            password = readPasswordFile(parser.value(kPasswordFile), r);
        else if (qEnvironmentVariableIsSet(kBrokerPasswordVariable))
            password = qgetenv(kBrokerPasswordVariable);
        else if (const QString credential = serviceCredential(); !credential.isEmpty())
            password = readPasswordFile(credential, r);
        else
            password = QByteArray();
        // A failed file read has already set r.error, so returning false keeps that message. A
        // user with no password source gets an empty password rather than an error.
        if (!password)
            return false;
        t.password = *password;
    }

    // A CA file is accepted only for a TLS target. The file is opened only to prove it can be
    // read, and just its path is stored.
    if (parser.isSet(kCa)) {
        if (!t.tls) {
            r.error = QStringLiteral("--mqtt-ca needs an mqtts:// URL");
            return false;
        }
        t.caFile = parser.value(kCa);
        QFile ca(t.caFile);
        if (!ca.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("%1: the CA file cannot be read: %2").arg(t.caFile, ca.errorString());
            return false;
        }
    }

    if (parser.isSet(kQueue)) {
        bool ok = false;
        // Surrounding spaces are ignored. "0" and "100000001" are both refused, as is any text
        // that toULongLong cannot read.
        const qulonglong n = parser.value(kQueue).trimmed().toULongLong(&ok);
        if (!ok || n == 0 || n > 100'000'000) {
            r.error = QStringLiteral("--mqtt-queue needs a count of rounds from 1 to 100000000, not '%1'").arg(parser.value(kQueue));
            return false;
        }
        t.queueRounds = static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

BrokerOptionsParse brokerTargetOf(const QCommandLineParser& parser, const QString& portPath)
{
    BrokerOptionsParse r;
    const bool mqtt = parser.isSet(kUrl);
    const bool sparkplug = parser.isSet(kSparkplug);
    // Without either URL, the shared options are checked in list order, and only the first one set
    // is reported.
    if (!mqtt && !sparkplug) {
        for (const QString& name : {kClientId, kUser, kPasswordFile, kCa, kQueue}) {
            if (parser.isSet(name)) {
                r.error = QStringLiteral("--%1 needs --mqtt URL or --sparkplug URL").arg(name);
                return r;
            }
        }
    }
    if (!sparkplug) {
        for (const QString& name : {kSparkplugDevice, kSparkplugHost}) {
            if (parser.isSet(name)) {
                r.error = QStringLiteral("--%1 needs --sparkplug URL").arg(name);
                return r;
            }
        }
    }
    // By default the id is the host name, a colon and the port path, such as "plc1:/dev/ttyS0".
    const QString clientId = parser.isSet(kClientId) ? parser.value(kClientId) : QSysInfo::machineHostName() + QLatin1Char(':') + portPath;
    if (mqtt) {
        QString error;
        std::optional<publish::BrokerTarget> t = publish::parseBrokerUrl(parser.value(kUrl), &error);
        if (!t) {
            r.error = QStringLiteral("--mqtt %1").arg(error);
            return r;
        }
        if (!applyBrokerOptions(parser, clientId, *t, r))
            return r;
        r.target = std::move(t);
    }
    if (sparkplug) {
        QString error;
        std::optional<publish::SparkplugTarget> t = publish::parseSparkplugUrl(parser.value(kSparkplug), &error);
        if (!t) {
            r.error = QStringLiteral("--sparkplug %1").arg(error);
            return r;
        }
        // Beside --mqtt's client the node has a client of its own, which a broker tells apart.
        if (!applyBrokerOptions(parser, mqtt ? clientId + QStringLiteral("/sparkplug") : clientId, t->broker, r))
            return r;
        // Without the option, the device id is derived from the port path. The device id and any
        // primary host id must both pass sparkplugIdProblem, where a non-empty answer means the id
        // is refused.
        t->device = parser.isSet(kSparkplugDevice) ? parser.value(kSparkplugDevice) : publish::deviceIdOfPort(portPath);
        if (const QString problem = publish::sparkplugIdProblem(t->device); !problem.isEmpty()) {
            r.error = QStringLiteral("--sparkplug-device '%1' cannot be used: %2").arg(t->device, problem);
            return r;
        }
        if (parser.isSet(kSparkplugHost)) {
            t->primaryHost = parser.value(kSparkplugHost);
            if (const QString problem = publish::sparkplugIdProblem(t->primaryHost); !problem.isEmpty()) {
                r.error = QStringLiteral("--sparkplug-host '%1' cannot be used: %2").arg(t->primaryHost, problem);
                return r;
            }
        }
        r.sparkplug = std::move(t);
    }
    // The password file is read once for each URL; its warning is given once.
    r.warnings.removeDuplicates();
    return r;
}

}  // namespace vantrel::cli
