/*
 * Builds the plan that takes journal changes back. planTakeBack gathers entries by action id and
 * by entry id, and fails if any id is unknown. planBackTo gathers every entry on one port after a
 * time. Both pass the entries, oldest first, to planOf. planOf drops changes that cannot have
 * reached the drive and requires a single port. It then makes one row per tag, whose target is the
 * before-value of that tag's earliest selected entry. It queries the store again for each tag and
 * blocks the row if a later change to that tag, outside the selection, may have reached the drive.
 */
#include "journal/TakeBack.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <set>

namespace vantrel::journal {

namespace {

// A change the drive may hold: a refused or unsent value changed nothing.
bool mayHaveChanged(const JournalEntry& e)
{
    // Unconfirmed counts because the request went out and no answer came back, so the drive may
    // hold the value.
    return e.result == JournalResult::Confirmed || e.result == JournalResult::Unconfirmed;
}

QString utcText(qint64 ms)
{
    // Qt::UTC makes the text the same whatever the local time zone.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"));
}

TakeBackPlan planOf(JournalStore& store, std::vector<JournalEntry> selected)
{
    TakeBackPlan plan;
    // selected is taken by value, so this filtering leaves the caller's list as it was.
    std::erase_if(selected, [](const JournalEntry& e) { return !mayHaveChanged(e); });
    // Reached when every selected entry was refused or not sent.
    if (selected.empty()) {
        plan.error = QStringLiteral("Nothing to take back: the drive took none of these changes.");
        return plan;
    }
    // A std::set drops duplicate ports and sorts them, so the error lists each drive once, in
    // order.
    std::set<QString> ports;
    for (const JournalEntry& e : selected)
        ports.insert(e.drive.port);
    if (ports.size() > 1) {
        plan.error = QStringLiteral("The changes went to more than one drive (%1): take back those of one drive at a time.")
                         .arg(QStringList(ports.begin(), ports.end()).join(QStringLiteral(", ")));
        return plan;
    }
    // Port and model come from the front entry, the oldest, because both callers hand the entries
    // over oldest first.
    plan.port = selected.front().drive.port;
    plan.model = selected.front().drive.model;
    std::set<qint64> chosen;
    // A std::map sorts by tag, so the rows come out in tag order. The pointers point into
    // selected, which is not changed after this point.
    std::map<int, std::pair<const JournalEntry*, qint64>> byTag;  // first entry, last id
    for (const JournalEntry& e : selected) {
        plan.entries.push_back(e.id);
        chosen.insert(e.id);
        // try_emplace inserts only on a tag's first entry. For tag 230 with entries 12, 19 and 15,
        // the first stays 12 and the last becomes 19.
        auto [it, fresh] = byTag.try_emplace(e.tag, &e, e.id);
        if (!fresh) {
            // Comparing ids, not relying on input order, keeps the earliest entry even when
            // entries arrive unsorted.
            if (e.id < it->second.first->id)
                it->second.first = &e;
            it->second.second = std::max(it->second.second, e.id);
        }
    }
    std::sort(plan.entries.begin(), plan.entries.end());
    for (const auto& [tag, span] : byTag) {
        const JournalEntry& first = *span.first;
        TakeBackRow row;
        row.tag = tag;
        row.name = first.name;
        row.firstEntry = first.id;
        // The target is the value read before the earliest change, so undoing several changes to
        // one tag needs only one write.
        if (first.rawBefore) {
            row.target = *first.rawBefore;
            row.targetText = first.before;
        } else {
            row.blocked = QStringLiteral("the value before entry %1 is unknown: nothing was read from the drive before it")
                              .arg(first.id);
        }
        // Someone changed it again after the selection: taking it back would undo their change.
        JournalFilter later;
        later.port = plan.port;
        later.tags = {tag};
        JournalPage page;
        // Only entries after the tag's last selected change, on the same port text and tag, are
        // looked at.
        page.afterId = span.second;
        for (const JournalEntry& e : store.entries(later, page)) {
            // Changes in the selection, and changes the drive never took, do not block.
            if (chosen.count(e.id) || !mayHaveChanged(e))
                continue;
            // A row already blocked for an unknown before-value keeps that reason.
            if (row.blocked.isEmpty())
                row.blocked = QStringLiteral("changed again later by %1 (%2 on %3, %4, entry %5)")
                                  .arg(e.source, e.user, e.host, utcText(e.timeMs))
                                  .arg(e.id);
            // The first later change that may have reached the drive is enough to block the row.
            break;
        }
        plan.rows.push_back(row);
    }
    return plan;
}

}  // namespace

// Entries chosen through actions and through single ids are merged, and each entry counts once.
TakeBackPlan planTakeBack(JournalStore& store, const std::vector<qint64>& actions, const std::vector<qint64>& entries)
{
    std::vector<JournalEntry> selected;
    QStringList unknown;
    for (const qint64 action : actions) {
        JournalFilter f;
        f.actions = {action};
        // One query per action. An action that exists but has no entries is reported as unknown,
        // like a missing one.
        std::vector<JournalEntry> found = store.entries(f);
        if (found.empty())
            unknown << QStringLiteral("action %1").arg(action);
        selected.insert(selected.end(), found.begin(), found.end());
    }
    // All single ids are fetched in one query, and each is then checked against what came back.
    if (!entries.empty()) {
        JournalFilter f;
        f.ids = entries;
        const std::vector<JournalEntry> found = store.entries(f);
        for (const qint64 id : entries) {
            if (std::none_of(found.begin(), found.end(), [id](const JournalEntry& e) { return e.id == id; }))
                unknown << QStringLiteral("entry %1").arg(id);
        }
        for (const JournalEntry& e : found) {
            // This skips entries already gathered through an action, so choosing an entry and its
            // action does not list it twice.
            if (std::none_of(selected.begin(), selected.end(), [&e](const JournalEntry& s) { return s.id == e.id; }))
                selected.push_back(e);
        }
    }
    // A single unknown id cancels the whole plan, before anything is planned.
    if (!unknown.isEmpty()) {
        TakeBackPlan plan;
        plan.error = QStringLiteral("The journal %1 has no %2.").arg(store.path(), unknown.join(QStringLiteral(", ")));
        return plan;
    }
    // Sorting by id puts the oldest first, which planOf relies on for port and model.
    std::sort(selected.begin(), selected.end(), [](const JournalEntry& a, const JournalEntry& b) { return a.id < b.id; });
    return planOf(store, std::move(selected));
}

// Takes back every change to all tags on the port after the given time.
TakeBackPlan planBackTo(JournalStore& store, const QString& port, qint64 timeMs)
{
    JournalFilter f;
    f.port = port;
    // sinceMs means "at or after", so adding 1 keeps changes made at exactly timeMs. A time of
    // 1000 gives 1001, and an entry at 1000 stays in force.
    f.sinceMs = timeMs + 1;
    // With an empty port the filter does not limit by drive. Entries from several drives then fail
    // in planOf.
    std::vector<JournalEntry> selected = store.entries(f);
    if (selected.empty()) {
        TakeBackPlan plan;
        plan.error = QStringLiteral("The journal %1 holds no change to the drive on %2 after %3.")
                         .arg(store.path(), port, utcText(timeMs));
        return plan;
    }
    return planOf(store, std::move(selected));
}

}  // namespace vantrel::journal
