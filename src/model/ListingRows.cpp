/*
 * Builds what the printed listing shows for the program's own table: one row of texts per tag, and
 * a single line naming where that table comes from, the connected drive when online and the
 * parameter file otherwise.
 */
#include "model/ListingRows.h"

#include "model/StringTables.h"
#include "model/ValueText.h"

#include <QDir>

namespace vantrel {

ListingRowList tableListingRows(const ParameterModel& model)
{
    ListingRowList rows;
    // ParamsUB is -1 for an empty table, so the loop then runs zero times and the list comes back
    // empty.
    const int last = model.state().ParamsUB;
    for (int tag = 0; tag <= last; ++tag) {
        const ParamRecord& r = model.record(tag);
        rows.push_back({QString::number(tag), r.Name, FormatParameterValue(r.Preset, r.Attributes),
                        FormatParameterValue(r.Value, r.Attributes)});
    }
    return rows;
}

QString tableSourceText(const ParameterModel& model, const QString& drivePort)
{
    if (model.seam().online && model.seam().online->isOnline()) {
        const std::int32_t code = model.record(TagDriveModel).Value;
        const QString name = ModelName(code);
        // A model counts as known only when its name differs from the one code 0 yields, so code
        // 0, and any code named like it, gets the numeric note.
        const bool known = name != ModelName(0);
        QString text = known ? QStringLiteral("drive ") + name : QStringLiteral("drive");
        if (!drivePort.isEmpty())
            text += QStringLiteral(" on ") + QDir::toNativeSeparators(drivePort);
        if (!known)
            text += QStringLiteral(", model code %1 (not a known model)").arg(code);
        return text;
    }
    const QString& file = model.state().FileName;
    // A table that no file holds yet keeps the name "unnamed" without a folder.
    if (file.isEmpty() || file == QLatin1String("unnamed"))
        return QStringLiteral("unnamed, not saved to a file");
    return QDir::toNativeSeparators(file);
}

}  // namespace vantrel
