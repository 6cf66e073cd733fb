/*
 * Keeps the change journal in an SQLite file: actions, entries with their results, and each
 * follower's place. open() runs start(), which makes the folder, sets apart files that are not
 * SQLite, opens the file and runs prepareSchema(). A foreign or damaged file is renamed aside
 * under a stamped name, generation_ goes up, and the start is tried once more on a new file.
 * newAction, addEntry and setResults report through fail() into error_ and call recoverIfDamaged()
 * on corruption, so callers compare generation() to learn that the ids they hold belong to a file
 * renamed aside.
 */
#include "journal/JournalStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace vantrel::journal {

namespace {

// "VTJL": a journal of this program, told apart from any other SQLite database.
constexpr int kApplicationId = 0x56544A4C;
// A second writer holds the store for the length of one small transaction; far longer means a
// program holding it open in a transaction of its own.
constexpr int kBusyTimeoutMs = 5000;
// A note of the program's own is not worth a user's wait.
constexpr int kNoteWaitMs = 100;

// Written once into a new file inside BEGIN IMMEDIATE. The CHECK allows only the four words
// resultWord produces. takes_back holds entry ids joined by commas, as newAction writes them and
// action() reads them. places maps a follower's name to the last entry id it has read.
const char* const kSchema = R"(
CREATE TABLE actions (
  id INTEGER PRIMARY KEY,
  time_ms INTEGER NOT NULL,
  source TEXT NOT NULL,
  takes_back TEXT
);
CREATE TABLE entries (
  id INTEGER PRIMARY KEY,
  action INTEGER NOT NULL REFERENCES actions(id),
  time_ms INTEGER NOT NULL,
  port TEXT NOT NULL,
  drive_name TEXT,
  model TEXT,
  firmware TEXT,
  firmware2 TEXT,
  user TEXT,
  host TEXT,
  source TEXT NOT NULL,
  tag INTEGER NOT NULL,
  name TEXT,
  raw_before INTEGER,
  before TEXT,
  raw_sent INTEGER NOT NULL,
  sent TEXT,
  result TEXT NOT NULL CHECK (result IN ('unconfirmed', 'confirmed', 'refused', 'not_sent'))
);
CREATE INDEX entries_time ON entries(time_ms);
CREATE INDEX entries_port_tag ON entries(port, tag);
CREATE INDEX entries_action ON entries(action);
CREATE TABLE places (
  follower TEXT PRIMARY KEY,
  last_id INTEGER NOT NULL
);
)";

// The window's pages run newest first within one drive or one tag: each index holds its
// entries in id order. Added to a journal of the first schema when it opens (an index changes
// nothing an older version reads or writes).
const char* const kPageIndexes = R"(
CREATE INDEX IF NOT EXISTS entries_port ON entries(port);
CREATE INDEX IF NOT EXISTS entries_tag ON entries(tag);
)";

// This order fixes the column indexes entries() reads back, from 0 for id to 17 for result.
const char* const kEntryColumns =
    "id, action, time_ms, port, drive_name, model, firmware, firmware2, user, host, source, tag, name, "
    "raw_before, before, raw_sent, sent, result";

