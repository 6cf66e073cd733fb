/*
 * Moves a shared setup wizard between its pages. ShowStep runs the shown page's leave hook, then
 * the new page's enter hook, then recomputes Back, Next and Finish. load resets to page 0 and sets
 * the last page's text from the online state.
 */
#include "wizards/WizardFrame.h"

#include "model/ParameterModel.h"

namespace vantrel::wizards {

WizardFrame::WizardFrame(std::array<QString, kPageCount> helpTopics) : helpTopics_(std::move(helpTopics)) {}

void WizardFrame::load(bool online)
{
    atLastStep_ = false;
    lastStep_ = kPageCount - 1;
    saveBoxEnabled_ = online;
    finishText_ = online ? QStringLiteral("Drive must be in the Stop mode in order for Vantrel to successfully setup "
                                         "the Zolte Qel.\r\n\r\nPress Finish to complete the setup.")
                         : QStringLiteral("Press Finish to complete the setup.");
    // The leave hook of whichever page was shown still runs, so reloading from a later page
    // releases that page's state.
    ShowStep(0);
}

void WizardFrame::setEnterHook(int page, PageHook hook)
{
    if (page >= 0 && page < kPageCount)
        enter_[static_cast<std::size_t>(page)] = std::move(hook);
}

void WizardFrame::setLeaveHook(int page, PageHook hook)
{
    if (page >= 0 && page < kPageCount)
        leave_[static_cast<std::size_t>(page)] = std::move(hook);
}

void WizardFrame::ShowStep(int page)
{
    // Out-of-range pages are ignored without running hooks.
    if (page < 0 || page > lastStep_)
        return;
    atLastStep_ = page == lastStep_;
    // Showing the current page again runs its leave and then its enter hook.
    if (const PageHook& leave = leave_[static_cast<std::size_t>(currentStep_)])
        leave();
    if (const PageHook& enter = enter_[static_cast<std::size_t>(page)])
        enter();
    UpdateNavButtons(page);
}

void WizardFrame::UpdateNavButtons(int page)
{
    // Updated only after the hooks, so the leave hook above indexes the old page.
    currentStep_ = page;
    buttons_.back = page != 0;
    buttons_.next = page != lastStep_;
    buttons_.finish = atLastStep_;
}

QString WizardFrame::helpTopic() const { return helpTopics_[static_cast<std::size_t>(currentStep_)]; }

bool WizardFrame::finishAllowed(ParameterModel& model)
{
    if (model.IsDriveStopped())
        return true;
    // With no prompt set, Finish is refused without a message.
    if (MessagePrompt* prompt = model.seam().messages)
        prompt->message(kTutorelTitle, QStringLiteral("Zolte Qel must be in the Stop mode for the Tutorel to continue!"),
                        MessageIcon::Critical, MessageButtons::Ok);
    return false;
}

}  // namespace vantrel::wizards
