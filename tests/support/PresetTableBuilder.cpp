/*
 * Collects rows in a map keyed by tag, and build() turns them into a table indexed by tag. Each
 * tag up to the highest named or upTo() tag that has no row gets a default-constructed record.
 */
#include "support/PresetTableBuilder.h"

#include <algorithm>

namespace vantrel::test {

PresetTableBuilder& PresetTableBuilder::row(int tag, const QString& name, std::uint32_t attributes,
                                            std::int32_t min, std::int32_t max, std::int32_t preset)
{
    ParamRecord r;
    r.Name = name;
    r.Attributes = attributes;
    r.Min = min;
    r.Max = max;
    r.Preset = preset;
    r.Value = preset;
    // A repeated tag replaces the earlier row.
    rows_[tag] = r;
    lastTag_ = std::max(lastTag_, tag);
    return *this;
}

PresetTableBuilder& PresetTableBuilder::number(int tag, const QString& name)
{
    return row(tag, name, Attr().type(DisplayTypeNumber), -32768, 32767, 0);
}

PresetTableBuilder& PresetTableBuilder::upTo(int lastTag)
{
    lastTag_ = std::max(lastTag_, lastTag);
    return *this;
}

std::vector<ParamRecord> PresetTableBuilder::build() const
{
    // With no rows and no upTo(), lastTag_ stays -1, so the table comes out empty.
    std::vector<ParamRecord> table(static_cast<std::size_t>(lastTag_ + 1));
    for (const auto& [tag, r] : rows_)
        table[static_cast<std::size_t>(tag)] = r;
    return table;
}

}  // namespace vantrel::test
