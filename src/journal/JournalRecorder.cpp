#include "journal/JournalRecorder.h"

#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <QDateTime>
#include <QSysInfo>

#include <unistd.h>
#include <pwd.h>

namespace vantrel::journal {

namespace {

constexpr int kTagControlFirmware = 409;
constexpr int kTagTriggerFirmware = 419;

QString loginName()
{
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QString::number(geteuid()) : user;
}

}  // namespace

JournalRecorder::JournalRecorder(ParameterModel& model, JournalStore* store, JournalPrompt& prompt, QString openError)
    : model_(model),
      store_(store),
      prompt_(prompt),
      nowMs_([] { return QDateTime::currentMSecsSinceEpoch(); }),
      user_(loginName()),
      host_(QSysInfo::machineHostName()),
      problem_(std::move(openError))
{
    if (store_)
        actionsGeneration_ = store_->generation();
}

JournalRecorder::~JournalRecorder() { linkStopped(); }

void JournalRecorder::linkStopped()
{
    dropUpcoming();
    flushResults();
}

bool JournalRecorder::matches(const Open& open, const WriteNote& note) const
{
    return open.value == note.value && open.action == note.origin.action && store_ &&
           open.generation == store_->generation();
}

void JournalRecorder::dropUpcoming()
{
    if (upcoming_ && store_ && upcoming_->second.generation == store_->generation())
        results_.emplace_back(upcoming_->second.id, JournalResult::NotSent);
    upcoming_.reset();
}

void JournalRecorder::flushResults()
{
    if (results_.empty() || off_ || !store_)
        return;
    // A result that cannot be added leaves "sent, result unknown": the write has gone out and
    // stopping the link would not call it back.
    if (!store_->setResults(results_))
        problem_ = store_->lastError();
    results_.clear();
}

void JournalRecorder::upcoming(const WriteNote& note)
{
    if (off_ || !store_)
        return;
    if (upcoming_ && upcoming_->first == note.tag && matches(upcoming_->second, note))
        return;
    dropUpcoming();
    // Made ahead only when the journal is free at once. The reply to the write on the line is
    // due now: waiting here for another writer's transaction would hold it back until the link
    // takes it for lost and sends the write again. A journal that is busy, or cannot record at
    // all, is met when the write goes out, where a wait holds nothing back.
    store_->setWaitForLock(false);
    const qint64 id = write(note, JournalResult::Unconfirmed);
    store_->setWaitForLock(true);
    if (id)
        upcoming_ = std::make_pair(note.tag, Open{id, note.origin.action, note.value, store_->generation()});
}

void JournalRecorder::setUser(const QString& user, const QString& host)
{
    user_ = user;
    host_ = host;
}

DriveIdentity JournalRecorder::identityOf(const ParameterModel& model, const QString& port, const QString& driveName)
{
    auto shown = [&model](int tag) {
        const ParamRecord& r = model.record(tag);
        return model.hasTag(tag) ? FormatParameterValue(r.Value, r.Attributes) : QString();
    };
    return {port, driveName, shown(TagDriveModel), shown(kTagControlFirmware), shown(kTagTriggerFirmware)};
}

JournalEntry JournalRecorder::entryFor(const WriteNote& note, JournalResult result) const
{
    const ParamRecord& r = model_.record(note.tag);
    JournalEntry e;
    e.timeMs = nowMs_();
    e.drive = drive_ ? drive_() : DriveIdentity{};
    e.user = user_;
    e.host = host_;
    e.source = note.origin.source.isEmpty() ? QStringLiteral("Vantrel") : note.origin.source;
    e.tag = note.tag;
    e.name = r.Name;
    e.rawBefore = note.before;
    if (note.before)
        e.before = FormatParameterValue(*note.before, r.Attributes);
    e.rawSent = note.value;
    e.sent = FormatParameterValue(note.value, r.Attributes);
    e.result = result;
    return e;
}

qint64 JournalRecorder::write(const WriteNote& note, JournalResult result)
{
    if (!store_)
        return 0;
    // Ids of a journal renamed aside for damage name nothing in the new one.
    if (store_->generation() != actionsGeneration_) {
        actions_.clear();
        open_.clear();
        upcoming_.reset();
        results_.clear();
        actionsGeneration_ = store_->generation();
    }
    std::uint64_t serial = note.origin.action;
    if (serial == 0) {
        // A write nobody named: each is an action of its own.
        serial = ~std::uint64_t{0} - ownAction_++;
    }
    JournalEntry entry = entryFor(note, result);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto known = actions_.find(serial);
        if (known == actions_.end()) {
            const auto back = takesBack_.find(serial);
            const qint64 action = store_->newAction(entry.source, entry.timeMs,
                                                    back == takesBack_.end() ? std::vector<qint64>{} : back->second);
            if (action == 0)
                return 0;
            known = actions_.emplace(serial, action).first;
        }
        entry.action = known->second;
        if (const qint64 id = store_->addEntry(entry, results_)) {
            results_.clear();
            return id;
        }
        if (store_->generation() == actionsGeneration_)
            return 0;
        // Renamed aside for damage: the action starts again in the new journal.
        actions_.clear();
        open_.clear();
        upcoming_.reset();
        results_.clear();
        actionsGeneration_ = store_->generation();
    }
    return 0;
}

bool JournalRecorder::cannotRecord(const QString& problem)
{
    problem_ = problem;
    const bool goOn = prompt_.goOnWithoutJournal(problem);
    // The answer is on record where the journal takes it by now (another program let go of it
    // while the user read the question): an action of its own, with no entries.
    if (store_) {
        const QString answer = goOn ? QStringLiteral("Change Journal: the user went on without the journal (%1)")
                                    : QStringLiteral("Change Journal: the user sent nothing without the journal (%1)");
        store_->noteAction(answer.arg(problem), nowMs_());
    }
    if (goOn)
        off_ = true;
    return goOn;
}

bool JournalRecorder::aboutToSend(const WriteNote& note)
{
    if (off_)
        return true;
    if (!store_)
        return cannotRecord(problem_);
    // A retry of the write on its way keeps its entry.
    if (const auto it = open_.find(note.tag); it != open_.end()) {
        if (matches(it->second, note))
            return true;
        open_.erase(it);
    }
    // Made ahead while the write before was on the line.
    if (upcoming_ && upcoming_->first == note.tag && matches(upcoming_->second, note)) {
        open_[note.tag] = upcoming_->second;
        upcoming_.reset();
        problem_.clear();
        return true;
    }
    dropUpcoming();
    const qint64 id = write(note, JournalResult::Unconfirmed);
    if (const QString notice = store_->takeNotice(); !notice.isEmpty())
        prompt_.notice(notice);
    if (id == 0)
        return cannotRecord(store_->lastError());
    open_[note.tag] = {id, note.origin.action, note.value, store_->generation()};
    problem_.clear();
    return true;
}

void JournalRecorder::answered(int tag, bool accepted)
{
    const auto it = open_.find(tag);
    if (it == open_.end())
        return;
    const Open entry = it->second;
    open_.erase(it);
    if (off_ || !store_ || entry.generation != store_->generation())
        return;
    results_.emplace_back(entry.id, accepted ? JournalResult::Confirmed : JournalResult::Refused);
    // With a write to follow, the answer goes with its entry; else into the file now.
    if (!upcoming_)
        flushResults();
}

void JournalRecorder::notSent(const WriteNote& note)
{
    if (off_ || !store_)
        return;
    if (write(note, JournalResult::NotSent) == 0)
        problem_ = store_->lastError();
}

}  // namespace vantrel::journal
