/*
 * Holds the Custom window's twenty slot assignments. They are read once through a CustomSlotStore
 * at construction and written back only by closeAndSave. Each slot holds at most one poll count on
 * its tag: raise records in counted_ whether the table's ReadFlag really went up, and lower gives
 * a count back only when that record says so, so that reassign, setDefault and release return
 * exactly what was taken. tick rebuilds the row views from the table, and activateSlot edits with
 * the access kind of that last tick. release clears loaded_ first, which makes it idempotent and
 * stops later picks and edits.
 */
#include "blocks/CustomSlots.h"

#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <QSettings>

namespace vantrel::blocks {
namespace {

// Tooltips longer than this many characters are cut and given "...".
constexpr int kCaptionLimit = 20;

}  // namespace

// A function-local static, built on the first call; it is the fallback for each key that is
// missing or rejected at load, and what setDefault restores.
const CustomSlotTags& customFactorySlots()
{
    static const CustomSlotTags factory = {411, 200, 417, 114, 335, 338, 205, 106, 217, 218,
                                         219, 220, 221, 190, 191, 99,  100, 123, 128, 197};
    return factory;
}

SettingsCustomSlotStore::SettingsCustomSlotStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                                            QStringLiteral("Vantrel")))
{
}

SettingsCustomSlotStore::SettingsCustomSlotStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

SettingsCustomSlotStore::~SettingsCustomSlotStore() = default;

std::optional<QString> SettingsCustomSlotStore::read(int slot) const
{
    // The key is the slot index under the "Custom" group; slot 7, for example, reads "Custom/7".
    const QString key = QStringLiteral("Custom/") + QString::number(slot);
    // A missing key gives none rather than empty text, so the caller falls back to the factory
    // tag.
    if (!settings_->contains(key))
        return std::nullopt;
    return settings_->value(key).toString();
}