// A prepared statement that finalizes itself.
class Statement {
public:
    // A one-shot statement that the destructor finalizes. A failed prepare leaves stmt_ null and
    // code_ holding the error, so callers check ok() before stepping.
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        code_ = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr);
    }
    // One the store keeps prepared (slot), made on first use: a write on the drive's line pays
    // for no parsing.
    Statement(sqlite3* db, sqlite3_stmt*& slot, const char* sql) : owned_(false)
    {
        // Only the first use parses. The slot stays prepared until close() finalizes it.
        if (!slot)
            code_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        stmt_ = slot;
        // A kept statement may still hold the last use's row and bindings; both are cleared so no
        // earlier value reaches this use.
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    ~Statement()
    {
        // Owned statements are finalized. Kept ones are only reset, which ends this use's step
        // while the slot stays prepared for the next.
        if (owned_)
            sqlite3_finalize(stmt_);
        else if (stmt_)
            sqlite3_reset(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // step() overwrites code_, so after a step, ok() tells whether that step succeeded; ROW and
    // DONE both count.
    bool ok() const { return code_ == SQLITE_OK || code_ == SQLITE_ROW || code_ == SQLITE_DONE; }
    int code() const { return code_; }

    void bind(int i, qint64 v) { sqlite3_bind_int64(stmt_, i, v); }
    void bind(int i, const QString& v)
    {
        // A null QString binds SQL NULL, while an empty non-null one binds empty text; addEntry
        // relies on this difference for port and drive name.
        if (v.isNull()) {
            sqlite3_bind_null(stmt_, i);
            return;
        }
        const QByteArray text = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is destroyed when this call
        // returns.
        sqlite3_bind_text(stmt_, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // No value binds NULL, as for raw_before when there was no earlier value.
    void bind(int i, std::optional<std::int32_t> v)
    {
        if (v)
            sqlite3_bind_int64(stmt_, i, *v);
        else
            sqlite3_bind_null(stmt_, i);
    }
    // Used between the rows of updateResults so each UPDATE runs with fresh bindings.
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int step()
    {
        // code_ keeps this result so entries() can tell, once its row loop stops, whether it ended
        // at DONE or on an error.
        code_ = sqlite3_step(stmt_);
        return code_;
    }
    bool isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    qint64 integer(int i) const { return sqlite3_column_int64(stmt_, i); }
    QString text(int i) const
    {
        // A NULL column reads as a null QString, which stays distinct from empty text.
        if (isNull(i))
            return {};
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        // The byte count is taken after sqlite3_column_text, so it measures the UTF-8 text just
        // returned.
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, i));
    }

private:
    // False for statements built on a store's slot: the store owns those, not this object.
    bool owned_ = true;
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

// Extended codes carry the primary code in their low 8 bits, so every CORRUPT variant and NOTADB
// count as damage and send the file aside.
bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A UTC stamp to the second, so names kept aside sort by time.
QString stampNow() { return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }

// The file begins as every SQLite database does; an empty file is a new one.
bool looksLikeSqlite(const QString& path)
{
    // A file that cannot be read is not judged here: returning true lets openFile meet it, and
    // fail() then gives the system's reason.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;  // opening it will give the reason
    // Sixteen bytes are compared, including the header's closing NUL. A zero-length file passes as
    // a new journal.
    const QByteArray head = file.read(16);
    return head.isEmpty() || head == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

// These words are the ones the schema's CHECK allows. Unconfirmed, and any value not listed, gives
// "unconfirmed".
QString resultWord(JournalResult result)
{
    switch (result) {
    case JournalResult::Confirmed:
        return QStringLiteral("confirmed");
    case JournalResult::Refused:
        return QStringLiteral("refused");
    case JournalResult::NotSent:
        return QStringLiteral("not_sent");
    case JournalResult::Unconfirmed:
        break;
    }
    return QStringLiteral("unconfirmed");
}

// The inverse of resultWord, trying each of the four results. An unknown word gives nullopt, which
// entries() reads as Unconfirmed.
std::optional<JournalResult> resultOfWord(const QString& word)
{
    for (JournalResult r : {JournalResult::Unconfirmed, JournalResult::Confirmed, JournalResult::Refused,
                            JournalResult::NotSent}) {
        if (resultWord(r) == word)
            return r;
    }
    return std::nullopt;
}

JournalStore::~JournalStore() { close(); }

// XDG_DATA_HOME is used only when it is set and absolute. Otherwise the journal goes under
// ~/.local/share, so a relative value never places it under the working directory.
QString JournalStore::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Vantrel/journal.sqlite");
}

// error and notice may each be null. The notice is passed on even when the start fails, because a
// file may already have been renamed aside by then.
std::unique_ptr<JournalStore> JournalStore::open(const QString& path, QString* error, QString* notice)
{
    std::unique_ptr<JournalStore> store(new JournalStore);
    store->path_ = path;
    QString renamed;
    if (!store->start(&renamed)) {
        if (error)
            *error = store->error_;
        if (notice)
            *notice = renamed;
        return nullptr;
    }
    if (notice)
        *notice = renamed;
    return store;
}

// Hands over the rename notice once; the next call returns empty text until another rename.
QString JournalStore::takeNotice()
{
    QString notice = notice_;
    notice_.clear();
    return notice;
}

// Kept statements are finalized before the connection closes; finalizing a null slot does nothing.
// Both slots are left null, so a later start() prepares them again on the new connection.
void JournalStore::close()
{
    for (sqlite3_stmt** kept : {&insertEntry_, &updateResult_}) {
        sqlite3_finalize(*kept);
        *kept = nullptr;
    }
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Only success is returned; fail() reads the reason afterwards from the connection's error code.
bool JournalStore::exec(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Sets error_ to "The change journal <path> cannot <doing>: <reason>." and always returns false,
// so callers can return it directly. Without a connection the code is taken as CANTOPEN.
bool JournalStore::fail(const QString& doing)
{
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    // The system's own reason, where SQLite met one (a read-only file system, no permission).
    int system = db_ ? sqlite3_system_errno(db_) : 0;
    // A new journal that cannot be made: the folder says why better than the file's last try.
    if ((code & 0xff) == SQLITE_CANTOPEN && !QFileInfo::exists(path_) &&
        ::access(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), W_OK) != 0)
        system = errno;
    // Refusals by the system are reported as read-only whatever SQLite's code, so a CANTOPEN with
    // EACCES reads "it is read-only" followed by the system's own text in brackets.
    const bool denied = system == EROFS || system == EACCES || system == EPERM;
    QString reason;
    switch (denied ? SQLITE_READONLY : code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("it is locked by another program");
        break;
    case SQLITE_READONLY:
        reason = QStringLiteral("it is read-only");
        break;
    case SQLITE_FULL:
        reason = QStringLiteral("the disk is full");
        break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("it cannot be opened");
        break;
    default:
        // Any other code uses SQLite's own message for the connection.
        reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("unknown error");
        break;
    }
    if (system != 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    error_ = QStringLiteral("The change journal %1 cannot %2: %3.").arg(QDir::toNativeSeparators(path_), doing, reason);
    return false;
}

// NOMUTEX leaves the connection without SQLite's own locking, so it must not be used by two
// threads at once.
bool JournalStore::openFile()
{
    const QByteArray file = QFile::encodeName(path_);
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // fail() reads the error from the connection SQLite may hand back even on failure; close()
        // releases it only afterwards.
        fail(QStringLiteral("be opened"));
        close();
        return false;
    }
    // Extended codes are turned on so isDamage and fail() see the exact code; both mask it to its
    // primary.
    sqlite3_extended_result_codes(db_, 1);
    // The busy wait follows waitForLock_, so a connection reopened after a rename keeps the
    // caller's choice.
    sqlite3_busy_timeout(db_, waitForLock_ ? kBusyTimeoutMs : 0);
    return true;
}

// When wait is false, a locked journal fails at once with SQLITE_BUSY instead of retrying for up
// to kBusyTimeoutMs.
void JournalStore::setWaitForLock(bool wait)
{
    waitForLock_ = wait;
    if (db_)
        sqlite3_busy_timeout(db_, wait ? kBusyTimeoutMs : 0);
}

// Closes the connection first so no handle of this store holds the file. The file becomes the path
// plus ".damaged-" plus the stamp. On success notice_ is set and generation_ rises by one. On
// failure both stay unchanged and the store is left closed.
bool JournalStore::renameAside(const QString& why)
{
    close();
    const QString aside = path_ + QStringLiteral(".damaged-") + stampNow();
    if (!QFile::rename(path_, aside)) {
        error_ = QStringLiteral("The change journal %1 is %2 and cannot be renamed aside; it was left as it is.")
                     .arg(QDir::toNativeSeparators(path_), why);
        return false;
    }
    // Its log and index belong to it: the new journal must not take them for its own.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path_ + suffix))
            QFile::rename(path_ + suffix, aside + suffix);
    }
    notice_ = QStringLiteral("The change journal %1 is %2: it was kept as %3 and a new journal started.")
                  .arg(QDir::toNativeSeparators(path_), why, QDir::toNativeSeparators(aside));
    ++generation_;
    return true;
}

// Returns Foreign for another program's SQLite database, Damaged when the failing code is
// corruption, and Error otherwise. Nothing is written until the file's identity has been read.
JournalStore::Opened JournalStore::prepareSchema()
{
    // Corruption is classed Damaged, so start() renames the file aside and tries again; anything
    // else ends the start as Error.
    auto failed = [this](const QString& doing) {
        const int code = sqlite3_extended_errcode(db_);
        fail(doing);
        return isDamage(code) ? Opened::Damaged : Opened::Error;
    };
    struct Identity {
        qint64 appId = 0;
        qint64 version = 0;
        qint64 tables = 0;
    };
    // Reads application_id, user_version and the number of schema objects in turn through member
    // pointers. Any of the three failing to return a row gives nullopt.
    auto identity = [this]() -> std::optional<Identity> {
        Identity id;
        for (const auto& [sql, member] : {std::pair{"PRAGMA application_id", &Identity::appId},
                                          std::pair{"PRAGMA user_version", &Identity::version},
                                          std::pair{"SELECT count(*) FROM sqlite_master", &Identity::tables}}) {
            Statement s(db_, QString::fromLatin1(sql));
            if (s.step() != SQLITE_ROW)
                return std::nullopt;
            id.*member = s.integer(0);
        }
        return id;
    };
    // All three zero means an empty file or a database with no tables and no ids set. A database
    // with tables and application_id 0 is not new, and since its id differs it is Foreign.
    auto isNew = [](const Identity& id) { return id.appId == 0 && id.version == 0 && id.tables == 0; };

    // Told apart before anything is changed: another program's database is left byte for byte.
    const std::optional<Identity> seen = identity();
    if (!seen)
        return failed(QStringLiteral("be read"));
    if (!isNew(*seen) && seen->appId != kApplicationId)
        return Opened::Foreign;
    // A larger user_version is refused as Error rather than renamed aside, so the file is left as
    // it is.
    if (seen->version > kSchemaVersion) {
        error_ = QStringLiteral("The change journal %1 was written by a newer version of Vantrel (schema %2; this "
                                "version reads %3). Use the newer version, or name another journal.")
                     .arg(QDir::toNativeSeparators(path_))
                     .arg(seen->version)
                     .arg(kSchemaVersion);
        return Opened::Error;
    }
    // WAL lets readers and any number of writers of other processes go on beside each other;
    // NORMAL commits reach the file before a call returns, so a killed process loses nothing.
    {
        Statement wal(db_, QStringLiteral("PRAGMA journal_mode=WAL"));
        if (wal.step() != SQLITE_ROW)
            return failed(QStringLiteral("be opened"));
        if (wal.text(0).compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
            error_ = QStringLiteral("The change journal %1 cannot be opened: its folder does not allow the log SQLite "
                                    "keeps beside it.")
                         .arg(QDir::toNativeSeparators(path_));
            return Opened::Error;
        }
    }
    exec("PRAGMA synchronous=NORMAL");
    // A checkpoint copies the log into the file and waits for the disk: not in the middle of a
    // whole-file write (some 2000 pages of log), but when the log has grown past 40 MB or the
    // last program closes the journal.
    exec("PRAGMA wal_autocheckpoint=10000");
    // BEGIN IMMEDIATE takes the write lock before identity is read again. Of two programs starting
    // the same file, only the first writes the schema; the second finds it and commits an empty
    // transaction.
    if (isNew(*seen)) {
        // Two programs may start the same new journal: the second finds the first's schema.
        if (!exec("BEGIN IMMEDIATE"))
            return failed(QStringLiteral("be started"));
        const std::optional<Identity> now = identity();
        if (now && isNew(*now)) {
            const QByteArray setup = QByteArray(kSchema) + QByteArrayLiteral("PRAGMA application_id=") +
                                     QByteArray::number(kApplicationId) + QByteArrayLiteral(";PRAGMA user_version=") +
                                     QByteArray::number(kSchemaVersion) + ';';
            if (!exec(setup.constData())) {
                const Opened result = failed(QStringLiteral("be started"));
                // The error is read before ROLLBACK, so it reports the failing statement rather
                // than the rollback.
                exec("ROLLBACK");
                return result;
            }
        }
        if (!exec("COMMIT")) {
            const Opened result = failed(QStringLiteral("be started"));
            exec("ROLLBACK");
            return result;
        }
    }
    {
        // Both page indexes present gives 2. Any fewer runs kPageIndexes, whose IF NOT EXISTS
        // skips the one already there; a failure is ignored.
        Statement missing(db_, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                              "('entries_port', 'entries_tag')"));
        // A journal on a read-only share is still read, without them.
        if (missing.step() == SQLITE_ROW && missing.integer(0) < 2)
            exec(kPageIndexes);
    }
    // A damaged file may still open: the newest pages, those a crash or a cut copy loses, are
    // read before anything is added.
    Statement check(db_, QStringLiteral("SELECT max(id) FROM entries"));
    // A failure here goes through failed(), so a corrupt file is classed Damaged and renamed aside
    // before any entry is added.
    if (check.step() != SQLITE_ROW)
        return failed(QStringLiteral("be read"));
    return Opened::Ok;
}

// notice must not be null; it receives notice_ on every path after the folder and file checks, so
// a rename is reported even when a later step fails. Makes the folder and refuses a path that is
// not a file before any opening.
bool JournalStore::start(QString* notice)
{
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) {
        error_ = QStringLiteral("The change journal %1 cannot be opened: its folder cannot be made.")
                     .arg(QDir::toNativeSeparators(path_));
        return false;
    }
    if (info.exists() && !info.isFile()) {
        error_ = QStringLiteral("The change journal %1 cannot be opened: it is not a file.")
                     .arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // Two rounds: the first may rename a bad file aside, and the second then opens a new, empty
    // file at the same path.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (QFileInfo::exists(path_) && !looksLikeSqlite(path_)) {
            if (!renameAside(QStringLiteral("not a journal (not an SQLite database)")))
                return false;
            continue;
        }
        if (!openFile())
            return false;
        switch (prepareSchema()) {
        case Opened::Ok:
            *notice = notice_;
            return true;
        case Opened::Foreign:
            if (!renameAside(QStringLiteral("not a journal of this program (another SQLite database)")))
                return false;
            continue;
        case Opened::Damaged:
            // sqlite3_errmsg is read before renameAside closes the connection.
            if (!renameAside(QStringLiteral("damaged (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db_)))))
                return false;
            continue;
        case Opened::Error:
            break;
        }
        // An Error closes the connection, so db_ is null and the calls that check it return 0,
        // false or nothing at once.
        close();
        return false;
    }
    *notice = notice_;
    return false;
}

// Only corruption codes act: the file is renamed aside and a new journal started. The result tells
// whether the store is usable again. start() also leaves the rename in notice_, so takeNotice()
// still returns it.
bool JournalStore::recoverIfDamaged(int code)
{
    if (!isDamage(code))
        return false;
    // sqlite3_errstr takes the code alone, so the reason does not depend on the connection
    // renameAside is about to close.
    const QString reason = QString::fromUtf8(sqlite3_errstr(code));
    if (!renameAside(QStringLiteral("damaged (%1)").arg(reason)))
        return false;
    QString ignored;
    return start(&ignored);
}

// Up to two tries. A failure with a damage code renames the file, starts a new one and inserts
// again there; any other failure returns 0 with error_ set. The loop also stops once db_ is null.
// takesBack {12, 15} is stored as "12,15", and an empty list as NULL.
qint64 JournalStore::newAction(const QString& source, qint64 timeMs, const std::vector<qint64>& takesBack)
{
    for (int attempt = 0; attempt < 2 && db_; ++attempt) {
        Statement s(db_, QStringLiteral("INSERT INTO actions(time_ms, source, takes_back) VALUES(?, ?, ?)"));
        s.bind(1, timeMs);
        s.bind(2, source);
        QStringList ids;
        for (qint64 id : takesBack)
            ids << QString::number(id);
        s.bind(3, takesBack.empty() ? QString() : ids.join(QLatin1Char(',')));
        // ok() guards a failed prepare. SQLite assigns row ids from 1 up, so 0 stays free to mean
        // failure.
        if (s.ok() && s.step() == SQLITE_DONE)
            return sqlite3_last_insert_rowid(db_);
        const int code = sqlite3_extended_errcode(db_);
        fail(QStringLiteral("record a change"));
        if (!recoverIfDamaged(code))
            return 0;
    }
    return 0;
}

// Waits at most kNoteWaitMs for this one insert, then sets the wait to kBusyTimeoutMs. db_ is
// checked again because damage recovery inside newAction may have left the store closed.
qint64 JournalStore::noteAction(const QString& source, qint64 timeMs)
{
    if (!db_)
        return 0;
    sqlite3_busy_timeout(db_, kNoteWaitMs);
    const qint64 id = newAction(source, timeMs);
    if (db_)
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return id;
}

// With results held, one BEGIN IMMEDIATE covers their updates and the insert, so all reach the
// file together or none do. Without results, the insert commits by itself. Returns the new entry's
// id, or 0 with error_ set.
qint64 JournalStore::addEntry(const JournalEntry& e, const Results& results)
{
    if (!db_)
        return 0;
    const bool transaction = !results.empty();
    if (transaction && (!exec("BEGIN IMMEDIATE") || !updateResults(results))) {
        const int code = sqlite3_extended_errcode(db_);
        fail(QStringLiteral("record a change"));
        exec("ROLLBACK");
        recoverIfDamaged(code);
        return 0;
    }
    Statement s(db_, insertEntry_,
                "INSERT INTO entries(action, time_ms, port, drive_name, model, firmware, firmware2, user, host, source, "
                "tag, name, raw_before, before, raw_sent, sent, result) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, e.action);
    s.bind(2, e.timeMs);
    // port is NOT NULL, so a missing port is stored as empty text, while an empty drive name is
    // stored as NULL.
    s.bind(3, e.drive.port.isNull() ? QStringLiteral("") : e.drive.port);
    s.bind(4, e.drive.driveName.isEmpty() ? QString() : e.drive.driveName);
    s.bind(5, e.drive.model);
    s.bind(6, e.drive.firmware);
    s.bind(7, e.drive.firmware2);
    s.bind(8, e.user);
    s.bind(9, e.host);
    s.bind(10, e.source);
    s.bind(11, static_cast<qint64>(e.tag));
    s.bind(12, e.name);
    s.bind(13, e.rawBefore);
    // The before text is written only with a raw_before, so the two columns are NULL together.
    s.bind(14, e.rawBefore ? e.before : QString());
    s.bind(15, static_cast<qint64>(e.rawSent));
    s.bind(16, e.sent);
    s.bind(17, resultWord(e.result));
    if (s.ok() && s.step() == SQLITE_DONE) {
        const qint64 id = sqlite3_last_insert_rowid(db_);
        // COMMIT runs only when this call opened a transaction.
        if (!transaction || exec("COMMIT"))
            return id;
    }
    const int code = sqlite3_extended_errcode(db_);
    fail(QStringLiteral("record a change"));
    if (transaction)
        exec("ROLLBACK");
    // The action the entry names is in the damaged file: the caller starts it again.
    recoverIfDamaged(code);
    return 0;
}

// Runs inside the caller's transaction. It stops at the first row that fails and leaves the
// rollback to the caller; the kept statement is reset and bound again for each pair.
bool JournalStore::updateResults(const Results& results)
{
    Statement s(db_, updateResult_, "UPDATE entries SET result = ? WHERE id = ?");
    for (const auto& [id, result] : results) {
        s.reset();
        s.bind(1, resultWord(result));
        s.bind(2, id);
        if (!s.ok() || s.step() != SQLITE_DONE)
            return false;
    }
    return true;
}

// An empty list succeeds without a transaction. Otherwise every update commits together or none
// does, and damage is handled as in addEntry.
bool JournalStore::setResults(const Results& results)
{
    if (!db_)
        return false;
    if (results.empty())
        return true;
    if (exec("BEGIN IMMEDIATE") && updateResults(results) && exec("COMMIT"))
        return true;
    const int code = sqlite3_extended_errcode(db_);
    fail(QStringLiteral("record a result"));
    exec("ROLLBACK");
    recoverIfDamaged(code);
    return false;
}

bool JournalStore::setResult(qint64 id, JournalResult result) { return setResults({{id, result}}); }

// Builds the WHERE from the filter and the page. Numbers are written into the SQL, while port and
// source text go through ?1 and ?2, bound only when used. Source matches a case-insensitive
// substring. A failure sets error_ and returns the rows read so far.
std::vector<JournalEntry> JournalStore::entries(const JournalFilter& filter, const JournalPage& page)
{
    std::vector<JournalEntry> out;
    if (!db_)
        return out;
    QStringList where;
    if (filter.sinceMs)
        where << QStringLiteral("time_ms >= %1").arg(*filter.sinceMs);
    if (filter.untilMs)
        where << QStringLiteral("time_ms <= %1").arg(*filter.untilMs);
    // The parameters are numbered so each keeps its index whether or not the other is present.
    if (!filter.port.isEmpty())
        where << QStringLiteral("port = ?1");
    if (!filter.source.isEmpty())
        where << QStringLiteral("instr(lower(source), lower(?2)) > 0");
    auto numbers = [](const auto& list) {
        QStringList parts;
        for (const auto n : list)
            parts << QString::number(n);
        return parts.join(QLatin1Char(','));
    };
    if (!filter.tags.empty())
        where << QStringLiteral("tag IN (%1)").arg(numbers(filter.tags));
    if (!filter.actions.empty())
        where << QStringLiteral("action IN (%1)").arg(numbers(filter.actions));
    if (!filter.ids.empty())
        where << QStringLiteral("id IN (%1)").arg(numbers(filter.ids));
    // A page runs along the ids; a time bound on the far side of it would make the page walk
    // every entry beyond the bound first. The time index gives the last (or first) id within
    // it, exactly: every entry past that id lies outside the bound, whatever its writer's clock.
    // (Named: left to itself, SQLite finds a max(id) by walking the ids from the far end.)
    // No id: no entry within the bound (or a failure, in lastError()).
    const auto idBound = [this](const char* sql, qint64 time) -> std::optional<qint64> {
        Statement b(db_, QString::fromLatin1(sql));
        b.bind(1, time);
        if (b.step() != SQLITE_ROW) {
            fail(QStringLiteral("be read"));
            return std::nullopt;
        }
        return b.isNull(0) ? std::nullopt : std::optional<qint64>(b.integer(0));
    };
    // Only the bound on the side the page starts from becomes an id. Newest first with untilMs: if
    // the largest id with time_ms <= untilMs is 500, "id <= 500" is added and the walk starts
    // there. The time_ms clause stays for older ids that carry later clocks.
    if (page.newestFirst && filter.untilMs) {
        const std::optional<qint64> last =
            idBound("SELECT max(id) FROM entries INDEXED BY entries_time WHERE time_ms <= ?", *filter.untilMs);
        if (!last)
            return out;
        where << QStringLiteral("id <= %1").arg(*last);
    }
    if (!page.newestFirst && filter.sinceMs) {
        const std::optional<qint64> first =
            idBound("SELECT min(id) FROM entries INDEXED BY entries_time WHERE time_ms >= ?", *filter.sinceMs);
        if (!first)
            return out;
        where << QStringLiteral("id >= %1").arg(*first);
    }
    // afterId and beforeId carry a page on from the last id already shown.
    if (page.afterId)
        where << QStringLiteral("id > %1").arg(*page.afterId);
    if (page.beforeId)
        where << QStringLiteral("id < %1").arg(*page.beforeId);
    QString sql = QStringLiteral("SELECT %1 FROM entries").arg(QString::fromLatin1(kEntryColumns));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += page.newestFirst ? QStringLiteral(" ORDER BY id DESC") : QStringLiteral(" ORDER BY id");
    // A negative limit adds no LIMIT, so every matching row is returned.
    if (page.limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(page.limit);
    Statement s(db_, sql);
    if (!s.ok()) {
        fail(QStringLiteral("be read"));
        return out;
    }
    if (!filter.port.isEmpty())
        s.bind(1, filter.port);
    if (!filter.source.isEmpty())
        s.bind(2, filter.source);
    while (s.step() == SQLITE_ROW) {
        JournalEntry e;
        e.id = s.integer(0);
        e.action = s.integer(1);
        e.timeMs = s.integer(2);
        // Port, drive name, model and both firmware columns, in the order of kEntryColumns 3 to 7.
        e.drive = {s.text(3), s.text(4), s.text(5), s.text(6), s.text(7)};
        e.user = s.text(8);
        e.host = s.text(9);
        e.source = s.text(10);
        e.tag = static_cast<int>(s.integer(11));
        e.name = s.text(12);
        // A NULL raw_before leaves rawBefore empty.
        if (!s.isNull(13))
            e.rawBefore = static_cast<std::int32_t>(s.integer(13));
        e.before = s.text(14);
        e.rawSent = static_cast<std::int32_t>(s.integer(15));
        e.sent = s.text(16);
        e.result = resultOfWord(s.text(17)).value_or(JournalResult::Unconfirmed);
        out.push_back(std::move(e));
    }
    // The loop stops at DONE or at an error; only an error sets error_.
    if (s.code() != SQLITE_DONE)
        fail(QStringLiteral("be read"));
    return out;
}

// Splits takes_back on commas back into ids, so "12,15" gives {12, 15} and NULL gives an empty
// list. An unknown id or a failed read gives nullopt.
std::optional<JournalAction> JournalStore::action(qint64 id)
{
    if (!db_)
        return std::nullopt;
    Statement s(db_, QStringLiteral("SELECT id, time_ms, source, takes_back FROM actions WHERE id = ?"));
    s.bind(1, id);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    JournalAction a{s.integer(0), s.integer(1), s.text(2), {}};
    for (const QString& part : s.text(3).split(QLatin1Char(','), Qt::SkipEmptyParts))
        a.takesBack.push_back(part.toLongLong());
    return a;
}

// coalesce makes an empty table give 0, the same value as a failure.
qint64 JournalStore::lastEntryId()
{
    if (!db_)
        return 0;
    Statement s(db_, QStringLiteral("SELECT coalesce(max(id), 0) FROM entries"));
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

// The last id the named follower has stored; nullopt when it never stored one or the read fails.
std::optional<qint64> JournalStore::place(const QString& follower)
{
    if (!db_)
        return std::nullopt;
    Statement s(db_, QStringLiteral("SELECT last_id FROM places WHERE follower = ?"));
    s.bind(1, follower);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return s.integer(0);
}

// The first call for a follower inserts its row and later calls update it. follower is the primary
// key, so each follower has at most one row.
bool JournalStore::setPlace(const QString& follower, qint64 lastId)
{
    if (!db_)
        return false;
    Statement s(db_, QStringLiteral("INSERT INTO places(follower, last_id) VALUES(?, ?) "
                                    "ON CONFLICT(follower) DO UPDATE SET last_id = excluded.last_id"));
    s.bind(1, follower);
    s.bind(2, lastId);
    if (s.ok() && s.step() == SQLITE_DONE)
        return true;
    return fail(QStringLiteral("keep the follower's place"));
}

}  // namespace vantrel::journal
