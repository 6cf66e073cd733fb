// The virtual operator's logic over a model with a writer that records every SetParameterValue
// call in order and then makes it.
#pragma once

#include "emulation/VirtualOperatorLogic.h"
#include "emulation/VirtualOperatorSetupLogic.h"
#include "model/ModelFixture.h"

#include <ostream>
#include <vector>

namespace vantrel::test {

// One writer call as recorded; the defaulted equality and the stream operator let gtest compare a
// recorded vector with an expected list and print both sides when they differ.
struct WriteCall {
    int tag;
    std::int32_t value;
    bool markChanged;
    bool applyLinks;

    friend bool operator==(const WriteCall&, const WriteCall&) = default;
    friend std::ostream& operator<<(std::ostream& os, const WriteCall& c)
    {
        return os << "(" << c.tag << ", " << c.value << ", " << c.markChanged << ", " << c.applyLinks << ")";
    }
};

class RecordingWriter : public ParameterWriter {
public:
    explicit RecordingWriter(ParameterModel& model) : model_(model) {}
    // Records each call before passing it to the model, so calls holds the writes in the order the
    // logic issued them, repeats included.
    void SetParameterValue(int tag, std::int32_t value, bool markChanged, bool applyLinks) override
    {
        calls.push_back({tag, value, markChanged, applyLinks});
        model_.SetParameterValue(tag, value, markChanged, applyLinks);
    }
    std::vector<WriteCall> calls;

private:
    // Held by reference, so the model must outlive the writer; in OperatorFixture the model
    // belongs to the ModelFixture base, which is built before these members and destroyed after
    // them.
    ParameterModel& model_;
};

struct OperatorFixture : ModelFixture {
    // Declared before panel on purpose: members are built in declaration order, and panel takes
    // this writer by reference.
    RecordingWriter writer{model};
    VirtualOperatorLogic panel{model, writer};

    // at() throws std::out_of_range for a channel outside VirtualSettings, so a wrong k fails
    // loudly.
    VirtualSetting& channel(int k) { return state.VirtualSettings.at(static_cast<std::size_t>(k)); }
    void assign(int k, int destination, std::int32_t biasOpen = 0, std::int32_t gainClosed = 0,
                std::int32_t status = 0)
    {
        // Replaces the whole channel; the destination is narrowed to the 16-bit field.
        channel(k) = VirtualSetting{static_cast<std::int16_t>(destination), biasOpen, gainClosed, status};
    }
};

}  // namespace vantrel::test
