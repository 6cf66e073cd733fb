// journal --follow --mqtt URL: every entry of the journal published to PREFIX/journal, in order,
// from where the follower last left off, waiting for new ones. The place is kept in the journal
// and moves only over entries the broker has acknowledged, so a broker outage or a restart of
// the follower loses nothing and repeats at most what QoS 1 may repeat.
#include "cli/Arguments.h"
#include "cli/BrokerOptions.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"

#include "journal/JournalStore.h"
#include "publish/MqttClient.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <deque>

namespace vantrel::cli {

namespace {

// How often the journal is looked at for new entries.
constexpr int kPollMs = 250;
// An entry whose answer has not come is published once it is this old: a writer that died
// leaves "sent, result unknown" for good.
constexpr qint64 kAnswerWaitMs = 5000;
constexpr int kConnectTimeoutMs = 10000;
// At the end, the longest wait for the broker to acknowledge what is on its way.
constexpr int kDrainMs = 10000;

// One entry as its JSON object on one line, the listing's fields in the listing's order.
QByteArray entryPayload(const journal::JournalEntry& e)
{
    const QString json = formatTable(journalOutput({e}, OutputFormat::Json), OutputFormat::Json);
    const qsizetype open = json.indexOf(QLatin1Char('{'));
    const qsizetype close = json.lastIndexOf(QLatin1Char('}'));
    // The listing's lines, each without its indent: a text value holds no line break unescaped.
    QString line;
    for (const QString& part : json.mid(open, close - open + 1).split(QLatin1Char('\n')))
        line += part.trimmed();
    return line.toUtf8();
}

}  // namespace

int runJournalFollow(const QCommandLineParser& parser, const QString& path, const Command& self, CliContext& cx)
{
    const BrokerOptionsParse options = brokerTargetOf(parser, QStringLiteral("journal"));
    if (!options.ok() || !options.target) {
        usageError(cx, self, options.ok() ? QStringLiteral("--follow needs --mqtt URL") : options.error);
        return ExitCode::UsageOrFile;
    }
    for (const QString& warning : options.warnings)
        printError(cx, warning);
    const publish::BrokerTarget& target = *options.target;

    // A journal not there yet is started (the follower keeps its place in it) and waited on.
    auto store = openJournal(path, MissingJournal::Start, cx);
    if (!store)
        return ExitCode::UsageOrFile;
    // The broker and prefix name the place: one journal may feed several brokers.
    const QString follower =
        QStringLiteral("mqtt://%1:%2/%3 %4").arg(target.host).arg(target.port).arg(target.prefix, target.clientId);
    qint64 place = store->place(follower).value_or(0);

    const QString topic = target.prefix + QStringLiteral("/journal");
    const QString statusTopic = topic + QStringLiteral("/status");
    publish::MqttClient client;
    const publish::MqttClient::ConnectResult connected = client.connectTo(target, statusTopic, "offline", kConnectTimeoutMs);
    if (!connected.ok) {
        printError(cx, QStringLiteral("%1: %2; nothing was published").arg(target.url, connected.reason));
        return connected.usage ? ExitCode::UsageOrFile : ExitCode::Link;
    }

    struct InFlight {
        int message;
        qint64 entry;
        bool acknowledged;
    };
    std::deque<InFlight> inFlight;
    qint64 handed = place;  // the last entry handed to the client
    QString lost;
    QEventLoop loop;
    int code = ExitCode::Success;

    bool stopping = false;
    auto pump = [&] {
        if (stopping || !client.isConnected())
            return;
        const int room = publish::kInFlightWindow - static_cast<int>(inFlight.size());
        if (room <= 0)
            return;
        journal::JournalPage page;
        page.afterId = handed;
        page.limit = room;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const journal::JournalEntry& e : store->entries({}, page)) {
            // In order: a young entry still waiting for its answer holds the ones after it.
            if (e.result == journal::JournalResult::Unconfirmed && now - e.timeMs < kAnswerWaitMs)
                break;
            const int id = client.publish(topic, entryPayload(e), false);
            if (id < 0)
                break;
            inFlight.push_back({id, e.id, false});
            handed = e.id;
        }
    };
    publish::MqttClient::Events events;
    events.connected = [&](int) {
        if (!lost.isEmpty())
            printError(cx, QStringLiteral("%1: the broker is back").arg(target.url));
        lost.clear();
        client.publish(statusTopic, "online", true);
        pump();
    };
    events.disconnected = [&](const QString& reason) {
        if (lost != reason)
            printError(cx, QStringLiteral("%1: %2; entries wait in the journal until the broker is back").arg(target.url, reason));
        lost = reason;
    };
    events.acknowledged = [&](int id) {
        for (InFlight& f : inFlight) {
            if (f.message == id)
                f.acknowledged = true;
        }
        const qint64 before = place;
        while (!inFlight.empty() && inFlight.front().acknowledged) {
            place = inFlight.front().entry;
            inFlight.pop_front();
        }
        if (place != before && !store->setPlace(follower, place)) {
            printError(cx, store->lastError());
            code = ExitCode::UsageOrFile;
            loop.quit();
        }
        pump();
    };
    client.setEvents(std::move(events));
    client.publish(statusTopic, "online", true);

    InterruptWatch interrupt([&] { loop.quit(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, pump);
    poll.start(kPollMs);
    pump();
    loop.exec();
    poll.stop();
    stopping = true;
    // What is on its way gets its acknowledgement first, so that the place moves over it and a
    // follower started again sends none of it twice.
    if (code == ExitCode::Success && !inFlight.empty() && client.isConnected()) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(kDrainMs);
        while (!inFlight.empty() && limit.isActive()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    if (code == ExitCode::Success) {
        client.publish(statusTopic, "offline", true);
        client.disconnect();
    } else {
        client.abandon();
    }
    // Its events name what goes before it does.
    client.setEvents({});
    return code;
}

}  // namespace vantrel::cli
