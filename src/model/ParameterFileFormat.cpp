/*
 * Reads and writes parameter files as databases through the jet layer, in three tables: settings,
 * properties and virtual channels. readParameterFile opens the file, then reads Settings and then
 * Properties, stopping at the first failure with a message meant for the user. The channel table
 * is read last, and a fault there only leaves Channels without a value. Every read goes through
 * findColumns, which finds columns by name and checks their kind, so the column order in a file
 * and any extra columns do not matter. Writing builds the whole image in memory from the same
 * column lists and hands it to an atomic file write.
 */
#include "model/ParameterFileFormat.h"

#include "jet/AtomicWrite.h"
#include "jet/Database.h"
#include "jet/DatabaseBuilder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace vantrel {
namespace {

using jet::ColumnDef;
using jet::ColumnType;

// Paths reach the database layer in the local file-system encoding, and reasonOf builds its prefix
// in the same form when it strips the path from the layer's messages.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString inQuotes(std::string_view name) { return QLatin1Char('\'') + QString::fromUtf8(name) + QLatin1Char('\''); }

// What a table of a parameter file may take: 32,768 rows of seven columns and their names of
// at most 40 characters, each up to three bytes in UTF-8. A damaged or crafted file is refused
// before it costs more time or memory than the largest real one.
constexpr jet::ReadLimits kTableLimits{
    .maxRows = MaxSettingsRows,
    .maxCells = std::size_t{MaxSettingsRows} * 7,
    .maxTextBytes = std::size_t{MaxSettingsRows} * NameColumnSize * 3,
};

QString tableNotFound(const char* table) { return QStringLiteral("table %1 not found").arg(inQuotes(table)); }

// A wanted number column accepts any of these three integer kinds, whatever kind the format's own
// column list names for it.
bool isNumberColumn(ColumnType type)
{
    return type == ColumnType::Byte || type == ColumnType::Integer || type == ColumnType::Long;
}

// Where each wanted column sits in a table read from a file, or why the table cannot be used.
struct ColumnLookup {
    std::vector<std::size_t> index;  // in the order of the wanted columns
    QString error;
};

// Stops at the first wanted column that is missing or of the wrong kind, and then only error may
// be used, because index is incomplete. On success index has one entry per wanted column. A wanted
// text column must be Text, and every other wanted kind accepts any number kind.
ColumnLookup findColumns(const jet::Table& table, const char* tableName, const std::vector<ColumnDef>& wanted)
{
    ColumnLookup found;
    for (const ColumnDef& column : wanted) {
        const auto at = table.columnIndex(column.name);
        if (!at) {
            found.error = QStringLiteral("column %1 not found in table %2").arg(inQuotes(column.name), inQuotes(tableName));
            return found;
        }
        const ColumnType type = table.columns[*at].type;
        if (column.type == ColumnType::Text && type != ColumnType::Text) {
            found.error = QStringLiteral("column %1 of table %2 is not a text column")
                              .arg(inQuotes(column.name), inQuotes(tableName));
            return found;
        }
        if (column.type != ColumnType::Text && !isNumberColumn(type)) {
            found.error = QStringLiteral("column %1 of table %2 is not a number column")
                              .arg(inQuotes(column.name), inQuotes(tableName));
            return found;
        }
        found.index.push_back(*at);
    }
    return found;
}

// The row is the 0-based position in the table as read, not the value of its Tag column.
QString nullValue(const std::string& column, std::size_t row, const char* table)
{
    return QStringLiteral("null value in column %1, row %2 of table %3")
        .arg(inQuotes(column))
        .arg(row)
        .arg(inQuotes(table));
}

// What the user is told when the database layer refuses a file.
QString openFailure(const QString& path, const jet::Error& error)
{
    // The file system is checked before the layer's error code, so a missing or unreadable file
    // gets that plain reason whatever the layer reported.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isFile() && !info.isReadable())
        return QStringLiteral("permission denied");
    switch (error.code) {
    case jet::ErrorCode::NotJet3:
        return QStringLiteral("not a Jet 3 database");
    case jet::ErrorCode::Password:
        return QStringLiteral("the database is password-protected");
    case jet::ErrorCode::Corrupt:
        return QStringLiteral("the file is damaged (%1)").arg(reasonOf(error, path));
    default:
        return reasonOf(error, path);
    }
}

// What the user is told when a table of an opened file cannot be read.
QString tableFailure(const QString& path, const jet::Error& error)
{
    // Any error other than over budget or out of memory is put down to a damaged file.
    switch (error.code) {
    case jet::ErrorCode::OverBudget:
        return QStringLiteral("the file holds more than a parameter file can (%1)").arg(reasonOf(error, path));
    case jet::ErrorCode::OutOfMemory:
        return reasonOf(error, path);
    default:
        return QStringLiteral("the file is damaged (%1)").arg(reasonOf(error, path));
    }
}

// The columns other than "Tag" of the Settings table, in the order of ParamRecord's fields.
std::vector<ColumnDef> settingsReadColumns()
{
    // Tag is dropped because a record's tag is its row position: readSettings fills Settings[k]
    // from row k, and buildParameterFileImage writes the index as Tag.
    const auto& all = settingsColumns();
    return {all.begin() + 1, all.end()};
}

std::optional<QString> readSettings(const jet::Database& db, const QString& path, ParameterFileContent& content)
{
    auto table = db.readTable(SettingsTableName, kTableLimits);
    if (!table) {
        if (table.error().code == jet::ErrorCode::NoSuchTable)
            return tableNotFound(SettingsTableName);
        // A table over kTableLimits' row count gets the same message as the size check on the
        // returned rows below, whichever step catches it.
        if (table.error().code == jet::ErrorCode::TooManyRows)
            return QStringLiteral("table %1 has more than %2 rows").arg(inQuotes(SettingsTableName)).arg(MaxSettingsRows);
        return tableFailure(path, table.error());
    }
    const std::vector<ColumnDef> wanted = settingsReadColumns();
    const ColumnLookup columns = findColumns(*table, SettingsTableName, wanted);
    if (!columns.error.isEmpty())
        return columns.error;
    // A file needs at least one setting row, and an empty table is refused rather than loaded as
    // an empty model.
    if (table->rows.empty())
        return QStringLiteral("table %1 has no rows").arg(inQuotes(SettingsTableName));
    if (table->rows.size() > static_cast<std::size_t>(MaxSettingsRows))
        return QStringLiteral("table %1 has more than %2 rows").arg(inQuotes(SettingsTableName)).arg(MaxSettingsRows);

    content.Settings.resize(table->rows.size());
    for (std::size_t k = 0; k < table->rows.size(); ++k) {
        const auto& row = table->rows[k];
        for (std::size_t c = 0; c < wanted.size(); ++c) {
            // Every wanted cell of the row is checked for null before any of them is converted.
            if (row[columns.index[c]].isNull())
                return nullValue(wanted[c].name, k, SettingsTableName);
        }
        auto number = [&](std::size_t c) { return row[columns.index[c]].number(); };
        ParamRecord& r = content.Settings[k];
        // Indices 0 to 5 follow settingsReadColumns: Min, Max, Attributes, Preset, Value, Name.
        r.Min = number(0);
        r.Max = number(1);
        // Only the low 32 bits are kept as the attribute bits, so a negative stored number becomes
        // the same bit pattern.
        r.Attributes = static_cast<std::uint32_t>(number(2));
        r.Preset = number(3);
        r.Value = number(4);
        r.Name = QString::fromStdString(row[columns.index[5]].text());
        // A file whose Name column is wider than the format's could hold names that no save
        // can write back: refused here, before anything is loaded, rather than at every save.
        if (r.Name.size() > NameColumnSize)
            return QStringLiteral("text of %1 characters in column %2, row %3 of table %4; a parameter name holds at most %5")
                .arg(r.Name.size())
                .arg(inQuotes(wanted[5].name))
                .arg(k)
                .arg(inQuotes(SettingsTableName))
                .arg(NameColumnSize);
    }
    return std::nullopt;
}

std::optional<QString> readProperties(const jet::Database& db, const QString& path, ParameterFileContent& content)
{
    auto table = db.readTable(PropertiesTableName, kTableLimits);
    if (!table) {
        if (table.error().code == jet::ErrorCode::NoSuchTable)
            return tableNotFound(PropertiesTableName);
        return tableFailure(path, table.error());
    }
    const ColumnLookup columns = findColumns(*table, PropertiesTableName, propertiesColumns());
    if (!columns.error.isEmpty())
        return columns.error;
    if (table->rows.empty())
        return QStringLiteral("table %1 has no rows").arg(inQuotes(PropertiesTableName));
    // Only the first row's Notes is read and any further rows are ignored. A null cell leaves
    // content.Notes without a value, which a later write turns back into a null cell.
    const jet::Value& notes = table->rows.front()[columns.index[0]];
    if (!notes.isNull())
        content.Notes = QString::fromStdString(notes.text());
    return std::nullopt;
}

// Any fault of this table only costs the channels, so it yields nothing rather than an error.
std::optional<VirtualSettingArray> readChannels(const jet::Database& db)
{
    auto table = db.readTable(VirtualSettingsTableName, kTableLimits);
    if (!table)
        return std::nullopt;
    const ColumnLookup columns = findColumns(*table, VirtualSettingsTableName, virtualSettingsColumns());
    // Only the first VirtualSettingCount rows are read and extra rows are ignored. A shorter table
    // is dropped whole.
    if (!columns.error.isEmpty() || table->rows.size() < static_cast<std::size_t>(VirtualSettingCount))
        return std::nullopt;
    VirtualSettingArray channels{};
    for (int i = 0; i < VirtualSettingCount; ++i) {
        const auto& row = table->rows[static_cast<std::size_t>(i)];
        std::array<std::int32_t, 4> cells{};
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const jet::Value& cell = row[columns.index[c]];
            if (cell.isNull())
                return std::nullopt;
            cells[c] = cell.number();
        }
        // Destination is held as int16, so a stored value such as 40000 rejects the whole table
        // instead of being truncated.
        if (cells[0] < std::numeric_limits<std::int16_t>::min() || cells[0] > std::numeric_limits<std::int16_t>::max())
            return std::nullopt;
        channels[static_cast<std::size_t>(i)] = VirtualSetting{static_cast<std::int16_t>(cells[0]), cells[1], cells[2], cells[3]};
    }
    return channels;
}

