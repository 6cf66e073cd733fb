// The I/O wizard over the shipped presets with a scripted seam.
#pragma once

#include "model/ModelFixture.h"
#include "support/presets_fixture.h"
#include "wizards/IOWizard.h"

#include <gtest/gtest.h>

namespace vantrel::test {

struct IOWizardFixture : ModelFixture {
    wizards::IOWizard wizard{model};

    IOWizardFixture() { start(shippedPresets()); }

    void load(IOWizardArgs args = {}, bool online = false)
    {
        state.WizardIOArgs = args;
        fakes.online.online = online;
        wizard.load();
    }
    const wizards::IOWizardState& s() const { return wizard.state(); }
    int page() const { return wizard.frame().CurrentStep(); }
    std::vector<RecordedMessage> takeMessages()
    {
        auto shown = fakes.messages.shown();
        fakes.messages.clear();
        return shown;
    }
    // The tag of the destination or source line chosen, none without a choice.
    static std::optional<int> chosenTag(const LinkChoices& choices)
    {
        if (!choices.selected)
            return std::nullopt;
        return choices.tags.at(static_cast<std::size_t>(*choices.selected));
    }
    static int lineOf(const LinkChoices& choices, int tag)
    {
        for (std::size_t k = 0; k < choices.tags.size(); ++k)
            if (choices.tags[k] == tag)
                return static_cast<int>(k);
        ADD_FAILURE() << "no line for tag " << tag;
        return -1;
    }
};

}  // namespace vantrel::test
