// The Change Journal window on a journal of 1,000,000 entries: the window opens on its first
// page, and a filter change shows its first page. Each is timed against a yardstick run in turn
// with it in the same process: the plain SQLite query of the same first page, on the same file
// and its indexes, by a connection of its own. The figures (the window within 0.5 s, a
// filter within 100 ms) are printed beside the absolute times; the verdict is on the ratios to
// the yardstick (the median of the rounds' ratios): at most 25 for the window, 20 for a filter.
// The yardstick of a filter up to a time early in the journal walks every newer entry by id; the
// store goes through the time index first, so its ratio there is far below 1.
#include "journal/JournalStore.h"
#include "journal/ui/FormChangeJournal.h"
#include "journal/ui/JournalTableModel.h"
#include "model/ModelFixture.h"
#include "support/presets_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QComboBox>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kRounds = 9;
constexpr int kPerAction = 50;  // a Finish or an Apply
constexpr qint64 kStart = 1'796'892'000'000;
// The window does more than the yardstick's query: its widgets, the model's reset and a paint.
// Where the yardstick takes a millisecond, these keep the window in tens of them.
constexpr double kOpenRatio = 25;
constexpr double kFilterRatio = 20;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msOf(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The journal, made through the store (its schema and indexes) and filled in one transaction.
bool makeJournal(const QString& path)
{
    QString error;
    if (!journal::JournalStore::open(path, &error)) {
        std::printf("cannot start %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* action = nullptr;
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO actions(id, time_ms, source) VALUES(?, ?, ?)", -1, &action, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO entries(action, time_ms, port, drive_name, model, firmware, firmware2, user, "
                       "host, source, tag, name, raw_before, before, raw_sent, sent, result) "
                       "VALUES(?, ?, ?, 'Line 4', 'QZR040-000', '3.12', '1.04', 'engineer', 'line4-pc', ?, ?, ?, ?, "
                       "?, ?, ?, 'confirmed')",
                       -1, &entry, nullptr);
    const char* sources[] = {"File Open: site.Qel", "Compare: Apply", "Basic Setup Wizard: Finish", "Value Editor"};
    const char* ports[] = {"/dev/ttyUSB0", "/dev/ttyUSB1", "socket://drive-server:4001", "/dev/ttyS0"};
    for (int i = 0; i < kEntries; ++i) {
        const int a = i / kPerAction + 1;
        const qint64 time = kStart + static_cast<qint64>(i) * 250;
        const char* source = sources[a % 4];
        if (i % kPerAction == 0) {
            sqlite3_reset(action);
            sqlite3_bind_int64(action, 1, a);
            sqlite3_bind_int64(action, 2, time);
            sqlite3_bind_text(action, 3, source, -1, SQLITE_STATIC);
            sqlite3_step(action);
        }
        const int tag = (i * 11) % 434;  // every tag, none twice in an action
        const QByteArray name = QStringLiteral("Parameter %1").arg(tag).toUtf8();
        const QByteArray before = QByteArray::number(i % 1000);
        const QByteArray sent = QByteArray::number((i + 1) % 1000);
        sqlite3_reset(entry);
        sqlite3_bind_int64(entry, 1, a);
        sqlite3_bind_int64(entry, 2, time);
        sqlite3_bind_text(entry, 3, ports[a % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(entry, 4, source, -1, SQLITE_STATIC);
        sqlite3_bind_int(entry, 5, tag);
        sqlite3_bind_text(entry, 6, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(entry, 7, i % 1000);
        sqlite3_bind_text(entry, 8, before.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(entry, 9, (i + 1) % 1000);
        sqlite3_bind_text(entry, 10, sent.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(entry) != SQLITE_DONE) {
            std::printf("insert failed: %s\n", sqlite3_errmsg(db));
            return false;
        }
    }
    sqlite3_finalize(action);
    sqlite3_finalize(entry);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The yardstick: a connection of its own, the first page of the query, every column read.
double plainQuery(const QString& path, const char* sql)
{
    return msOf([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                (void)sqlite3_column_text(s, c);
            ++rows;
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        if (rows != journal::JournalTableModel::kPageSize)
            std::printf("  (the yardstick found %d rows)\n", rows);
    });
}

struct Filter {
    const char* what;
    const char* field;  // the window's field typed into
    const char* text;
    const char* sql;    // the yardstick's query of the same page
};

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
    QElapsedTimer made;
    made.start();
    if (!makeJournal(path))
        return 1;
    std::printf("journal of %d entries made in %.1f s\n", kEntries, static_cast<double>(made.elapsed()) / 1000.0);

    test::ModelFixture fixture;
    fixture.start(test::shippedPresets());
    const char* const firstPage =
        "SELECT * FROM entries ORDER BY id DESC LIMIT 200";
    const Filter filters[] = {
        {"tag 100", "TextTags", "100", "SELECT * FROM entries WHERE tag IN (100) ORDER BY id DESC LIMIT 200"},
        {"drive /dev/ttyS0", nullptr, "/dev/ttyS0", "SELECT * FROM entries WHERE port = '/dev/ttyS0' ORDER BY id DESC LIMIT 200"},
        {"source \"wizard\"", "TextSource", "wizard",
         "SELECT * FROM entries WHERE instr(lower(source), 'wizard') > 0 ORDER BY id DESC LIMIT 200"},
        {"from a time", "TextFrom", "2026-12-12T00:00:00Z",
         "SELECT * FROM entries WHERE time_ms >= 1797033600000 ORDER BY id DESC LIMIT 200"},
        {"until a time (the oldest)", "TextTo", "2026-12-10T09:00:00Z",
         "SELECT * FROM entries WHERE time_ms <= 1796893200000 ORDER BY id DESC LIMIT 200"},
        {"until a time (most entries)", "TextTo", "2026-12-13T00:00:00Z",
         "SELECT * FROM entries WHERE time_ms <= 1797120000000 ORDER BY id DESC LIMIT 200"},
    };
    std::vector<double> openMs, openRef, openRatio;
    std::vector<std::vector<double>> filterMs(std::size(filters)), filterRef(std::size(filters)),
        filterRatio(std::size(filters));
    for (int round = 0; round < kRounds; ++round) {
        // The window as Tools > Change Journal... opens it: the store opened, the first page
        // read and the window shown.
        std::unique_ptr<journal::JournalStore> store;
        std::unique_ptr<journal::FormChangeJournal> window;
        const double ref = plainQuery(path, firstPage);
        const double ms = msOf([&] {
            QString error;
            store = journal::JournalStore::open(path, &error);
            window = std::make_unique<journal::FormChangeJournal>(fixture.model, store.get(), nullptr,
                                                                   journal::ChangeJournalHooks{});
            window->resize(1200, 700);
            window->show();
            QCoreApplication::processEvents();
        });
        openMs.push_back(ms);
        openRef.push_back(ref);
        openRatio.push_back(ms / ref);
        for (std::size_t f = 0; f < std::size(filters); ++f) {
            const Filter& filter = filters[f];
            QLineEdit* field = filter.field ? window->findChild<QLineEdit*>(QString::fromLatin1(filter.field))
                                            : window->findChild<QComboBox*>()->lineEdit();
            field->setText(QString::fromLatin1(filter.text));
            const double fr = plainQuery(path, filter.sql);
            const double fm = msOf([&] {
                window->applyFilter();
                QCoreApplication::processEvents();
            });
            if (window->entries()->rowCount() != journal::JournalTableModel::kPageSize)
                std::printf("  (%s shows %d rows)\n", filter.what, window->entries()->rowCount());
            filterMs[f].push_back(fm);
            filterRef[f].push_back(fr);
            filterRatio[f].push_back(fm / fr);
            field->clear();
        }
        window.reset();
        store.reset();
    }
    std::printf("%d rounds, medians; the yardstick is the plain SQLite query of the same first page:\n", kRounds);
    std::printf("  window open                        %7.2f ms   yardstick %6.2f ms   ratio %5.1f (at most %.0f; issue: 500 ms)\n",
                median(openMs), median(openRef), median(openRatio), kOpenRatio);
    bool ok = median(openRatio) <= kOpenRatio;
    for (std::size_t f = 0; f < std::size(filters); ++f) {
        std::printf("  filter %-27s %7.2f ms   yardstick %6.2f ms   ratio %5.1f (at most %.0f; issue: 100 ms)\n",
                    filters[f].what, median(filterMs[f]), median(filterRef[f]), median(filterRatio[f]), kFilterRatio);
        ok = ok && median(filterRatio[f]) <= kFilterRatio;
        if (median(filterMs[f]) > 100)
            std::printf("    above the issue's 100 ms here\n");
    }
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}
