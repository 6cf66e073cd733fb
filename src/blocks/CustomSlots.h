// The Custom window's twenty slots: which parameter each shows, its caption, re-assignment by
// the list, the factory assignment, and the one poll count the window holds on each slot's tag.
// The assignment lives in the settings store's section "Custom" and is written only by Close.
#pragma once

#include "blocks/BlockWindowModel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace vantrel {
class ParameterModel;
}

namespace vantrel::blocks {

inline constexpr int kCustomSlotCount = 20;
using CustomSlotTags = std::array<int, kCustomSlotCount>;

// The factory assignment, and the default of each stored key.
const CustomSlotTags& customFactorySlots();

// The settings section "Custom": keys "0" to "19", the tag as decimal text.
class CustomSlotStore {
public:
    virtual ~CustomSlotStore() = default;
    virtual std::optional<QString> read(int slot) const = 0;
    // Writes all twenty keys; false when the store could not be written.
    virtual bool writeAll(const CustomSlotTags& tags) = 0;
};

// The per-user settings store's section "Custom" (QSettings, ini format, user scope,
// "Vantrel"/"Vantrel"), or a given ini file for tests.
class SettingsCustomSlotStore : public CustomSlotStore {
public:
    SettingsCustomSlotStore();
    explicit SettingsCustomSlotStore(const QString& iniFile);
    ~SettingsCustomSlotStore() override;
    std::optional<QString> read(int slot) const override;
    bool writeAll(const CustomSlotTags& tags) override;

private:
    std::unique_ptr<QSettings> settings_;
};

// The tooltip cut to its first 20 characters and "..." when longer.
QString ShowSlotCaption(const QString& tooltip);

class CustomSlotModel {
public:
    // Load: reads every key (a missing key, or one that is not a whole number from 0 to the
    // table's last tag, gives the factory tag) and raises each slot's count.
    CustomSlotModel(ParameterModel& model, CustomSlotStore& store);
    ~CustomSlotModel();
    CustomSlotModel(const CustomSlotModel&) = delete;
    CustomSlotModel& operator=(const CustomSlotModel&) = delete;

    int slotTag(int slot) const { return tags_[static_cast<std::size_t>(slot)]; }
    QString slotTooltip(int slot) const;
    QString slotCaption(int slot) const { return ShowSlotCaption(slotTooltip(slot)); }

    // The list's items: "tag Name" for every tag of the table, item n being tag n.
    QStringList listItems() const;

    bool editMode() const { return editMode_; }
    int selectedSlot() const { return selected_; }
    // Edit on selects slot 0; off keeps every assignment.
    void setEditMode(bool on);
    // In edit mode selects the slot and returns the list item to select: the slot's own tag
    // while it is in the list, else item 0. Nothing outside edit mode.
    std::optional<int> labelClicked(int slot);
    // A pick in the list (by the user or by the program): the selected slot shows that tag, and
    // its count moves from the tag it showed.
    void reassign(int item);
    // The factory assignment, not stored.
    void setDefault();

    const std::vector<RowView>& tick();
    bool ticked() const { return ticked_; }
    const std::vector<RowView>& lastView() const { return view_; }
    // Click or Enter on a value box: the access kind of the last refresh decides; nothing
    // before the first refresh.
    void activateSlot(int slot);

    // The Close button: releases every count, then stores the assignment. False when the store
    // could not be written (the counts are released all the same).
    bool closeAndSave();
    // Every other way of closing: releases every count, stores nothing. Idempotent.
    void release();
    bool loaded() const { return loaded_; }
    // The tags this window holds a count on, with repeats.
    std::vector<int> heldTags() const;

private:
    void raise(int slot);
    void lower(int slot);

    ParameterModel& model_;
    CustomSlotStore& store_;
    CustomSlotTags tags_{};
    std::array<bool, kCustomSlotCount> counted_{};
    bool editMode_ = false;
    int selected_ = 0;
    std::vector<RowView> view_;
    bool ticked_ = false;
    bool loaded_ = false;
};

}  // namespace vantrel::blocks
