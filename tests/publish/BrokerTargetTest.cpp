// The broker URL as the user writes it: scheme, host, port, prefix, and each form refused; the
// Sparkplug URL's group and edge node, and the device id made from a port.
#include "publish/BrokerTarget.h"
#include "publish/SparkplugTarget.h"

#include <gtest/gtest.h>

namespace vantrel::publish {
namespace {

TEST(BrokerTargetTest, UrlsGiveTheirPartsWithTheSchemesDefaultPorts)
{
    struct Case {
        const char* url;
        bool tls;
        const char* host;
        int port;
        const char* prefix;
    };
    const Case cases[] = {
        {"mqtt://broker/plant/line4/drive2", false, "broker", 1883, "plant/line4/drive2"},
        {"mqtts://broker.example.com/d2", true, "broker.example.com", 8883, "d2"},
        {"mqtt://10.0.0.5:1884/d2/", false, "10.0.0.5", 1884, "d2"},
        {"MQTTS://[::1]:9000/a/b", true, "::1", 9000, "a/b"},
        {"mqtt://broker/line%204", false, "broker", 1883, "line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        QString error;
        const auto t = parseBrokerUrl(QString::fromUtf8(c.url), &error);
        ASSERT_TRUE(t) << error.toStdString();
        EXPECT_EQ(t->tls, c.tls);
        EXPECT_EQ(t->host, QString::fromUtf8(c.host));
        EXPECT_EQ(t->port, c.port);
        EXPECT_EQ(t->prefix, QString::fromUtf8(c.prefix));
    }
}

TEST(BrokerTargetTest, EachUrlThatCannotWorkIsRefusedWithItsReason)
{
    const std::pair<const char*, const char*> cases[] = {
        {"broker/plant", "not a broker URL; write mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX"},
        {"mqtt://", "no host"},
        {"tcp://broker/plant", "unknown scheme 'tcp'; use mqtt or mqtts"},
        {"mqtt:///plant", "no host"},
        {"mqtt://broker:0/plant", "no port 0"},
        {"mqtt://broker:70000/plant", "not a broker URL; write mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX"},
        // The URL is shown with its password masked.
        {"mqtt://plant:s3cret@broker/plant",
         "no login in the URL; name the user with --mqtt-user and give the password in a file (--mqtt-password-file) or in "
         "VANTREL_MQTT_PASSWORD"},
        {"mqtt://broker/plant?x=1", "a broker URL has no query or fragment"},
        {"mqtt://broker", "no topic prefix; write mqtt://HOST[:PORT]/PREFIX, e.g. mqtt://broker/plant/line4/drive2"},
        {"mqtt://broker/", "no topic prefix; write mqtt://HOST[:PORT]/PREFIX, e.g. mqtt://broker/plant/line4/drive2"},
        {"mqtt://broker/plant/+/d2", "the topic prefix 'plant/+/d2' holds an MQTT wildcard (+ or #)"},
        {"mqtt://broker/plant/%23", "the topic prefix 'plant/#' holds an MQTT wildcard (+ or #)"},
        {"mqtt://broker/$SYS/x", "the topic prefix '$SYS/x' starts with $, which brokers keep for themselves"},
        {"mqtt://broker/plant//d2", "the topic prefix 'plant//d2' has an empty level"},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        QString error;
        EXPECT_FALSE(parseBrokerUrl(QString::fromUtf8(url), &error));
        const QString shown = QString::fromUtf8(url).replace(QStringLiteral(":s3cret@"), QStringLiteral(":***@"));
        EXPECT_EQ(error, QStringLiteral("'%1': %2").arg(shown, QString::fromUtf8(reason)));
    }
}

TEST(SparkplugTargetTest, AUrlGivesTheBrokerTheGroupAndTheEdgeNode)
{
    QString error;
    const auto t = parseSparkplugUrl(QStringLiteral("mqtts://broker.plant.example:8884/plant/line4/"), &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_TRUE(t->broker.tls);
    EXPECT_EQ(t->broker.host, QStringLiteral("broker.plant.example"));
    EXPECT_EQ(t->broker.port, 8884);
    EXPECT_EQ(t->group, QStringLiteral("plant"));
    EXPECT_EQ(t->edgeNode, QStringLiteral("line4"));
    // An escaped "/" is still a level of its own in the topic: refused, not published elsewhere.
    EXPECT_FALSE(parseSparkplugUrl(QStringLiteral("mqtt://broker/plant/line%2F4"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("group id and an edge node id"))) << error.toStdString();
}

TEST(SparkplugTargetTest, ThePortGivesADeviceIdThatIsOneTopicLevel)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyUSB0", "ttyUSB0"},
        {"/dev/pts/3", "pts_3"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "serial_by-id_usb-FTDI_FT232R-if00-port0"},
        {"socket://10.0.0.7:4001", "10.0.0.7_4001"},
        {"rfc2217://drive-server:2217", "drive-server_2217"},
        {"/dev/tty+#", "tty__"},
    };
    for (const auto& [port, id] : cases) {
        SCOPED_TRACE(port);
        EXPECT_EQ(deviceIdOfPort(QString::fromUtf8(port)), QString::fromUtf8(id));
        EXPECT_TRUE(sparkplugIdProblem(deviceIdOfPort(QString::fromUtf8(port))).isEmpty());
    }
}

}  // namespace
}  // namespace vantrel::publish