double nowAsOleDate()
{
    // Days since 1899-12-30 in local time, as the engine stamps its tables.
    const QDateTime now = QDateTime::currentDateTime();
    // The whole days come from the date and the fraction from the time of day: at 18:00 it adds
    // 64,800,000 / 86,400,000 = 0.75.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(now.date())) +
           static_cast<double>(now.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

}  // namespace

const std::vector<ColumnDef>& settingsColumns()
{
    // Tag must stay first and the rest must follow ParamRecord's field order, because
    // settingsReadColumns drops entry 0 and readSettings and buildParameterFileImage both use this
    // order.
    static const std::vector<ColumnDef> columns{
        {"Tag", ColumnType::Integer, 0},  {"Min", ColumnType::Long, 0},   {"Max", ColumnType::Long, 0},
        {"Attributes", ColumnType::Long, 0}, {"Preset", ColumnType::Long, 0}, {"Value", ColumnType::Long, 0},
        {"Name", ColumnType::Text, NameColumnSize},
    };
    return columns;
}

const std::vector<ColumnDef>& propertiesColumns()
{
    static const std::vector<ColumnDef> columns{{"Notes", ColumnType::Text, NotesColumnSize}};
    return columns;
}

const std::vector<ColumnDef>& virtualSettingsColumns()
{
    // This order is also the cell order readChannels reads into VirtualSetting's fields.
    static const std::vector<ColumnDef> columns{
        {"Destination", ColumnType::Integer, 0},
        {"BiasOpen", ColumnType::Long, 0},
        {"GainClosed", ColumnType::Long, 0},
        {"Status", ColumnType::Long, 0},
    };
    return columns;
}

QString reasonOf(const jet::Error& error, const QString& path)
{
    // The layer's messages start with the file they concern; the caller names it already.
    const std::string prefix = nativePath(path) + ": ";
    const std::string& message = error.message;
    if (!path.isEmpty() && message.compare(0, prefix.size(), prefix) == 0)
        return QString::fromStdString(message.substr(prefix.size()));
    return QString::fromStdString(message);
}

ParameterFileRead readParameterFile(const QString& path)
{
    // Content is assigned only after both required tables read without error, and on any failure
    // Error holds the reason.
    ParameterFileRead result;
    auto db = jet::Database::openFile(std::filesystem::path(nativePath(path)));
    if (!db) {
        result.Error = openFailure(path, db.error());
        return result;
    }
    ParameterFileContent content;
    if (auto error = readSettings(*db, path, content)) {
        result.Error = *error;
        return result;
    }
    if (auto error = readProperties(*db, path, content)) {
        result.Error = *error;
        return result;
    }
    // A missing or faulty channel table never fails the read.
    content.Channels = readChannels(*db);
    result.Content = std::move(content);
    return result;
}

jet::Result<std::vector<std::uint8_t>> buildParameterFileImage(const ParameterFileContent& content,
                                                               double createdOleDate)
{
    jet::DatabaseBuilder builder;
    // All three tables are added before any row is appended, and any layer error is returned as
    // is, so no partial image is produced.
    for (auto [name, columns] : {std::pair{SettingsTableName, &settingsColumns()},
                                 std::pair{PropertiesTableName, &propertiesColumns()},
                                 std::pair{VirtualSettingsTableName, &virtualSettingsColumns()}}) {
        if (auto added = builder.addTable(name, *columns); !added)
            return added.error();
    }
    // Each setting's Tag is its index in Settings, so records read back into the same positions.
    for (std::size_t tag = 0; tag < content.Settings.size(); ++tag) {
        const ParamRecord& r = content.Settings[tag];
        auto appended = builder.appendRow(SettingsTableName,
                                          {jet::Value(static_cast<std::int32_t>(tag)), jet::Value(r.Min),
                                           jet::Value(r.Max), jet::Value(static_cast<std::int32_t>(r.Attributes)),
                                           jet::Value(r.Preset), jet::Value(r.Value),
                                           jet::Value(r.Name.toStdString())});
        if (!appended)
            return appended.error();
    }
    // Notes without a value is written as a null cell, and readProperties reads that back as no
    // notes.
    const jet::Value notes = content.Notes ? jet::Value(content.Notes->toStdString()) : jet::Value::null();
    if (auto appended = builder.appendRow(PropertiesTableName, {notes}); !appended)
        return appended.error();
    // Without channels, a default-filled array is written, so the table still gets its rows.
    const VirtualSettingArray channels = content.Channels.value_or(VirtualSettingArray{});
    for (const VirtualSetting& v : channels) {
        auto appended = builder.appendRow(VirtualSettingsTableName,
                                          {jet::Value(static_cast<std::int32_t>(v.Destination)),
                                           jet::Value(v.BiasOpen), jet::Value(v.GainClosed), jet::Value(v.Status)});
        if (!appended)
            return appended.error();
    }
    return builder.build(createdOleDate);
}

std::optional<QString> writeParameterFile(const QString& path, const ParameterFileContent& content)
{
    // The image is finished in memory and stamped with the current local time before the file is
    // touched. writeFileAtomically then replaces the file as a whole, and the failure of either
    // step comes back as text.
    auto image = buildParameterFileImage(content, nowAsOleDate());
    if (!image)
        return reasonOf(image.error());
    auto written = jet::writeFileAtomically(std::filesystem::path(nativePath(path)), *image);
    if (!written)
        return reasonOf(written.error(), path);
    return std::nullopt;
}

}  // namespace vantrel
