// The Sparkplug publisher against a scripted client, its payloads read back with the schema's
// protobuf: seq across every message of the node and its wrap, the births of each connection
// with its bdSeq, rounds the client had not written when the connection ended, gaps, a full
// queue, and the node commands it takes or names.
#include "publish/SparkplugPublisher.h"

#include <sparkplug_b.pb.h>

#include <gtest/gtest.h>

#include <array>

namespace vantrel::publish {
namespace {

namespace pb = org::eclipse::tahu::protobuf;

// Takes every message; QoS 0 ones count as written when the test says so, as QoS 1 ones as
// acknowledged.
class ScriptedOut : public MessageOut {
public:
    // Both ways of publishing record the message with the QoS it went out at (1 here, 0 below) and
    // return the id that the test later hands to acknowledged(). The bool argument is not kept.
    int publish(const QString& topic, const QByteArray& payload, bool) override { return add(topic, payload, 1); }
    int publishAtMostOnce(const QString& topic, const QByteArray& payload) override { return add(topic, payload, 0); }

    // The payload is kept parsed back into the Sparkplug B protobuf, so tests check fields such as
    // seq, timestamp and metric values rather than raw bytes.
    struct Message {
        int id;
        QString topic;
        pb::Payload payload;
        int qos;
    };
    std::vector<Message> sent;

private:
    // Ids start at 1 and rise by one per message, so out.sent[i].id is always i + 1.
    int add(const QString& topic, const QByteArray& bytes, int qos)
    {
        Message m{nextId_, topic, {}, qos};
        // A payload that does not parse fails the test but is still kept, with whatever the parser
        // filled in.
        EXPECT_TRUE(m.payload.ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())));
        sent.push_back(std::move(m));
        return nextId_++;
    }
    int nextId_ = 1;
};

// The %1 takes the message type: kNode.arg("NBIRTH") gives "spBv1.0/plant/NBIRTH/line4", following
// the Sparkplug group/type/node/device topic layout.
const QString kNode = QStringLiteral("spBv1.0/plant/%1/line4");
const QString kDevice = QStringLiteral("spBv1.0/plant/%1/line4/drive2");
// Tag 101 with two decimals, tag 232 a plain number.
constexpr std::uint32_t kTwoPlaces = 0x2u;

class SparkplugPublisherTest : public ::testing::Test {
protected:
    // rounds goes to the publisher unchanged; the gap test passes 2, which gives it room for two
    // rounds while away.
    std::unique_ptr<SparkplugPublisher> make(std::size_t rounds = 0)
    {
        SparkplugTarget t;
        t.group = QStringLiteral("plant");
        t.edgeNode = QStringLiteral("line4");
        t.device = QStringLiteral("drive2");
        // Tag 101 carries two decimals, so a raw 299 is published as the float 2.99. Tag 232 goes
        // out as a plain integer.
        std::vector<record::RecordColumn> columns{{101, QStringLiteral("Speed Ref"), kTwoPlaces, -10000, 10000},
                                                  {232, QStringLiteral("Stop Mode"), 0, 0, 3}};
        auto p = std::make_unique<SparkplugPublisher>(out, SparkplugMessages(t, std::move(columns), QStringLiteral("Q-400")),
                                                      rounds, kDefaultQueueBytes, [this](const QString& n) { notices.append(n); });
        // Data timestamps are this start plus the round's ms. For example, a round at 10 ms is
        // stamped 1'797'379'200'010.
        p->setStartTime(1'797'379'200'000);
        return p;
    }
    // The loop rereads out.sent.size() on each pass, so any message the publisher sends from
    // inside acknowledged() is acknowledged in the same call. acknowledged is advanced before each
    // call so that a later call never acknowledges an id twice.
    void acknowledgeAll(SparkplugPublisher& p)
    {
        for (std::size_t i = acknowledged; i < out.sent.size(); ++i) {
            acknowledged = i + 1;
            p.acknowledged(out.sent[i].id);
        }
    }
    void round(SparkplugPublisher& p, std::int64_t ms, std::int32_t a, std::int32_t b)
    {
        const std::array<std::int32_t, 2> values{a, b};
        p.round(ms, values);
    }
    // A data message's metrics as "alias=value" (null: "alias=null").
    static QStringList dataOf(const ScriptedOut::Message& m)
    {
        QStringList r;
        for (const pb::Payload_Metric& metric : m.payload.metrics()) {
            QString value;
            // The null check comes first because a null metric carries no value. The int value is
            // read back through int32 so that a negative raw value keeps its sign. Metrics are
            // named by alias, as in "1101=0.01".
            if (metric.is_null())
                value = QStringLiteral("null");
            else if (metric.has_float_value())
                value = QString::number(metric.float_value());
            else if (metric.has_boolean_value())
                value = metric.boolean_value() ? QStringLiteral("true") : QStringLiteral("false");
            else
                value = QString::number(static_cast<std::int32_t>(metric.int_value()));
            r << QStringLiteral("%1=%2").arg(metric.alias()).arg(value);
        }
        return r;
    }
    // Returns the first metric whose name matches exactly, or nullptr when there is none.
    static const pb::Payload_Metric* named(const pb::Payload& p, const std::string& name)
    {
        for (const pb::Payload_Metric& m : p.metrics()) {
            if (m.name() == name)
                return &m;
        }
        return nullptr;
    }

