#include "cli/BrokerOptions.h"

#include <QFile>
#include <QSysInfo>

#include <sys/stat.h>

namespace vantrel::cli {

namespace {

const QString kUrl = QStringLiteral("mqtt");
const QString kClientId = QStringLiteral("mqtt-client-id");
const QString kUser = QStringLiteral("mqtt-user");
const QString kPasswordFile = QStringLiteral("mqtt-password-file");
const QString kCa = QStringLiteral("mqtt-ca");
const QString kQueue = QStringLiteral("mqtt-queue");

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
    if (::fstat(file.handle(), &status) == 0 && (status.st_mode & 077) != 0) {
        r.warnings << QStringLiteral("%1: the password file is open to others (mode %2); it is used, but chmod 600 "
                                     "keeps it to its owner")
                          .arg(path, QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    }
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
    const QString folder = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (folder.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + QLatin1String(kBrokerPasswordCredential);
    return QFile::exists(path) ? path : QString();
}

}  // namespace

void addBrokerOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(kUrl, QStringLiteral("the broker and topic prefix"), QStringLiteral("URL")));
    parser.addOption(QCommandLineOption(kClientId, QStringLiteral("the client id"), QStringLiteral("ID")));
    parser.addOption(QCommandLineOption(kUser, QStringLiteral("the user name"), QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(kPasswordFile, QStringLiteral("the password's file"), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(kCa, QStringLiteral("the broker's CA"), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(kQueue, QStringLiteral("rounds kept for the broker"), QStringLiteral("N")));
}

BrokerOptionsParse brokerTargetOf(const QCommandLineParser& parser, const QString& portPath)
{
    BrokerOptionsParse r;
    if (!parser.isSet(kUrl)) {
        for (const QString& name : {kClientId, kUser, kPasswordFile, kCa, kQueue}) {
            if (parser.isSet(name)) {
                r.error = QStringLiteral("--%1 needs --mqtt URL").arg(name);
                return r;
            }
        }
        return r;
    }
    QString error;
    std::optional<publish::BrokerTarget> t = publish::parseBrokerUrl(parser.value(kUrl), &error);
    if (!t) {
        r.error = QStringLiteral("--mqtt %1").arg(error);
        return r;
    }

    t->clientId = parser.isSet(kClientId) ? parser.value(kClientId) : QSysInfo::machineHostName() + QLatin1Char(':') + portPath;
    if (t->clientId.isEmpty() || t->clientId.toUtf8().size() > 65535) {
        r.error = QStringLiteral("--mqtt-client-id needs a name of 1 to 65535 bytes");
        return r;
    }

    if (parser.isSet(kUser)) {
        t->user = parser.value(kUser);
        if (t->user.isEmpty()) {
            r.error = QStringLiteral("--mqtt-user needs a name");
            return r;
        }
    }
    if (parser.isSet(kPasswordFile) && t->user.isEmpty()) {
        r.error = QStringLiteral("--mqtt-password-file needs --mqtt-user NAME");
        return r;
    }
    if (!t->user.isEmpty()) {
        std::optional<QByteArray> password;
        if (parser.isSet(kPasswordFile))
            password = readPasswordFile(parser.value(kPasswordFile), r);
        else if (qEnvironmentVariableIsSet(kBrokerPasswordVariable))
            password = qgetenv(kBrokerPasswordVariable);
        else if (const QString credential = serviceCredential(); !credential.isEmpty())
            password = readPasswordFile(credential, r);
        else
            password = QByteArray();
        if (!password)
            return r;
        t->password = *password;
    }

    if (parser.isSet(kCa)) {
        if (!t->tls) {
            r.error = QStringLiteral("--mqtt-ca needs an mqtts:// URL");
            return r;
        }
        t->caFile = parser.value(kCa);
        QFile ca(t->caFile);
        if (!ca.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("%1: the CA file cannot be read: %2").arg(t->caFile, ca.errorString());
            return r;
        }
    }

    if (parser.isSet(kQueue)) {
        bool ok = false;
        const qulonglong n = parser.value(kQueue).trimmed().toULongLong(&ok);
        if (!ok || n == 0 || n > 100'000'000) {
            r.error = QStringLiteral("--mqtt-queue needs a count of rounds from 1 to 100000000, not '%1'").arg(parser.value(kQueue));
            return r;
        }
        t->queueRounds = static_cast<std::size_t>(n);
    }
    r.target = std::move(t);
    return r;
}

}  // namespace vantrel::cli
