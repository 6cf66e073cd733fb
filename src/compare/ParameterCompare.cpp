/*
 * Builds one comparison row per tag from two parameter models, formats each side's raw value
 * through that side's own table, and orders the rows for display. setTableRecords loads a record
 * list into a model state as both its presets and its live parameters.
 */
#include "compare/ParameterCompare.h"

#include "model/StringTables.h"
#include "model/ValueText.h"

#include <algorithm>

namespace vantrel::compare {

QString ShownValueText(const ParameterModel& model, int tag, std::int32_t value)
{
    const std::uint32_t attributes = model.record(tag).Attributes;
    // A parameter-number value that names no tag in this model falls back to the plain formatted
    // number.
    if (displayTypeOf(attributes) == DisplayTypeParameterNumber && model.hasTag(value))
        return model.LinkChoiceText(value);
    return FormatParameterValue(value, attributes);
}

std::vector<CompareRow> compareTables(const ParameterModel& a, const ParameterModel& b, CompareRows which)
{
    // The loop runs to the higher upper bound, so a tag only the longer table has still gets a
    // row. An empty table's bound of -1 contributes nothing.
    const int last = std::max<int>(a.state().ParamsUB, b.state().ParamsUB);
    std::vector<CompareRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max(last + 1, 0)));
    for (int tag = 0; tag <= last; ++tag) {
        CompareRow row;
        row.tag = tag;
        // Example: A's ParamsUB is 400 and B's is 420, so tags 401 to 420 are missing on A and
        // always differ.
        row.missingOnA = !a.hasTag(tag) || tag > a.state().ParamsUB;
        row.missingOnB = !b.hasTag(tag) || tag > b.state().ParamsUB;
        if (!row.missingOnA) {
            row.rawA = a.record(tag).Value;
            row.textA = ShownValueText(a, tag, row.rawA);
        }
        if (!row.missingOnB) {
            row.rawB = b.record(tag).Value;
            row.textB = ShownValueText(b, tag, row.rawB);
        }
        // When A lacks the tag, the name comes from B.
        row.name = row.missingOnA ? b.record(tag).Name : a.record(tag).Name;
        // The drive holds the raw value: that is what a write would change. Texts of the same
        // value may still differ where the tables give the tag other attributes (a dependent
        // that took its link destination's display, another firmware's decimal places).
        row.differs = row.missingOnA || row.missingOnB || row.rawA != row.rawB;
        if (which == CompareRows::All || row.differs)
            rows.push_back(std::move(row));
    }
    // Only a differing drive-model row is moved. An equal one keeps its place in tag order.
    const auto model = std::find_if(rows.begin(), rows.end(),
                                    [](const CompareRow& r) { return r.tag == TagDriveModel && r.differs; });
    // rotate moves that one row to the front and keeps the rest in order. For example, tags 3,
    // 411, 500 become 411, 3, 500.
    if (model != rows.end())
        std::rotate(rows.begin(), model, model + 1);
    return rows;
}

bool anyDifference(const std::vector<CompareRow>& rows)
{
    // An empty row list gives false.
    return std::any_of(rows.begin(), rows.end(), [](const CompareRow& r) { return r.differs; });
}

void setTableRecords(ModelState& state, std::vector<ParamRecord> records)
{
    // Presets takes a copy before the vector is moved into Params. In the other order Presets
    // would copy a moved-from vector.
    state.Presets = records;
    state.Params = std::move(records);
    // Both upper bounds are the last index. 412 records give 411, and no records give -1.
    state.PresetsUB = static_cast<std::int16_t>(static_cast<int>(state.Params.size()) - 1);
    state.ParamsUB = state.PresetsUB;
}


}  // namespace vantrel::compare
