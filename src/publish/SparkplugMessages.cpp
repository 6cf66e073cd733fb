/*
 * Encodes the Sparkplug B messages of a recording: topics are built from the target's group, edge
 * node, device and primary host, and payloads are serialized with the protobuf schema. Each tag
 * becomes a metric with alias 1000 + tag, typed by typeOf() from its decimal places and raw
 * limits. The birth carries every metric with its name, type and unit, so deviceData() can send
 * only changed values by alias and without a datatype. A SparkplugState describes what the host
 * already holds, and deviceData() compares two of them. nodeCommand() and hostState() parse
 * incoming NCMD and STATE payloads, reporting a problem instead of throwing.
 */
#include "publish/SparkplugMessages.h"

#include "model/ValueText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <sparkplug_b.pb.h>

#include <cmath>
#include <cstdlib>

namespace vantrel::publish {

namespace pb = org::eclipse::tahu::protobuf;

namespace {

constexpr char kNamespace[] = "spBv1.0";
constexpr char kBdSeqMetric[] = "bdSeq";
// A Float holds integers exactly up to 2^24: a tag whose raw limits go beyond takes a Double.
constexpr std::int64_t kFloatExact = 1 << 24;

QByteArray serialized(const pb::Payload& payload)
{
    // The buffer is sized exactly from ByteSizeLong() and then filled in place.
    QByteArray bytes(static_cast<qsizetype>(payload.ByteSizeLong()), Qt::Uninitialized);
    payload.SerializeToArray(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

// Negative times are clamped to 0, because Sparkplug timestamps are unsigned.
std::uint64_t unsignedMs(std::int64_t ms) { return static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 0)); }

void setValue(pb::Payload_Metric& m, SparkplugType type, std::optional<std::int32_t> raw, std::uint32_t attributes)
{
    if (!raw) {
        m.set_is_null(true);
        return;
    }
    // The low two bits of attributes give the decimal places (0 to 3). For example, raw 1234 with
    // 2 decimals becomes 12.34.
    const int decimals = static_cast<int>(attributes & 0x3);
    const double scaled = static_cast<double>(*raw) / std::pow(10.0, decimals);
    switch (type) {
    case SparkplugType::Float: m.set_float_value(static_cast<float>(scaled)); break;
    case SparkplugType::Double: m.set_double_value(scaled); break;
    // A signed value travels in the unsigned field as its two's complement.
    default: m.set_int_value(static_cast<std::uint32_t>(*raw)); break;
    }
}

}  // namespace

SparkplugMessages::SparkplugMessages(const SparkplugTarget& target, std::vector<record::RecordColumn> columns,
                                     QString driveModel)
    : group_(target.group),
      edgeNode_(target.edgeNode),
      device_(target.device),
      host_(target.primaryHost),
      columns_(std::move(columns)),
      driveModel_(std::move(driveModel))
{
}

QString SparkplugMessages::nodeTopic(const char* type) const
{
    return QStringLiteral("%1/%2/%3/%4").arg(QLatin1String(kNamespace), group_, QLatin1String(type), edgeNode_);
}

QString SparkplugMessages::deviceTopic(const char* type) const { return nodeTopic(type) + QLatin1Char('/') + device_; }

QString SparkplugMessages::stateTopic() const
{
    return host_.isEmpty() ? QString() : QStringLiteral("%1/STATE/%2").arg(QLatin1String(kNamespace), host_);
}

SparkplugType SparkplugMessages::typeOf(std::size_t column) const
{
    const record::RecordColumn& c = columns_[column];
    // A tag without decimals is always Int32, whatever its limits.
    if ((c.attributes & 0x3) == 0)
        return SparkplugType::Int32;
    // Widening to int64 before abs keeps the most negative int32 from overflowing. For example,
    // limits of ±20,000,000 exceed 16,777,216 and so give Double.
    const std::int64_t widest = std::max(std::abs(static_cast<std::int64_t>(c.min)), std::abs(static_cast<std::int64_t>(c.max)));
    return widest <= kFloatExact ? SparkplugType::Float : SparkplugType::Double;
}

// This is static because it uses no member state. It carries no seq, unlike the other payloads
// here.
QByteArray SparkplugMessages::nodeDeath(std::uint64_t bdSeq, std::int64_t wallMs)
{
    pb::Payload p;
    p.set_timestamp(unsignedMs(wallMs));
    pb::Payload_Metric* m = p.add_metrics();
    m->set_name(kBdSeqMetric);
    m->set_datatype(static_cast<std::uint32_t>(SparkplugType::Int64));
    m->set_long_value(bdSeq);
    return serialized(p);
}

QByteArray SparkplugMessages::nodeBirth(std::uint64_t bdSeq, std::int64_t wallMs) const
{
    pb::Payload p;
    p.set_timestamp(unsignedMs(wallMs));
    // A node birth always restarts the sequence at 0.
    p.set_seq(0);
    pb::Payload_Metric* m = p.add_metrics();
    m->set_name(kBdSeqMetric);
    m->set_timestamp(unsignedMs(wallMs));
    m->set_datatype(static_cast<std::uint32_t>(SparkplugType::Int64));
    m->set_long_value(bdSeq);
    m = p.add_metrics();
    // The rebirth metric is announced with both its name and its alias, so a later NCMD can
    // address it either way.
    m->set_name(kRebirthMetric);
    m->set_alias(kRebirthAlias);
    m->set_timestamp(unsignedMs(wallMs));
    m->set_datatype(static_cast<std::uint32_t>(SparkplugType::Boolean));
    m->set_boolean_value(false);
    return serialized(p);
}

QByteArray SparkplugMessages::deviceBirth(const SparkplugState& state, std::uint64_t seq, std::int64_t wallMs) const
{
    pb::Payload p;
    p.set_timestamp(unsignedMs(wallMs));
    p.set_seq(seq);
    // state.values must hold at least one entry per column, since it is indexed by i without a
    // check.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const record::RecordColumn& c = columns_[i];
        pb::Payload_Metric* m = p.add_metrics();
        // For example, tag 101 "Speed Ref" becomes "101 Speed Ref" with alias 1101.
        m->set_name(QStringLiteral("%1 %2").arg(c.tag).arg(c.name).toStdString());
        m->set_alias(kTagAliasBase + static_cast<std::uint64_t>(c.tag));
        // A tag with a value takes the time of the round it came from; a null tag takes the
        // birth's own time.
        m->set_timestamp(unsignedMs(state.values[i] ? state.wallMs : wallMs));
        m->set_datatype(static_cast<std::uint32_t>(typeOf(i)));
        setValue(*m, typeOf(i), state.values[i], c.attributes);
        pb::Payload_PropertySet* properties = m->mutable_properties();
        properties->add_keys("engUnit");
        pb::Payload_PropertyValue* unit = properties->add_values();
        unit->set_type(static_cast<std::uint32_t>(SparkplugType::String));
        unit->set_string_value(GetUnitText(c.attributes).toStdString());
    }
    pb::Payload_Metric* m = p.add_metrics();
    m->set_name(kModelMetric);
    m->set_alias(kModelAlias);
    m->set_timestamp(unsignedMs(wallMs));
    m->set_datatype(static_cast<std::uint32_t>(SparkplugType::String));
    m->set_string_value(driveModel_.toStdString());
    m = p.add_metrics();
    m->set_name(kLinkMetric);
    m->set_alias(kLinkAlias);
    // A state wallMs of 0 means no round has been seen yet, so the birth's time is used instead.
    m->set_timestamp(unsignedMs(state.wallMs > 0 ? state.wallMs : wallMs));
    m->set_datatype(static_cast<std::uint32_t>(SparkplugType::Boolean));
    m->set_boolean_value(state.linkOnline);
    return serialized(p);
}

