// A settings section "Custom" held in memory, shared with the test that made it, which can also
// make it refuse writes.
#pragma once

#include "blocks/CustomSlots.h"

#include <map>
#include <memory>

namespace vantrel::test {

struct CustomSection {
    std::map<int, QString> keys;
    bool writable = true;
    int writes = 0;
};

class MemoryCustomSlotStore : public blocks::CustomSlotStore {
public:
    explicit MemoryCustomSlotStore(std::shared_ptr<CustomSection> section) : section_(std::move(section)) {}
    std::optional<QString> read(int slot) const override
    {
        const auto it = section_->keys.find(slot);
        return it == section_->keys.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool writeAll(const blocks::CustomSlotTags& tags) override
    {
        if (!section_->writable)
            return false;
        for (int k = 0; k < blocks::kCustomSlotCount; ++k)
            section_->keys[k] = QString::number(tags[static_cast<std::size_t>(k)]);
        ++section_->writes;
        return true;
    }

private:
    std::shared_ptr<CustomSection> section_;
};

}  // namespace vantrel::test