    ScriptedOut out;
    // The number of leading entries of out.sent already acknowledged.
    std::size_t acknowledged = 0;
    // Every notice the publisher reports through the callback given in make().
    QStringList notices;
};

TEST_F(SparkplugPublisherTest, SeqCountsEveryMessageOfTheNodeWrapsAfter255AndARebirthStartsAtZero)
{
    auto p = make();
    p->connected(0);
    for (int i = 0; i < 300; ++i) {
        round(*p, i * 10, i, 1);
        acknowledgeAll(*p);
    }
    // There are 2 births and then one data message per round, because each round changes tag 101:
    // 2 + 300 = 302.
    ASSERT_EQ(out.sent.size(), 302u);
    EXPECT_EQ(out.sent[0].topic, kNode.arg(QLatin1String("NBIRTH")));
    EXPECT_EQ(out.sent[1].topic, kDevice.arg(QLatin1String("DBIRTH")));
    for (std::size_t i = 0; i < out.sent.size(); ++i) {
        // seq runs over births and data alike and wraps after 255: message 256 carries seq 0.
        EXPECT_EQ(out.sent[i].payload.seq(), i % 256) << i;
        EXPECT_EQ(out.sent[i].qos, 0) << "births and data go with QoS 0";
    }
    // Only what changed: the first round both tags, then 101 alone.
    EXPECT_EQ(dataOf(out.sent[2]), (QStringList{QStringLiteral("1101=0"), QStringLiteral("1232=1")}));
    // The raw 1 of the second round goes out as 0.01 because of the two decimals.
    EXPECT_EQ(dataOf(out.sent[3]), QStringList{QStringLiteral("1101=0.01")});
    EXPECT_EQ(out.sent[3].payload.timestamp(), 1'797'379'200'010u);

    // A host asks for the births again: they hold the values the host was last sent.
    pb::Payload command;
    pb::Payload_Metric* rebirth = command.add_metrics();
    rebirth->set_name("Node Control/Rebirth");
    // In the Sparkplug B DataType enumeration, 11 is Boolean.
    rebirth->set_datatype(11);
    rebirth->set_boolean_value(true);
    const std::string bytes = command.SerializeAsString();
    p->message(kNode.arg(QLatin1String("NCMD")), QByteArray::fromStdString(bytes));
    // The rebirth brings an NBIRTH and a DBIRTH, and seq starts again at 0 with the NBIRTH.
    ASSERT_EQ(out.sent.size(), 304u);
    EXPECT_EQ(out.sent[302].payload.seq(), 0u);
    EXPECT_EQ(out.sent[303].payload.seq(), 1u);
    const pb::Payload_Metric* speed = named(out.sent[303].payload, "101 Speed Ref");
    ASSERT_TRUE(speed);
    // The last round was i = 299, so the raw 299 becomes 2.99, stamped at start + 299 × 10 ms =
    // start + 2990.
    EXPECT_FLOAT_EQ(speed->float_value(), 2.99f);
    EXPECT_EQ(speed->timestamp(), 1'797'379'200'000u + 2990);
    // Datatype 9 is Float, for the scaled tag. Datatype 3 below is Int32, for the plain one.
    EXPECT_EQ(speed->datatype(), 9u);
    EXPECT_EQ(named(out.sent[303].payload, "232 Stop Mode")->datatype(), 3u);
    EXPECT_EQ(named(out.sent[303].payload, "Drive/Model")->string_value(), "Q-400");
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

TEST_F(SparkplugPublisherTest, RoundsTheClientHadNotWrittenFollowTheNextConnectionsBirthsWithItsBdSeq)
{
    auto p = make();
    p->connected(0);
    round(*p, 0, 100, 1);
    acknowledgeAll(*p);  // births and the first round written
    round(*p, 10, 200, 1);
    round(*p, 20, 200, 2);
    // The data of rounds 10 and 20 was sent but never acknowledged, so the publisher still holds
    // it. Round 30 arrives while away.
    p->disconnected(QStringLiteral("the connection to the broker was lost"));
    round(*p, 30, 300, 2);
    const std::size_t before = out.sent.size();

    // The argument is the bdSeq that the new NBIRTH carries, as checked just below.
    p->connected(1);
    // The 5 messages are NBIRTH, DBIRTH and the three unacknowledged rounds, resent in order.
    // Their seq runs 0 to 4 from the new births.
    ASSERT_EQ(out.sent.size(), before + 5);
    const auto* next = &out.sent[before];
    EXPECT_EQ(next[0].topic, kNode.arg(QLatin1String("NBIRTH")));
    EXPECT_EQ(named(next[0].payload, "bdSeq")->long_value(), 1u);
    // The device's birth holds what the host had: the first round; the rest follow in order.
    EXPECT_FLOAT_EQ(named(next[1].payload, "101 Speed Ref")->float_value(), 1.0f);
    EXPECT_EQ(dataOf(next[2]), QStringList{QStringLiteral("1101=2")});
    EXPECT_EQ(dataOf(next[3]), QStringList{QStringLiteral("1232=2")});
    EXPECT_EQ(dataOf(next[4]), QStringList{QStringLiteral("1101=3")});
    EXPECT_EQ(next[4].payload.seq(), 4u);

    acknowledgeAll(*p);
    p->finish();
    ASSERT_EQ(out.sent.size(), before + 7);
    EXPECT_EQ(out.sent[before + 5].topic, kDevice.arg(QLatin1String("DDEATH")));
    EXPECT_EQ(out.sent[before + 6].topic, kNode.arg(QLatin1String("NDEATH")));
    // Unlike births and data, NDEATH goes with QoS 1 and carries the same bdSeq as this
    // connection's NBIRTH.
    EXPECT_EQ(out.sent[before + 6].qos, 1);
    EXPECT_EQ(named(out.sent[before + 6].payload, "bdSeq")->long_value(), 1u);
    // The publisher is not drained until the QoS 1 NDEATH is acknowledged.
    EXPECT_FALSE(p->drained());
    acknowledgeAll(*p);
    EXPECT_TRUE(p->drained());
    // The four rounds are at 0, 10, 20 and 30 ms.
    EXPECT_EQ(p->summary(), QStringLiteral("4 rounds published"));
}

TEST_F(SparkplugPublisherTest, AGapIsEveryTagNullAndTheLinkDownAndTheChangesOfDroppedRoundsAreNotLost)
{
    auto p = make(2);
    p->connected(0);
    round(*p, 0, 100, 1);
    p->gap(10);
    round(*p, 20, 100, 1);
    acknowledgeAll(*p);
    // The 5 messages are the 2 births, round 0, the gap and round 20.
    ASSERT_EQ(out.sent.size(), 5u);
    // A gap nulls every tag and sets the metric with alias 3 to false, stamped at the gap's time
    // (start + 10).
    EXPECT_EQ(dataOf(out.sent[3]), (QStringList{QStringLiteral("1101=null"), QStringLiteral("1232=null"), QStringLiteral("3=false")}));
    EXPECT_EQ(out.sent[3].payload.timestamp(), 1'797'379'200'010u);
    // The round after a gap publishes every tag even though none changed since round 0, and sets
    // alias 3 back to true.
    EXPECT_EQ(dataOf(out.sent[4]), (QStringList{QStringLiteral("1101=1"), QStringLiteral("1232=1"), QStringLiteral("3=true")}));

    // Away, with room for two rounds: the change of 232 in a dropped round reaches the host with
    // the first round kept.
    p->disconnected(QStringLiteral("the connection to the broker was lost"));
    round(*p, 30, 100, 3);
    round(*p, 40, 100, 3);
    round(*p, 50, 100, 3);
    // With room for two, rounds 30 and 40 are dropped and 50 and 60 are kept. The change of 232 to
    // 3, first seen at 30, rides on round 50.
    round(*p, 60, 500, 3);
    p->connected(1);
    // The births come at indices 5 and 6, followed by rounds 50 and 60 at 7 and 8.
    ASSERT_EQ(out.sent.size(), 9u);
    EXPECT_EQ(dataOf(out.sent[7]), QStringList{QStringLiteral("1232=3")});
    EXPECT_EQ(out.sent[7].payload.timestamp(), 1'797'379'200'050u);
    EXPECT_EQ(dataOf(out.sent[8]), QStringList{QStringLiteral("1101=5")});
    // The notice gives the dropped span as seconds with milliseconds, and the count of rounds.
    EXPECT_TRUE(notices.contains(QStringLiteral("rounds dropped: 0.030 s to 0.040 s (2)"))) << notices.join('\n').toStdString();
}

TEST(SparkplugMessagesTest, ANodeCommandIsARebirthRequestOrNamesWhyNot)
{
    // With metric false, the payload holds no metric at all, and fill is never called.
    auto command = [](const std::function<void(pb::Payload_Metric&)>& fill, bool metric = true) {
        pb::Payload p;
        if (metric)
            fill(*p.add_metrics());
        return QByteArray::fromStdString(p.SerializeAsString());
    };
    struct Case {
        const char* what;
        QByteArray payload;
        bool rebirth;
        const char* problem;
    };
    const Case cases[] = {
        {"by name", command([](auto& m) { m.set_name("Node Control/Rebirth"), m.set_boolean_value(true); }), true, ""},
        {"by alias", command([](auto& m) { m.set_alias(1), m.set_boolean_value(true); }), true, ""},
        {"false asks for nothing", command([](auto& m) { m.set_name("Node Control/Rebirth"), m.set_boolean_value(false); }), false, ""},
        {"not a Boolean", command([](auto& m) { m.set_name("Node Control/Rebirth"), m.set_string_value("true"); }), false,
         "Node Control/Rebirth is not a Boolean"},
        {"another metric", command([](auto& m) { m.set_name("Node Control/Reboot"), m.set_boolean_value(true); }), false,
         "this node has no metric Node Control/Reboot"},
        {"no metric", command({}, false), false, "it holds no metric"},
        {"not protobuf", QByteArray("\x0a\xff\xff garbage"), false, "not a Sparkplug B payload (11 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SparkplugMessages::Command r = SparkplugMessages::nodeCommand(c.payload);
        EXPECT_EQ(r.rebirth, c.rebirth);
        // An empty problem means the command was understood, whether or not it asks for a rebirth.
        EXPECT_EQ(r.problem, QString::fromLatin1(c.problem));
    }
}

}  // namespace
}  // namespace vantrel::publish
