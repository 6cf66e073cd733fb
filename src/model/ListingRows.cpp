#include "model/ListingRows.h"

#include "model/StringTables.h"
#include "model/ValueText.h"

#include <QDir>

namespace vantrel {

ListingRowList tableListingRows(const ParameterModel& model)
{
    ListingRowList rows;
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
        QString text = QStringLiteral("drive ") + ModelName(model.record(TagDriveModel).Value);
        if (!drivePort.isEmpty())
            text += QStringLiteral(" on ") + QDir::toNativeSeparators(drivePort);
        return text;
    }
    const QString& file = model.state().FileName;
    // A table that no file holds yet keeps the name "unnamed" without a folder.
    if (file.isEmpty() || file == QLatin1String("unnamed"))
        return QStringLiteral("unnamed, not saved to a file");
    return QDir::toNativeSeparators(file);
}

}  // namespace vantrel
