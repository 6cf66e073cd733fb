// The change journal's store: one SQLite database (WAL mode, a schema version of its own in
// user_version) that the program and any number of vantrel-cli processes write at once. Every
// entry is committed before the request it records goes out; its result is added when the drive
// answers. A file that is not this program's journal or is damaged is never written over: it is
// renamed aside, the new name given in notice(), and a new journal started. A newer schema, a
// locked, read-only or full store are errors, with the file and the reason in lastError().
//
//     auto store = JournalStore::open(path, &error);
//     const qint64 action = store->newAction("Compare: Apply", now);
//     const qint64 id = store->addEntry(entry);     // on disk when it returns
//     store->setResult(id, JournalResult::Confirmed);
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel::journal {

inline constexpr int kSchemaVersion = 1;

enum class JournalResult { Unconfirmed, Confirmed, Refused, NotSent };
// "unconfirmed", "confirmed", "refused" or "not_sent": the listing's and the file's words.
QString resultWord(JournalResult result);
std::optional<JournalResult> resultOfWord(const QString& word);

// The drive a write went to, as the session knows it.
struct DriveIdentity {
    QString port;        // as typed
    QString driveName;   // the user's name for it; empty for none
    QString model;       // the model's text, as the value editor shows tag 411
    QString firmware;    // control firmware (409), as shown
    QString firmware2;   // trigger firmware (419), as shown
};

struct JournalEntry {
    qint64 id = 0;
    qint64 action = 0;
    qint64 timeMs = 0;  // UTC, milliseconds since the epoch
    DriveIdentity drive;
    QString user;
    QString host;
    QString source;
    int tag = 0;
    QString name;
    std::optional<std::int32_t> rawBefore;  // none where nothing was read
    QString before;                         // null where nothing was read
    std::int32_t rawSent = 0;
    QString sent;
    JournalResult result = JournalResult::Unconfirmed;
};

struct JournalAction {
    qint64 id = 0;
    qint64 timeMs = 0;
    QString source;
    std::vector<qint64> takesBack;  // the entries a take-back takes back
};

// What a listing or a window asks for. Empty members do not filter.
struct JournalFilter {
    std::optional<qint64> sinceMs;  // at or after
    std::optional<qint64> untilMs;  // at or before
    QString port;                   // exactly as typed
    std::vector<int> tags;
    QString source;                 // a part of the source, case ignored
    std::vector<qint64> actions;
    std::vector<qint64> ids;
};

// A page of a listing: oldest first after afterId, or newest first before beforeId.
struct JournalPage {
    bool newestFirst = false;
    std::optional<qint64> afterId;
    std::optional<qint64> beforeId;
    int limit = -1;  // -1 for all
};

class JournalStore {
public:
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    // The journal a user gets without --journal or the setting:
    // $XDG_DATA_HOME/Vantrel/journal.sqlite (~/.local/share when unset).
    static QString defaultPath();

    // Opens or starts the journal at path (its folder made when missing). Null with the reason
    // in error; notice names a file renamed aside.
    static std::unique_ptr<JournalStore> open(const QString& path, QString* error, QString* notice = nullptr);

    const QString& path() const { return path_; }
    // The last failure: the file and the reason, as a user reads it.
    const QString& lastError() const { return error_; }
    // A damaged journal renamed aside during the last call, and the new one started; empty
    // otherwise. Taken once.
    QString takeNotice();
    // Counts the journals started after damage, so that a caller holding ids of the old one
    // knows they are gone.
    int generation() const { return generation_; }

    // Whether a call waits (up to a few seconds) for a store another writer holds; when it does
    // not, such a call fails at once, "locked by another program". Waits by default.
    void setWaitForLock(bool wait);

    // A new action; its id, or 0 on failure.
    qint64 newAction(const QString& source, qint64 timeMs, const std::vector<qint64>& takesBack = {});
    // An action with no entries, a note of the program's own; 0 when the journal does not take it
    // at once (a lock is not waited for: the caller has a user waiting).
    qint64 noteAction(const QString& source, qint64 timeMs);
    using Results = std::vector<std::pair<qint64, JournalResult>>;
    // The entry committed (its id), or 0 on failure (lastError()); the results of earlier
    // entries in the same transaction.
    qint64 addEntry(const JournalEntry& entry, const Results& results = {});
    bool setResult(qint64 id, JournalResult result);
    bool setResults(const Results& results);

    // Entries matching the filter, oldest first unless the page asks otherwise.
    std::vector<JournalEntry> entries(const JournalFilter& filter, const JournalPage& page = {});
    std::optional<JournalAction> action(qint64 id);
    qint64 lastEntryId();

    // A follower's place: the last entry it has handed on.
    std::optional<qint64> place(const QString& follower);
    bool setPlace(const QString& follower, qint64 lastId);

private:
    JournalStore() = default;
    bool start(QString* notice);
    bool openFile();
    enum class Opened { Ok, Foreign, Damaged, Error };
    Opened prepareSchema();
    bool renameAside(const QString& why);
    void close();
    // The failure of the last SQLite call, named with the file and what was being done.
    bool fail(const QString& doing);
    // Damage found by a call: renamed aside and started again (true) or an error (false).
    bool recoverIfDamaged(int code);
    bool exec(const char* sql);
    bool updateResults(const Results& results);

    QString path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertEntry_ = nullptr;
    sqlite3_stmt* updateResult_ = nullptr;
    QString error_;
    QString notice_;
    int generation_ = 0;
    bool waitForLock_ = true;
};

}  // namespace vantrel::journal
