// The virtual operator setup dialog's logic: for one channel at a time it offers every writable
// parameter as destination, shows the channel's two values in the destination's units or names,
// and stores them when applied, updating the panel at once. Nothing is stored but by
// ApplyChanges; its messages go through the model's seam.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

class ParameterModel;
class VirtualOperatorLogic;

// Every tag from 0 to ParamsUB without the read-only bit, as "t Name", with the tag per line.
struct DestinationList {
    QStringList items;
    std::vector<int> tags;
};
DestinationList destinationList(const ParameterModel& model);

// value limited to the tag's Min and Max.
std::int32_t ClampToParamRange(const ParameterModel& model, std::int32_t value, int tag);

// The first other channel (from channel 0 up) whose destination is tag; none for tag 0.
std::optional<int> FindDestinationConflict(const ParameterModel& model, int channel, int tag);

// A scroll bar's large change for its two ends: a tenth of the larger magnitude, a tie going to
// the even neighbour, at least 1.
std::int32_t signalLargeChange(std::int32_t biasOpen, std::int32_t gainClosed);

inline const QString kNoDestinationMessage = QStringLiteral("Please select a valid item from the Destination list.");

class VirtualOperatorSetupLogic {
public:
    enum class Mode { Text, List };
    // Where the dialog puts the focus after a refused Apply.
    enum class Focus { None, Destination, Box0, Box1 };
    struct ApplyResult {
        bool stored = false;
        Focus focus = Focus::None;
    };

    VirtualOperatorSetupLogic(ParameterModel& model, VirtualOperatorLogic& panel);

    // The dialog's load: the channel list and the channel (clamped to 0..11); Apply disabled.
    void load(int channel);

    // A channel chosen: its labels and destinations; unapplied entries are dropped.
    void selectChannel(int k);
    int channel() const { return channel_; }
    const DestinationList& destinations() const { return destinations_; }
    // The line of the destination list chosen, none when no line is.
    std::optional<int> destinationRow() const { return row_; }
    // A line chosen: the destination's units and the channel's two values in its mode.
    void selectDestination(int row);
    std::optional<int> chosenDestination() const;

    Mode mode() const { return mode_; }
    const QString& biasGainLabel(int box) const { return labels_[static_cast<std::size_t>(box)]; }
    const QString& units() const { return units_; }
    const QString& text(int box) const { return texts_[static_cast<std::size_t>(box)]; }
    const QStringList& listItems() const { return listItems_; }
    int listIndex(int box) const { return listIndexes_[static_cast<std::size_t>(box)]; }

    // The user's entries. Leaving a box reformats numeric text to the destination's places.
    void setText(int box, const QString& text);
    void leaveBox(int box);
    void setListIndex(int box, int index);

    bool applyEnabled() const { return applyEnabled_; }
    ApplyResult ApplyChanges();

private:
    ParameterModel& model_;
    VirtualOperatorLogic& panel_;
    int channel_ = 0;
    DestinationList destinations_;
    std::optional<int> row_;
    Mode mode_ = Mode::Text;
    std::array<QString, 2> labels_;
    QString units_;
    std::array<QString, 2> texts_;
    QStringList listItems_;
    std::array<int, 2> listIndexes_{};
    bool applyEnabled_ = false;
};

}  // namespace vantrel
