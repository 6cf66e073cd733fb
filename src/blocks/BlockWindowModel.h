// One open block window's logic over the parameter table: load (tags, captions, poll counts),
// the refresh tick (row views, link row, switch pictures), edits and click targets, the I/O
// wizard's arguments, and unload, which returns exactly the poll counts this window took.
#pragma once

#include "blocks/BlockTable.h"
#include "model/ModelState.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
class BlockEmulation;
class ParameterModel;
}

namespace vantrel::blocks {

struct RowView {
    QString text;
    std::optional<int> kind;  // none for a tag outside the table
    QString tooltip;
    int colorIndex = 3;
    bool enabled = true;
};

struct LineGeometry {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    friend bool operator==(const LineGeometry&, const LineGeometry&) = default;
};

struct MovedLine {
    std::string id;
    LineGeometry line;
};

// A line's pen width or a text element's text that a window's hook set in this tick, by the
// element's id; elements it names none for keep their design width and text.
struct ElementWidth {
    std::string id;
    int penWidth = 1;  // pixels
    friend bool operator==(const ElementWidth&, const ElementWidth&) = default;
};

struct ElementText {
    std::string id;
    QString text;
    friend bool operator==(const ElementText&, const ElementText&) = default;
};

struct TickView {
    std::vector<RowView> rows;  // parameter rows, then the link target row
    QString linkCaption;
    QString linkTooltip;
    std::vector<MovedLine> moved;  // every line a switch rule sets, at its current place
    std::vector<std::string> hidden;  // elements a visibility rule hides now
    std::vector<ElementWidth> widths;
    std::vector<ElementText> texts;

    void setWidth(const char* id, int penWidth);
    void setText(const char* id, const QString& text);
};

class BlockWindowModel {
public:
    // Loads the window: the instance is the number the menu handed over (ignored for a single
    // window).
    BlockWindowModel(ParameterModel& model, const WindowSpec& spec, int instance = 0);
    ~BlockWindowModel();
    BlockWindowModel(const BlockWindowModel&) = delete;
    BlockWindowModel& operator=(const BlockWindowModel&) = delete;

    const WindowSpec& spec() const { return spec_; }
    int instance() const { return instance_; }
    QString caption() const { return caption_; }

    // Parameter rows first, then the link target row.
    int rowCount() const { return static_cast<int>(tags_.size()); }
    int parameterRowCount() const { return static_cast<int>(spec_.rows.size()); }
    bool isLinkRow(int row) const { return spec_.link && row == parameterRowCount(); }
    int rowTag(int row) const;
    QString rowCaption(int row) const;
    QString rowCaptionTooltip(int row) const;
    // Every text row's box can show (ParameterValueTexts); for the link row, those of every
    // parameter that the source's limits let it name.
    QStringList rowValueTexts(int row) const;

    const TickView& tick();
    bool ticked() const { return ticked_; }
    const TickView& lastView() const { return view_; }
    // The lines that switches move, where they are now (design places before the first tick).
    const std::vector<MovedLine>& lines() const { return lines_; }

    // Click or Enter on a value box: edits with the access kind of the last refresh.
    void activateRow(int row);
    // A click on a target; single is the press, otherwise the double click. False when nothing
    // was written.
    bool clickTarget(const char* frame, bool doubleClick);

    IOWizardArgs ioArgs() const;
    void applyIoArgs();

    // Idempotent: lowers exactly what load and the ticks raised, once.
    void unload();
    bool loaded() const { return loaded_; }
    int linkTarget() const { return linkTarget_; }
    // The tags this window holds a poll count on, with repeats.
    std::vector<int> heldTags() const;
    // The kept state of the comparator that switch `index` draws: ON or OFF; OFF at load.
    bool comparatorOn(int index) const;

    ParameterModel& model() { return model_; }

    // The block's emulation, run at every tick after the rows and visibility rules and before
    // the switches, with the online state of that moment. The window owns it for its whole life.
    void setEmulation(std::unique_ptr<BlockEmulation> emulation);
    bool hasEmulation() const { return emulation_ != nullptr; }

private:
    int resolveTag(const TagRule& rule, int row) const;
    RowView rowView(int row);
    void followLink(const QString& sourceText);
    bool raiseCount(int tag);
    void raise(int tag);
    void applySwitch(const SwitchRule& rule);
    std::optional<int> outcome(const SwitchRule& rule) const;
    int comparatorOutcome(const SwitchRule& rule);
    std::optional<std::int32_t> clickValue(const ClickTarget& target, int& secondTag, std::int32_t& second) const;
    double referenceEdge(const Move& move) const;
    LineGeometry* lineById(const char* id);
    QString rowText(int row) const;

    ParameterModel& model_;
    const WindowSpec& spec_;
    int instance_ = 0;
    QString caption_;
    std::vector<int> tags_;
    std::vector<QString> captions_;
    std::vector<QString> captionTooltips_;
    std::vector<int> raised_;
    int linkTarget_ = -1;
    bool linkCounted_ = false;
    std::optional<QString> lastSourceText_;
    std::vector<MovedLine> lines_;
    std::vector<bool> comparatorOn_;  // by switch index
    TickView view_;
    bool ticked_ = false;
    bool loaded_ = false;
    std::unique_ptr<BlockEmulation> emulation_;
};

}  // namespace vantrel::blocks
