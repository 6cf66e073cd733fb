// The basic wizard over the shipped presets with a scripted seam, and a walk through its pages
// with entries every check accepts.
#pragma once

#include "model/DriveModelList.h"
#include "model/ModelFixture.h"
#include "support/presets_fixture.h"
#include "wizards/BasicWizard.h"

#include <gtest/gtest.h>

namespace vantrel::test {

inline constexpr std::int32_t kRegenerativeModel = 3;      // QZR060-000, 107 A
inline constexpr std::int32_t kNonRegenerativeModel = 19;  // QZN060-000, 107 A

struct BasicWizardFixture : ModelFixture {
    wizards::BasicWizard wizard{model};

    explicit BasicWizardFixture(std::int32_t modelCode = kRegenerativeModel)
    {
        start(shippedPresets());
        ApplyDriveModel(model, modelCode);
    }
    void load(bool online = false)
    {
        fakes.online.online = online;
        wizard.load();
    }
    const wizards::BasicWizardState& s() const { return wizard.state(); }
    int page() const { return wizard.frame().CurrentStep(); }

    // Nameplate data every check accepts: 25 A, 240 V, 1750 RPM, field 6 A (and 3 A at top speed).
    void typeMotorData()
    {
        wizard.setMotorData(0, QStringLiteral("25"));
        wizard.setMotorData(1, QStringLiteral("240"));
        wizard.setMotorData(2, QStringLiteral("1750"));
        wizard.setMotorData(3, QStringLiteral("6"));
        wizard.setMotorData(4, QStringLiteral("3"));
    }
    // Next until the page is reached; every page on the way must pass.
    void walkTo(int target)
    {
        for (int guard = 0; page() != target && guard < 12; ++guard) {
            if (page() == 3 && s().motorData[0].isEmpty())
                typeMotorData();
            ASSERT_TRUE(wizard.next().passed) << "page " << page();
        }
        ASSERT_EQ(page(), target);
    }
    std::vector<RecordedMessage> takeMessages()
    {
        auto shown = fakes.messages.shown();
        fakes.messages.clear();
        return shown;
    }
};

}  // namespace vantrel::test
