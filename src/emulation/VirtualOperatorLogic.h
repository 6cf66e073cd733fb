// The virtual operator panel's logic: run, stop and jog commands, six signal channels driven by
// scroll bars and six digital channels driven by toggle buttons, each channel writing its
// destination parameter. Online and offline alike every change goes through SetParameterValue,
// reached through ParameterWriter so that tests can record each call. The channels themselves
// live in the model's VirtualSettings; the scroll ranges and positions only here.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

class ParameterModel;

// SetParameterValue as the panel and its setup dialog use it.
class ParameterWriter {
public:
    virtual ~ParameterWriter() = default;
    virtual void SetParameterValue(int tag, std::int32_t value, bool markChanged, bool applyLinks) = 0;
};

// The writer of the running program: the model's own SetParameterValue.
class ModelParameterWriter : public ParameterWriter {
public:
    explicit ModelParameterWriter(ParameterModel& model) : model_(model) {}
    void SetParameterValue(int tag, std::int32_t value, bool markChanged, bool applyLinks) override;

private:
    ParameterModel& model_;
};

// One signal scroll bar. top is the value at the top (its Min), bottom the value at the
// bottom (its Max); either may be the larger. The position always lies between them.
struct SignalScroll {
    std::int32_t top = 0;
    std::int32_t bottom = 10000;
    std::int32_t largeChange = 1000;
    std::int32_t position = 0;
};

// A channel's caption as the panel shows it: a signal's name label or a digital button's text.
struct ChannelCaption {
    QString text;
    QString tooltip;  // digital channels only
};

class VirtualOperatorLogic {
public:
    static constexpr int kSignals = 6;
    static constexpr int kChannels = 12;
    static constexpr int kRunTag = 239;
    static constexpr int kJogTag = 241;
    static constexpr int kLogicSelectTag = 245;

    VirtualOperatorLogic(ParameterModel& model, ParameterWriter& writer);

    // Called after anything the panel shows has changed (a caption, a value text, a range), also
    // when the setup dialog changed it.
    void setOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // The panel's load: every link parameter to 0 in ascending order, Logic Select to 1, then
    // each signal's position to its destination and every caption. A drive that an earlier panel
    // left running (Window > Close All closes a running panel without stopping it) still runs:
    // Run set in the table opens the panel running, with Close and Jog disabled until Stop.
    void load();

    // Run disables Close and Jog until Stop; a held Jog disables Close until released.
    void run();
    void stop();
    void jogPressed();
    // A release, or the loss of one (the pointer grab lost, the panel deactivated, hidden or
    // closed while Jog is held): both write the release once.
    void jogReleased();
    bool jogHeld() const { return jogHeld_; }
    bool closeEnabled() const { return !running_ && !jogHeld_; }
    bool jogEnabled() const { return !running_; }

    // Signal channels 0 to 5.
    const SignalScroll& scroll(int k) const { return scrolls_[static_cast<std::size_t>(k)]; }
    // The user moved the scroll bar: stores the position and runs the change handler.
    void setSignalPosition(int k, std::int32_t position);
    // The setup dialog's new range; the position is kept within it. No handler runs.
    void setSignalRange(int k, std::int32_t top, std::int32_t bottom, std::int32_t largeChange);
    // The change handler: Status = position, written to an assigned destination, value text.
    void VScrollSignal_Change(int k);
    const QString& signalValueText(int k) const { return valueTexts_[static_cast<std::size_t>(k)]; }

    // Digital channels 6 to 11: on exactly while Status is -1.
    void digitalClicked(int k);

    void AssignCaption(int k);
    const ChannelCaption& caption(int k) const { return captions_[static_cast<std::size_t>(k)]; }
    // After a file load: false, changing nothing, when a channel's destination is not a tag of
    // the table; otherwise every caption, then every signal to its destination.
    bool RefreshControls();

    // A channel with a destination that is a tag of the table other than 0.
    bool isAssigned(int k) const;

    // The signal column under a point of the signal frame, x in twips from the frame's left:
    // the first column whose right boundary 1440 (k + 1) is at or right of x; none right of the
    // last boundary.
    static std::optional<int> signalColumnAt(int xTwips);

private:
    void notify();

    ParameterModel& model_;
    ParameterWriter& writer_;
    std::array<SignalScroll, kSignals> scrolls_{};
    std::array<QString, kSignals> valueTexts_;
    std::array<ChannelCaption, kChannels> captions_;
    std::function<void()> changed_;
    bool running_ = false;
    bool jogHeld_ = false;
};

// The channel names of the setup dialog's list: "Signal A" to "Signal F", "Digital A" to "Digital F".
QString virtualChannelName(int k);

}  // namespace vantrel
