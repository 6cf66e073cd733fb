// The publisher against a scripted client: the messages it sends, the window of messages it
// leaves unacknowledged, the queue while the broker is away, what a full queue drops and names,
// and the end.
#include "publish/RoundPublisher.h"

#include <gtest/gtest.h>

#include <array>

namespace vantrel::publish {
namespace {

// Takes every message and acknowledges only when told.
class ScriptedOut : public MessageOut {
public:
    int publish(const QString& topic, const QByteArray& payload, bool retain) override
    {
        sent.push_back({nextId, topic, QString::fromUtf8(payload), retain});
        return nextId++;
    }
    struct Message {
        int id;
        QString topic;
        QString payload;
        bool retain;
    };
    std::vector<Message> sent;
    int nextId = 1;
};

// Two tags: 101 with two decimals and a percent unit, 232 a plain number.
constexpr std::uint32_t kTwoPlacesPercent = 0x2u | (1u << 5);

class RoundPublisherTest : public ::testing::Test {
protected:
    std::unique_ptr<RoundPublisher> make(std::size_t rounds, std::size_t bytes = kDefaultQueueBytes)
    {
        auto p = std::make_unique<RoundPublisher>(
            out, RoundMessages(QStringLiteral("plant/d2"), {{101, QStringLiteral("Speed Ref"), kTwoPlacesPercent}, {232, QStringLiteral("Stop Mode"), 0}}),
            rounds, bytes, [this](const QString& n) { notices.append(n); });
        p->setStartTime(1'797'379'200'000);  // 2026-12-16T00:00:00.000Z
        return p;
    }
    // Acknowledges every message sent so far, as a broker does.
    void acknowledgeAll(RoundPublisher& p)
    {
        for (std::size_t i = acknowledged; i < out.sent.size(); ++i) {
            acknowledged = i + 1;
            p.acknowledged(out.sent[i].id);
        }
    }
    // The broker takes everything, then the recording ends.
    void drain(RoundPublisher& p)
    {
        acknowledgeAll(p);
        p.finish();
        acknowledgeAll(p);
        EXPECT_TRUE(p.drained());
    }
    std::vector<QString> payloadsOn(const QString& topic) const
    {
        std::vector<QString> r;
        for (const auto& m : out.sent)
            if (m.topic == topic)
                r.push_back(m.payload);
        return r;
    }

