#include "PresetsFile.h"

#include "model/ParameterFileFormat.h"

namespace vantrel {

jet::Result<std::vector<std::uint8_t>> buildPresetsDatabase(const std::vector<ParamRecord>& records,
                                                           double createdOleDate)
{
    ParameterFileContent content;
    content.Settings = records;
    // Value is the preset: resetting to the presets copies Value into the live table.
    for (ParamRecord& r : content.Settings)
        r.Value = r.Preset;
    content.Notes = QStringLiteral(" ");
    content.Channels = VirtualSettingArray{};
    return buildParameterFileImage(content, createdOleDate);
}

}  // namespace vantrel
