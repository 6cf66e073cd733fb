#include "PresetsFile.h"

#include "jet/DatabaseBuilder.h"

namespace vantrel {

namespace {

constexpr int kNameSize = 40;
constexpr int kNotesSize = 255;

std::vector<jet::ColumnDef> settingsColumns()
{
    using jet::ColumnType;
    return {{"Tag", ColumnType::Integer, 0},   {"Min", ColumnType::Long, 0},
            {"Max", ColumnType::Long, 0},      {"Attributes", ColumnType::Long, 0},
            {"Preset", ColumnType::Long, 0},   {"Value", ColumnType::Long, 0},
            {"Name", ColumnType::Text, kNameSize}};
}

std::vector<jet::ColumnDef> propertiesColumns() { return {{"Notes", jet::ColumnType::Text, kNotesSize}}; }

std::vector<jet::ColumnDef> virtualSettingsColumns()
{
    using jet::ColumnType;
    return {{"Destination", ColumnType::Integer, 0},
            {"BiasOpen", ColumnType::Long, 0},
            {"GainClosed", ColumnType::Long, 0},
            {"Status", ColumnType::Long, 0}};
}

}  // namespace

jet::Result<std::vector<std::uint8_t>> buildPresetsDatabase(const std::vector<ParamRecord>& records,
                                                           double createdOleDate)
{
    jet::DatabaseBuilder builder;
    if (auto r = builder.addTable("Settings", settingsColumns()); !r)
        return r.error();
    if (auto r = builder.addTable("Properties", propertiesColumns()); !r)
        return r.error();
    if (auto r = builder.addTable("VirtualSettings", virtualSettingsColumns()); !r)
        return r.error();

    std::int32_t tag = 0;
    for (const ParamRecord& p : records) {
        // Value is the preset: resetting to the presets copies Value into the live table.
        auto r = builder.appendRow("Settings", {tag, p.Min, p.Max, static_cast<std::int32_t>(p.Attributes), p.Preset,
                                                p.Preset, p.Name.toStdString()});
        if (!r)
            return r.error();
        ++tag;
    }
    if (auto r = builder.appendRow("Properties", {std::string(" ")}); !r)
        return r.error();
    for (int channel = 0; channel < VirtualSettingCount; ++channel) {
        auto r = builder.appendRow("VirtualSettings", {std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, std::int32_t{0}});
        if (!r)
            return r.error();
    }
    return builder.build(createdOleDate);
}

}  // namespace vantrel