    ScriptedOut out;
    std::size_t acknowledged = 0;
    QStringList notices;
};

TEST_F(RoundPublisherTest, RoundsGapsTagsStatusAndMetaAreTheDocumentedMessages)
{
    auto p = make(0);
    p->connected(0);
    const std::array<std::int32_t, 2> values{1234, 2};
    p->round(9, values);
    p->gap(19);
    p->round(29, values);
    p->finish();
    acknowledgeAll(*p);
    ASSERT_TRUE(p->drained());

    std::vector<std::tuple<QString, QString, bool>> sent;
    for (const auto& m : out.sent)
        sent.emplace_back(m.topic, m.payload, m.retain);
    const std::vector<std::tuple<QString, QString, bool>> expected{
        {QStringLiteral("plant/d2/status"), QStringLiteral("online"), true},
        {QStringLiteral("plant/d2/meta"),
         QStringLiteral("{\"tags\":[{\"name\":\"Speed Ref\",\"tag\":101,\"unit\":\"%\"},{\"name\":\"Stop Mode\",\"tag\":232,\"unit\":\"\"}]}"),
         true},
        {QStringLiteral("plant/d2/tag/101"), QStringLiteral("12.34"), true},
        {QStringLiteral("plant/d2/tag/232"), QStringLiteral("2"), true},
        {QStringLiteral("plant/d2/rounds"),
         QStringLiteral("{\"time\":\"2026-12-16T00:00:00.009Z\",\"time_s\":0.009,\"values\":{\"101\":12.34,\"232\":2}}"), false},
        {QStringLiteral("plant/d2/rounds"), QStringLiteral("{\"time\":\"2026-12-16T00:00:00.019Z\",\"time_s\":0.019,\"values\":{}}"), false},
        {QStringLiteral("plant/d2/rounds"),
         QStringLiteral("{\"time\":\"2026-12-16T00:00:00.029Z\",\"time_s\":0.029,\"values\":{\"101\":12.34,\"232\":2}}"), false},
        {QStringLiteral("plant/d2/status"), QStringLiteral("offline"), true},
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(p->publishedCount(), 3u);
    EXPECT_EQ(p->summary(), QStringLiteral("3 rounds published"));
}

TEST_F(RoundPublisherTest, TheClientHoldsAtMostTheWindowAndTheRestWaitsInOrderWhileTheBrokerIsAway)
{
    auto p = make(0);
    p->connected(0);
    acknowledgeAll(*p);  // status and meta
    const std::size_t before = out.sent.size();
    // The broker stops acknowledging: the client is given the window (two tags and 30 rounds)
    // and no more.
    for (int i = 0; i < 100; ++i) {
        const std::array<std::int32_t, 2> v{1, 1};
        p->round(10 * i, v);
    }
    EXPECT_EQ(out.sent.size() - before, static_cast<std::size_t>(kInFlightWindow));
    // Away and back: the client resends its own window; the rest follows in order.
    p->disconnected(QStringLiteral("the connection to the broker was lost"));
    for (int i = 100; i < 150; ++i) {
        const std::array<std::int32_t, 2> v{1, 1};
        p->round(10 * i, v);
    }
    EXPECT_EQ(out.sent.size() - before, static_cast<std::size_t>(kInFlightWindow));
    // Back: the client sends its window again first; nothing new may overtake it, so nothing
    // is handed over until the broker has taken all of it.
    p->connected(1);
    EXPECT_EQ(out.sent.size() - before, static_cast<std::size_t>(kInFlightWindow));
    for (std::size_t i = acknowledged; i + 1 < out.sent.size(); ++i)
        p->acknowledged(out.sent[i].id);
    EXPECT_EQ(out.sent.size() - before, static_cast<std::size_t>(kInFlightWindow));
    drain(*p);
    std::vector<QString> rounds = payloadsOn(QStringLiteral("plant/d2/rounds"));
    ASSERT_EQ(rounds.size(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(rounds[static_cast<std::size_t>(i)].contains(QStringLiteral("\"time_s\":%1,").arg(i / 100.0, 0, 'f', 3))) << i;
    EXPECT_EQ(payloadsOn(QStringLiteral("plant/d2/status")),
              std::vector<QString>({QStringLiteral("online"), QStringLiteral("online"), QStringLiteral("offline")}));
    EXPECT_EQ(notices, QStringList({QStringLiteral("the connection to the broker was lost; rounds wait in memory until the broker is back"),
                                    QStringLiteral("the broker is back; 120 rounds waiting are sent")}));
    EXPECT_EQ(p->droppedCount(), 0u);
}

// A broker that comes back without its store (no persistence, another node of a cluster) has
// lost the retained messages: each connection gives them again, before the rounds that waited.
TEST_F(RoundPublisherTest, EachConnectionGivesTheRetainedStateAgainBeforeTheRoundsThatWaited)
{
    auto p = make(0);
    p->connected(0);
    const std::array<std::int32_t, 2> values{1234, 2};
    p->round(0, values);
    acknowledgeAll(*p);
    p->disconnected(QStringLiteral("the connection to the broker was lost"));
    p->round(10, values);  // no value changed while the broker was away
    const std::size_t before = out.sent.size();
    p->connected(1);
    acknowledgeAll(*p);

    std::vector<std::pair<QString, bool>> again;
    for (std::size_t i = before; i < out.sent.size(); ++i)
        again.emplace_back(out.sent[i].topic, out.sent[i].retain);
    const std::vector<std::pair<QString, bool>> expected{
        {QStringLiteral("plant/d2/status"), true}, {QStringLiteral("plant/d2/meta"), true},
        {QStringLiteral("plant/d2/tag/101"), true}, {QStringLiteral("plant/d2/tag/232"), true},
        {QStringLiteral("plant/d2/rounds"), false},
    };
    EXPECT_EQ(again, expected);
    EXPECT_EQ(payloadsOn(QStringLiteral("plant/d2/tag/101")), std::vector<QString>({QStringLiteral("12.34"), QStringLiteral("12.34")}));
}

TEST_F(RoundPublisherTest, AFullQueueDropsTheOldestRoundsAndNamesThem)
{
    struct Case {
        const char* what;
        std::size_t rounds;
        std::size_t bytes;
        QString full;
    };
    // A round's message here is 81 bytes, kept as 145 with its bookkeeping.
    const Case cases[] = {
        {"a count", 10, kDefaultQueueBytes, QStringLiteral("the queue of rounds waiting for the broker is full (10 rounds); the oldest are dropped")},
        {"bytes", 0, 10 * 145 + 100, QStringLiteral("the queue of rounds waiting for the broker is full (0 MB); the oldest are dropped")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        out = {};
        acknowledged = 0;
        notices.clear();
        auto p = make(c.rounds, c.bytes);
        // Never connected: every round waits; rounds 0 to 14 of 25 are dropped.
        for (int i = 0; i < 25; ++i) {
            const std::array<std::int32_t, 2> v{i, 0};
            p->round(1000 * i, v);
        }
        EXPECT_EQ(p->droppedCount(), 15u);
        EXPECT_EQ(p->unsentCount(), 10u);
        p->connected(0);
        drain(*p);
        std::vector<QString> rounds = payloadsOn(QStringLiteral("plant/d2/rounds"));
        ASSERT_EQ(rounds.size(), 10u);
        EXPECT_TRUE(rounds.front().contains(QStringLiteral("\"time_s\":15.000,"))) << rounds.front().toStdString();
        EXPECT_EQ(notices, QStringList({c.full, QStringLiteral("rounds dropped: 0.000 s to 14.000 s (15)")}));
        EXPECT_EQ(p->summary(), QStringLiteral("10 rounds published; 15 dropped (the queue was full): 0.000 s to 14.000 s (15)"));
        // The retained tag holds the latest value, though its rounds were dropped.
        EXPECT_EQ(payloadsOn(QStringLiteral("plant/d2/tag/101")), std::vector<QString>{QStringLiteral("0.24")});
    }
}

TEST_F(RoundPublisherTest, WhatTheBrokerNeverTookIsNamedAsUnsent)
{
    auto p = make(0);
    p->connected(0);
    acknowledgeAll(*p);
    for (int i = 0; i < 40; ++i) {
        const std::array<std::int32_t, 2> v{1, 1};
        p->round(100 * i, v);
    }
    p->disconnected(QStringLiteral("the connection to the broker was lost"));
    p->finish();
    EXPECT_FALSE(p->drained());
    EXPECT_EQ(p->unsentCount(), 40u);
    EXPECT_EQ(p->summary(), QStringLiteral("0 rounds published; left unsent: 0.000 s to 3.900 s (40)"));
}

}  // namespace
}  // namespace vantrel::publish