QByteArray SparkplugMessages::deviceData(const SparkplugState& before, const SparkplugState& after, std::uint64_t seq) const
{
    pb::Payload p;
    p.set_timestamp(unsignedMs(after.wallMs));
    p.set_seq(seq);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // Optionals compare presence and value together: null to null is unchanged, while null to
        // a value, or the reverse, is sent.
        if (after.values[i] == before.values[i])
            continue;
        pb::Payload_Metric* m = p.add_metrics();
        m->set_alias(kTagAliasBase + static_cast<std::uint64_t>(columns_[i].tag));
        m->set_timestamp(unsignedMs(after.wallMs));
        setValue(*m, typeOf(i), after.values[i], columns_[i].attributes);
    }
    if (after.linkOnline != before.linkOnline) {
        pb::Payload_Metric* m = p.add_metrics();
        m->set_alias(kLinkAlias);
        m->set_timestamp(unsignedMs(after.wallMs));
        m->set_boolean_value(after.linkOnline);
    }
    // An empty QByteArray tells the caller there is nothing to send.
    return p.metrics_size() == 0 ? QByteArray() : serialized(p);
}

QByteArray SparkplugMessages::deviceDeath(std::uint64_t seq, std::int64_t wallMs) const
{
    pb::Payload p;
    p.set_timestamp(unsignedMs(wallMs));
    p.set_seq(seq);
    return serialized(p);
}

