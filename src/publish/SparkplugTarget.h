// Where a recording is published as Sparkplug B: the broker as for plain MQTT
// (mqtt[s]://HOST[:PORT]/GROUP_ID/EDGE_NODE_ID), the group and the edge node the recorder is,
// the device (the drive) and, where the plant runs one, the primary host whose STATE decides
// when the node may publish.
#pragma once

#include "publish/BrokerTarget.h"

#include <QString>

#include <optional>

namespace vantrel::publish {

struct SparkplugTarget {
    BrokerTarget broker;  // its prefix is GROUP_ID/EDGE_NODE_ID
    QString group;
    QString edgeNode;
    QString device;
    QString primaryHost;  // empty: no primary host to wait for
};

// The URL's parts, or nullopt and the reason: what parseBrokerUrl refuses, and a path that is
// not exactly a group and an edge node, or an id that is not valid.
std::optional<SparkplugTarget> parseSparkplugUrl(const QString& url, QString* error);

// Why a group, edge node, device or host id cannot be used, or empty when it can: ids are topic
// levels of their own, so they hold no "/", "+" or "#", and no control character.
QString sparkplugIdProblem(const QString& id);

// The device id made from a port: "ttyUSB0" for /dev/ttyUSB0, "pts_3" for /dev/pts/3,
// "192.168.1.20_4001" for socket://192.168.1.20:4001.
QString deviceIdOfPort(const QString& portPath);

}  // namespace vantrel::publish