bool SettingsCustomSlotStore::writeAll(const CustomSlotTags& tags)
{
    // Every key is rewritten, including those that did not change.
    for (int k = 0; k < kCustomSlotCount; ++k)
        settings_->setValue(QStringLiteral("Custom/") + QString::number(k),
                            QString::number(tags[static_cast<std::size_t>(k)]));
    // sync flushes now, so status() tells whether this write reached the file; an unwritable file
    // gives an error status and false.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString ShowSlotCaption(const QString& tooltip)
{
    // A 25-character tooltip becomes its first 20 characters plus "..."; one of exactly 20
    // characters stays as it is.
    return tooltip.size() <= kCaptionLimit ? tooltip : tooltip.left(kCaptionLimit) + QStringLiteral("...");
}

CustomSlotModel::CustomSlotModel(ParameterModel& model, CustomSlotStore& store) : model_(model), store_(store)
{
    // Stored tags are accepted up to PresetsUB, while listItems and labelClicked use ParamsUB.
    const int last = model_.state().PresetsUB;
    for (int k = 0; k < kCustomSlotCount; ++k) {
        int tag = customFactorySlots()[static_cast<std::size_t>(k)];
        if (const std::optional<QString> stored = store_.read(k)) {
            bool ok = false;
            // The text is trimmed and read in base 10: " 42 " gives 42, while "4x" or "-1" leaves
            // the factory tag.
            const int value = stored->trimmed().toInt(&ok, 10);
            if (ok && value >= 0 && value <= last)
                tag = value;
        }
        tags_[static_cast<std::size_t>(k)] = tag;
        // Raised only after the tag is stored, because raise reads the tag through slotTag.
        raise(k);
    }
    loaded_ = true;
}

CustomSlotModel::~CustomSlotModel() { release(); }

void CustomSlotModel::raise(int slot)
{
    // A count at its limit is not raised, and so never released by this window.
    const int tag = slotTag(slot);
    // A tag outside the table gets no count, and counted_ stays false, so lower will not touch it.
    bool raised = false;
    if (model_.hasTag(tag)) {
        const int before = model_.record(tag).ReadFlag;
        model_.raiseReadFlag(tag);
        // Comparing before and after tells whether raiseReadFlag actually added a count.
        raised = model_.record(tag).ReadFlag > before;
    }
    counted_[static_cast<std::size_t>(slot)] = raised;
}

void CustomSlotModel::lower(int slot)
{
    // After this the flag is false, so a second lower on the same slot does nothing.
    if (counted_[static_cast<std::size_t>(slot)])
        model_.lowerReadFlag(slotTag(slot));
    counted_[static_cast<std::size_t>(slot)] = false;
}

QString CustomSlotModel::slotTooltip(int slot) const
{
    const int tag = slotTag(slot);
    // Gives "(tag) Name", e.g. "(12) Speed" for tag 12 named Speed.
    return QStringLiteral("(") + QString::number(tag) + QStringLiteral(") ") + model_.record(tag).Name;
}

QStringList CustomSlotModel::listItems() const
{
    QStringList items;
    // Tags 0 to ParamsUB are walked without gaps, so item n is tag n; reassign relies on this when
    // it takes the item index as the tag.
    for (int tag = 0; tag <= model_.state().ParamsUB; ++tag)
        items << QString::number(tag) + QLatin1Char(' ') + model_.record(tag).Name;
    return items;
}

void CustomSlotModel::setEditMode(bool on) { editMode_ = on; }

std::optional<int> CustomSlotModel::labelClicked(int slot)
{
    // Gives none, with the selection unchanged, outside edit mode, after release, or for an index
    // outside 0 to 19.
    if (!editMode_ || !loaded_ || slot < 0 || slot >= kCustomSlotCount)
        return std::nullopt;
    selected_ = slot;
    const int tag = slotTag(slot);
    // A slot whose tag lies above ParamsUB, which loading up to PresetsUB allows, selects item 0.
    return tag >= 0 && tag <= model_.state().ParamsUB ? tag : 0;
}

void CustomSlotModel::reassign(int item)
{
    // The item index is used as the tag; a negative index is ignored. The order lower, assign,
    // raise moves the count from the old tag to the new one.
    if (!loaded_ || item < 0)
        return;
    lower(selected_);
    tags_[static_cast<std::size_t>(selected_)] = item;
    raise(selected_);
}

void CustomSlotModel::setDefault()
{
    if (!loaded_)
        return;
    // Each slot is lowered before it is overwritten, so its old count goes back; nothing is
    // stored.
    for (int k = 0; k < kCustomSlotCount; ++k) {
        lower(k);
        tags_[static_cast<std::size_t>(k)] = customFactorySlots()[static_cast<std::size_t>(k)];
        raise(k);
    }
}

const std::vector<RowView>& CustomSlotModel::tick()
{
    // Every view is reset each tick, so a slot whose tag left the table keeps no stale text or
    // kind.
    view_.assign(kCustomSlotCount, RowView{});
    for (int k = 0; k < kCustomSlotCount; ++k) {
        const int tag = slotTag(k);
        RowView& view = view_[static_cast<std::size_t>(k)];
        // A tag outside the table is shown read-only with empty text and no kind, so activateSlot
        // will not edit it.
        if (!model_.hasTag(tag)) {
            view.tooltip = model_.GetAccessText(tag, AccessKindReadOnly);
            view.colorIndex = AccessKindReadOnly;
            continue;
        }
        const ParamRecord& r = model_.record(tag);
        view.text = FormatParameterValue(r.Value, r.Attributes);
        const int kind = model_.GetAccessKind(tag);
        view.kind = kind;
        view.tooltip = model_.GetAccessText(tag, kind);
        view.colorIndex = kind;
    }
    ticked_ = true;
    return view_;
}

void CustomSlotModel::activateSlot(int slot)
{
    // view_ is empty until the first tick, so edits wait for one; after it, view_ holds twenty
    // entries.
    if (!loaded_ || !ticked_ || slot < 0 || slot >= kCustomSlotCount)
        return;
    const RowView& view = view_[static_cast<std::size_t>(slot)];
    // The kind comes from the last tick, not from the table's current state.
    if (view.kind && model_.hasTag(slotTag(slot)))
        model_.EditParameter(*view.kind, slotTag(slot));
}

bool CustomSlotModel::closeAndSave()
{
    // Counts are released before the write, so a false result still leaves none held.
    release();
    return store_.writeAll(tags_);
}

void CustomSlotModel::release()
{
    if (!loaded_)
        return;
    // Clearing the flag first makes a second call return at once; the destructor also calls this.
    loaded_ = false;
    for (int k = 0; k < kCustomSlotCount; ++k)
        lower(k);
}

std::vector<int> CustomSlotModel::heldTags() const
{
    std::vector<int> held;
    // Only counted slots are listed; a tag shown in two slots appears twice.
    for (int k = 0; k < kCustomSlotCount; ++k)
        if (counted_[static_cast<std::size_t>(k)])
            held.push_back(slotTag(k));
    return held;
}

}  // namespace vantrel::blocks
