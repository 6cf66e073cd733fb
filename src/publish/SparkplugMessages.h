// The messages of a recording published as Sparkplug B: the topics of the edge node (the
// recorder) and its device (the drive), and each payload encoded by protobuf from the schema in
// sparkplug_b.proto.
//
//   spBv1.0/GROUP/NBIRTH/EDGE          seq 0, bdSeq, Node Control/Rebirth
//   spBv1.0/GROUP/NDEATH/EDGE          bdSeq (the last will, and sent at a clean end)
//   spBv1.0/GROUP/DBIRTH/EDGE/DEVICE   one metric per tag ("TAG NAME", alias, type, value, engUnit),
//                                      Drive/Model and Link/Online
//   spBv1.0/GROUP/DDATA/EDGE/DEVICE    the tags that changed in a round, by alias; a gap: every tag
//                                      null and Link/Online false
//   spBv1.0/GROUP/DDEATH/EDGE/DEVICE   at a clean end
//   spBv1.0/GROUP/NCMD/EDGE            read: Node Control/Rebirth = true asks for the births again
//   spBv1.0/STATE/HOST                 read: {"online":true,"timestamp":...} from the primary host
#pragma once

#include "publish/SparkplugTarget.h"
#include "record/RecordCsv.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::publish {

// The Sparkplug B data types the recording uses, as the schema numbers them.
enum class SparkplugType : std::uint32_t { Int32 = 3, Int64 = 4, Float = 9, Double = 10, Boolean = 11, String = 12 };

// Aliases: the node's command, the drive's model and link state, and each tag as 1000 + its number.
inline constexpr std::uint64_t kRebirthAlias = 1;
inline constexpr std::uint64_t kModelAlias = 2;
inline constexpr std::uint64_t kLinkAlias = 3;
inline constexpr std::uint64_t kTagAliasBase = 1000;

inline constexpr char kRebirthMetric[] = "Node Control/Rebirth";
inline constexpr char kModelMetric[] = "Drive/Model";
inline constexpr char kLinkMetric[] = "Link/Online";

// What the host knows of the device after a message: each tag's raw value (none: null), the
// link's state and the time of the round these come from.
struct SparkplugState {
    std::vector<std::optional<std::int32_t>> values;
    bool linkOnline = true;
    std::int64_t wallMs = 0;

    bool operator==(const SparkplugState&) const = default;
};

class SparkplugMessages {
public:
    SparkplugMessages(const SparkplugTarget& target, std::vector<record::RecordColumn> columns, QString driveModel);

    const std::vector<record::RecordColumn>& columns() const { return columns_; }

    QString nodeTopic(const char* type) const;    // spBv1.0/GROUP/TYPE/EDGE
    QString deviceTopic(const char* type) const;  // spBv1.0/GROUP/TYPE/EDGE/DEVICE
    QString stateTopic() const;                   // spBv1.0/STATE/HOST; empty without a host

    // The type each tag's values are published as: Float (or Double where the tag's limits need
    // more than a Float's 24 bits) for a tag with decimal places, else Int32.
    SparkplugType typeOf(std::size_t column) const;

    // The will and the goodbye; wallMs: the payload's time.
    static QByteArray nodeDeath(std::uint64_t bdSeq, std::int64_t wallMs);
    QByteArray nodeBirth(std::uint64_t bdSeq, std::int64_t wallMs) const;
    QByteArray deviceBirth(const SparkplugState& state, std::uint64_t seq, std::int64_t wallMs) const;
    // The metrics that differ from before to after (none: an empty array, nothing to send).
    QByteArray deviceData(const SparkplugState& before, const SparkplugState& after, std::uint64_t seq) const;
    QByteArray deviceDeath(std::uint64_t seq, std::int64_t wallMs) const;

    // A node command: whether it asks for a rebirth, or why it is not one this node takes.
    struct Command {
        bool rebirth = false;
        QString problem;  // empty: a valid command
    };
    static Command nodeCommand(const QByteArray& payload);

    // A primary host's STATE payload: whether it says online, and its timestamp; nullopt and
    // the reason when it is not the JSON of Sparkplug 3.0.
    struct HostState {
        bool online = false;
        std::int64_t timestamp = 0;
    };
    static std::optional<HostState> hostState(const QByteArray& payload, QString* problem);

private:
    QString group_;
    QString edgeNode_;
    QString device_;
    QString host_;
    std::vector<record::RecordColumn> columns_;
    QString driveModel_;
};

}  // namespace vantrel::publish
