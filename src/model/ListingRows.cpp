#include "model/ListingRows.h"

#include "model/ValueText.h"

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

}  // namespace vantrel
