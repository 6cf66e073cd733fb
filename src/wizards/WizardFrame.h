// The frame both setup wizards share: eleven pages of which one is shown, the Back, Next and
// Finish states, a help topic per page, the stop check before Finish and the last page's text.
// The pages' paths and checks belong to each wizard; the frame only moves between pages.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::wizards {

inline constexpr int kPageCount = 11;

struct NavButtons {
    bool back = false;
    bool next = false;
    bool finish = false;

    friend bool operator==(const NavButtons&, const NavButtons&) = default;
};

class WizardFrame {
public:
    using PageHook = std::function<void()>;

    explicit WizardFrame(std::array<QString, kPageCount> helpTopics);

    // The frame's share of the load: back to page 0 with Finish off, and the last page's text
    // and save box from the online state now.
    void load(bool online);

    // Runs around every page change (ShowStep), the page left first: leave, then enter.
    void setEnterHook(int page, PageHook hook);
    void setLeaveHook(int page, PageHook hook);

    void ShowStep(int page);

    int CurrentStep() const { return currentStep_; }
    int LastStep() const { return lastStep_; }
    bool AtLastStep() const { return atLastStep_; }
    NavButtons buttons() const { return buttons_; }
    QString helpTopic() const;

    // The last page: LabelFinish(2) and whether the save box may be used.
    QString finishText() const { return finishText_; }
    bool saveBoxEnabled() const { return saveBoxEnabled_; }

    // Finish may write only while the drive is stopped; otherwise the stop-mode message is
    // shown and the wizard stays on its last page.
    static bool finishAllowed(ParameterModel& model);

private:
    void UpdateNavButtons(int page);

    std::array<QString, kPageCount> helpTopics_;
    std::array<PageHook, kPageCount> enter_;
    std::array<PageHook, kPageCount> leave_;
    int currentStep_ = 0;
    int lastStep_ = kPageCount - 1;
    bool atLastStep_ = false;
    NavButtons buttons_;
    QString finishText_;
    bool saveBoxEnabled_ = false;
};

}  // namespace vantrel::wizards