SparkplugMessages::Command SparkplugMessages::nodeCommand(const QByteArray& payload)
{
    Command c;
    pb::Payload p;
    if (!p.ParseFromArray(payload.constData(), static_cast<int>(payload.size()))) {
        c.problem = QStringLiteral("not a Sparkplug B payload (%1 bytes)").arg(payload.size());
        return c;
    }
    if (p.metrics_size() == 0) {
        c.problem = QStringLiteral("it holds no metric");
        return c;
    }
    QStringList unknown;
    for (const pb::Payload_Metric& m : p.metrics()) {
        // A metric counts as the rebirth control by its name, or by its alias only when it has no
        // name.
        const bool rebirth = (m.has_name() && m.name() == kRebirthMetric) || (!m.has_name() && m.has_alias() && m.alias() == kRebirthAlias);
        if (!rebirth) {
            unknown << (m.has_name() ? QString::fromStdString(m.name()) : QStringLiteral("alias %1").arg(m.alias()));
            continue;
        }
        // A rebirth metric with a non-Boolean value rejects the whole command, even if other
        // metrics were valid.
        if (m.value_case() != pb::Payload_Metric::kBooleanValue) {
            c.problem = QStringLiteral("%1 is not a Boolean").arg(QLatin1String(kRebirthMetric));
            return c;
        }
        // Any true rebirth value wins; a rebirth set to false alone gives no rebirth and no
        // problem.
        c.rebirth = c.rebirth || m.boolean_value();
    }
    // Unknown metrics are an error only when no rebirth was asked for. For example, {Rebirth=true,
    // "foo"} is a rebirth, while {"foo"} alone reports "this node has no metric foo".
    if (!unknown.isEmpty() && !c.rebirth)
        c.problem = QStringLiteral("this node has no metric %1").arg(unknown.join(QStringLiteral(", ")));
    return c;
}

std::optional<SparkplugMessages::HostState> SparkplugMessages::hostState(const QByteArray& payload, QString* problem)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    // This lookup runs before the checks; a document that is not an object yields an empty object,
    // so online is simply not a Bool.
    const QJsonValue online = doc.object().value(QStringLiteral("online"));
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !online.isBool()) {
        if (problem)
            *problem = QStringLiteral("not a STATE message of Sparkplug B 3.0 ({\"online\":true|false,\"timestamp\":...})");
        return std::nullopt;
    }
    // The timestamp is read as a double, as JSON numbers are; if it is missing or not a number, it
    // becomes 0.
    return HostState{online.toBool(), static_cast<std::int64_t>(doc.object().value(QStringLiteral("timestamp")).toDouble())};
}

}  // namespace vantrel::publish
