// The parameter file format, defined once: the three tables of a parameter file (and of
// Presets.fil) with their columns, the reader that turns a file into staged content and the
// writer that turns content into a file. Nothing here touches the live model: the loaders check
// a whole file first and apply it afterwards, and the save builds its image from a copy.
#pragma once

#include "jet/Result.h"
#include "jet/Table.h"
#include "model/ParamRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

inline constexpr const char* SettingsTableName = "Settings";
inline constexpr const char* PropertiesTableName = "Properties";
inline constexpr const char* VirtualSettingsTableName = "VirtualSettings";

inline constexpr int NameColumnSize = 40;
inline constexpr int NotesColumnSize = 255;
// Tags are 16-bit, so a file describes at most tags 0 to 32767.
inline constexpr int MaxSettingsRows = 32768;

// Columns in the order they are written. Readers find them by name and ignore "Tag".
const std::vector<jet::ColumnDef>& settingsColumns();
const std::vector<jet::ColumnDef>& propertiesColumns();
const std::vector<jet::ColumnDef>& virtualSettingsColumns();

using VirtualSettingArray = std::array<VirtualSetting, VirtualSettingCount>;

struct ParameterFileContent {
    std::vector<ParamRecord> Settings;      // row k describes tag k; the flags are not stored
    std::optional<QString> Notes;           // nullopt: the file holds no notes (a null)
    std::optional<VirtualSettingArray> Channels;  // nullopt: the channel table could not be read
};

struct ParameterFileRead {
    std::optional<ParameterFileContent> Content;
    QString Error;  // why the file cannot be used, e.g. "table 'Settings' not found"

    bool ok() const { return Content.has_value(); }
};

// Reads a whole parameter file. The channels are optional: a missing or unreadable
// "VirtualSettings" table only leaves Channels empty. Row numbers in messages count from 0,
// so row k is tag k.
ParameterFileRead readParameterFile(const QString& path);

// The database image of the content: rows of Settings in order, Notes as given (a null when
// nullopt), the channels (all cleared when nullopt). The date is the tables' creation date in
// days since 1899-12-30; the same content and date always give the same bytes.
jet::Result<std::vector<std::uint8_t>> buildParameterFileImage(const ParameterFileContent& content,
                                                               double createdOleDate);

// Writes the content as a parameter file, replacing any file at the path whole or not at all.
// Returns the reason of a failure, or nullopt.
std::optional<QString> writeParameterFile(const QString& path, const ParameterFileContent& content);

// The reason part of a database layer message, without the file name it starts with.
QString reasonOf(const jet::Error& error, const QString& path = {});

}  // namespace vantrel
