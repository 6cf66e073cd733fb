/*
 * Turns one WindowSpec table and an instance number into the live state of a block window. The
 * constructor resolves every row's tag, builds the captions, raises the read count of each shown
 * and extra tag, and records the starting geometry of each line that a switch moves. Each tick
 * rebuilds a TickView from the ParameterModel: row texts and access kinds, the link row that
 * follows row 0's Value, hidden shapes, switch pictures and the table's own hook. Row activation
 * and clicks act only after the first tick, because they read the texts that tick stored. unload,
 * which the destructor calls at the latest, lowers the counts this window raised.
 */
#include "blocks/BlockWindowModel.h"

#include "blocks/RuleNumber.h"
#include "emulation/SwitchRules.h"
#include "emulation/TimerEmulation.h"
#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <cstring>

namespace vantrel::blocks {
namespace {

// Longest link caption kept whole. A longer tooltip is cut to this many characters followed by
// "...", so "(12) Speed ref" shows as "(12) Speed...".
constexpr int kLinkCaptionLimit = 10;

bool sameId(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Caption prefix that names the tag: 42 gives "(42) ".
QString tagPrefix(int tag) { return QStringLiteral("(") + QString::number(tag) + QStringLiteral(") "); }

}  // namespace

// Keeps one entry per id. A second call for the same id overwrites the pen width instead of
// appending.
void TickView::setWidth(const char* id, int penWidth)
{
    for (ElementWidth& w : widths)
        if (sameId(w.id.c_str(), id)) {
            w.penWidth = penWidth;
            return;
        }
    widths.push_back({id, penWidth});
}

// Same one-entry-per-id rule as setWidth, applied to replaced texts.
void TickView::setText(const char* id, const QString& value)
{
    for (ElementText& t : texts)
        if (sameId(t.id.c_str(), id)) {
            t.text = value;
            return;
        }
    texts.push_back({id, value});
}

// For a fixed caption, instance_ is forced to 0, so Instance and InstanceStride tags then resolve
// as for instance 0.
BlockWindowModel::BlockWindowModel(ParameterModel& model, const WindowSpec& spec, int instance)
    : model_(model), spec_(spec), instance_(spec.numbered() ? instance : 0)
{
    caption_ = QString::fromUtf8(spec_.caption);
    // A Letter caption counts from A at instance 0, so instance 2 appends C.
    if (spec_.captionKind == CaptionKind::Number)
        caption_ += QString::number(instance_);
    else if (spec_.captionKind == CaptionKind::Letter)
        caption_ += QChar(u'A' + instance_);

    const int rows = parameterRowCount();
    // Rows resolve in order, and each tag is pushed before the next row is resolved, so a RowZero
    // rule from row 1 on finds row 0's tag. The caption gets the tag prefix plus the table's
    // caption; the tooltip gets the prefix plus the tag's Name.
    for (int k = 0; k < rows; ++k) {
        const int tag = resolveTag(spec_.rows[static_cast<std::size_t>(k)].tag, k);
        tags_.push_back(tag);
        captions_.push_back(tagPrefix(tag) + QString::fromUtf8(spec_.rows[static_cast<std::size_t>(k)].caption));
        captionTooltips_.push_back(tagPrefix(tag) + model_.record(tag).Name);
        raise(tag);
    }
    if (spec_.link) {
        // The link row has no fixed tag. -1 holds its place until each tick sets it from row 0's
        // Value, and its caption is replaced at that point too.
        tags_.push_back(-1);
        captions_.push_back(QString::fromUtf8(spec_.link->caption));
        captionTooltips_.push_back(QString());
    }
    // Extra tags are counted for reading but never shown. They resolve as row 0, so a BasePlusRow
    // extra yields its value alone.
    for (const TagRule& extra : spec_.extraTags) {
        raise(resolveTag(extra, 0));
    }

    // Each line that any switch position moves is copied once, with lineById skipping duplicates,
    // starting from its diagram coordinates. Ids the diagram lacks get no entry, and moves that
    // name them are skipped later.
    for (const SwitchRule& rule : spec_.switches)
        for (const std::vector<Move>& position : rule.positions)
            for (const Move& move : position) {
                if (lineById(move.element))
                    continue;
                if (const DiagramElement* e = spec_.element(move.element))
                    lines_.push_back({move.element, {double(e->from.x), double(e->from.y), double(e->to.x),
                                                     double(e->to.y)}});
            }
    // One comparator state per switch rule, indexed like spec_.switches, all starting OFF.
    comparatorOn_.assign(spec_.switches.size(), false);
    loaded_ = true;
}

BlockWindowModel::~BlockWindowModel() { unload(); }

void BlockWindowModel::setEmulation(std::unique_ptr<BlockEmulation> emulation) { emulation_ = std::move(emulation); }

// Worked for instance 3: instanceStride(100, 10) gives 130, and instancePlus(5) gives 8.
int BlockWindowModel::resolveTag(const TagRule& rule, int row) const
{
    switch (rule.form) {
    case TagForm::Literal: return rule.value;
    case TagForm::BasePlusRow: return rule.value + row;
    case TagForm::Instance: return instance_ + rule.value;
    case TagForm::InstanceStride: return rule.value + instance_ * rule.stride;
    case TagForm::RowZero:
        // Row 0 cannot be formed from itself: such a table names no tag there.
        return tags_.empty() ? -1 : tags_.front() + rule.value;
    }
    return -1;
}

int BlockWindowModel::rowTag(int row) const
{
    return row >= 0 && row < rowCount() ? tags_[static_cast<std::size_t>(row)] : -1;
}

QString BlockWindowModel::rowCaption(int row) const
{
    return row >= 0 && row < rowCount() ? captions_[static_cast<std::size_t>(row)] : QString();
}

QString BlockWindowModel::rowCaptionTooltip(int row) const
{
    return row >= 0 && row < rowCount() ? captionTooltips_[static_cast<std::size_t>(row)] : QString();
}

// For the link row, the choices are those of every tag from row 0's Min to its Max, joined in that
// order; tags the model lacks add nothing.
QStringList BlockWindowModel::rowValueTexts(int row) const
{
    auto textsOf = [this](int tag) {
        if (!model_.hasTag(tag))
            return QStringList();
        const ParamRecord& r = model_.record(tag);
        return ParameterValueTexts(r.Min, r.Max, r.Attributes);
    };
    if (!isLinkRow(row))
        return textsOf(rowTag(row));
    QStringList texts;
    if (model_.hasTag(tags_.front()))
        for (int target = model_.record(tags_.front()).Min; target <= model_.record(tags_.front()).Max; ++target)
            texts += textsOf(target);
    return texts;
}

QString BlockWindowModel::rowText(int row) const
{
    return row >= 0 && row < static_cast<int>(view_.rows.size()) ? view_.rows[static_cast<std::size_t>(row)].text
                                                                   : QString();
}

// Precondition: row indexes tags_. A tag missing from the model yields an empty text, the
// read-only colour and tooltip, and no kind; the missing kind later keeps activateRow from editing
// that row.
RowView BlockWindowModel::rowView(int row)
{
    const int tag = tags_[static_cast<std::size_t>(row)];
    RowView view;
    if (!model_.hasTag(tag)) {
        view.tooltip = model_.GetAccessText(tag, AccessKindReadOnly);
        view.colorIndex = AccessKindReadOnly;
        return view;
    }
    const ParamRecord& r = model_.record(tag);
    view.text = FormatParameterValue(r.Value, r.Attributes);
    const int kind = model_.GetAccessKind(tag);
    view.kind = kind;
    view.tooltip = model_.GetAccessText(tag, kind);
    view.colorIndex = kind;
    return view;
}

// Acts only when row 0's shown text changes. It lowers the old target's count if this window
// raised it, takes the new target from row 0's Value, raises that target, and remembers whether
// the raise took effect.
void BlockWindowModel::followLink(const QString& sourceText)
{
    if (lastSourceText_ && *lastSourceText_ == sourceText)
        return;
    lastSourceText_ = sourceText;
    if (linkTarget_ >= 0 && linkCounted_)
        model_.lowerReadFlag(linkTarget_);
    const int target = model_.record(tags_.front()).Value;
    linkTarget_ = model_.hasTag(target) ? target : -1;
    linkCounted_ = linkTarget_ >= 0 && raiseCount(linkTarget_);
}

bool BlockWindowModel::raiseCount(int tag)
{
    // A tag the table lacks, or a count already at its limit, is not raised, so it is never
    // released either: a window lowers only what it raised.
    if (!model_.hasTag(tag))
        return false;
    const int before = model_.record(tag).ReadFlag;
    model_.raiseReadFlag(tag);
    return model_.record(tag).ReadFlag > before;
}

void BlockWindowModel::raise(int tag)
{
    if (raiseCount(tag))
        raised_.push_back(tag);
}

const TickView& BlockWindowModel::tick()
{
    if (!loaded_)
        return view_;
    const int linkRow = spec_.link ? parameterRowCount() : -1;
    // The link row's tag is set before the rows are read, so rowView shows the target that row 0
    // currently names, or the missing-tag view when there is none.
    if (linkRow >= 0)
        tags_[static_cast<std::size_t>(linkRow)] = model_.hasTag(tags_.front()) ? model_.record(tags_.front()).Value : -1;

    view_.rows.assign(static_cast<std::size_t>(rowCount()), RowView{});
    for (int k = 0; k < rowCount(); ++k) {
        RowView view = rowView(k);
        // Row 0's text drives followLink, so a changed target moves the held read count within
        // this same tick.
        if (k == 0 && linkRow >= 0)
            followLink(view.text);
        // Rows start enabled. A rule disables its row while the other row's Value equals
        // disabledAt; when several rules name one row, the last one decides.
        for (const RowEnableRule& rule : spec_.rowEnable)
            if (rule.row == k)
                view.enabled = model_.record(rowTag(rule.whenRow)).Value != rule.disabledAt;
        view_.rows[static_cast<std::size_t>(k)] = std::move(view);
    }

    if (linkRow >= 0) {
        const int target = tags_[static_cast<std::size_t>(linkRow)];
        view_.linkTooltip = QStringLiteral("(") + view_.rows.front().text + QStringLiteral(") ") +
                            (model_.hasTag(target) ? model_.record(target).Name : QString());
        view_.linkCaption = view_.linkTooltip.size() <= kLinkCaptionLimit
                                ? view_.linkTooltip
                                : view_.linkTooltip.left(kLinkCaptionLimit) + QStringLiteral("...");
        // Stored back so that rowCaption and rowCaptionTooltip report the link row's current text
        // between ticks.
        captions_[static_cast<std::size_t>(linkRow)] = view_.linkCaption;
        captionTooltips_[static_cast<std::size_t>(linkRow)] = view_.linkTooltip;
    }

    // Set before the hook runs; from here on, activateRow and clickTarget may act.
    ticked_ = true;
    view_.hidden.clear();
    // A shape is hidden whenever its row's text differs from the literal, and that includes the
    // empty text of a missing tag.
    for (const ShapeVisibility& rule : spec_.visibility)
        if (rowText(rule.row) != QString::fromUtf8(rule.literal))
            view_.hidden.emplace_back(rule.element);
    // The emulation learns whether the model's online seam exists and reports online; without the
    // seam it refreshes as offline.
    if (emulation_)
        emulation_->refresh(model_.seam().online && model_.seam().online->isOnline());
    // Switches move lines_ in place and lines_ is never reset. A rule with no usable outcome
    // therefore leaves the picture where an earlier tick put it, and a later rule overrides an
    // earlier one that moves the same coordinate.
    for (const SwitchRule& rule : spec_.switches)
        applySwitch(rule);
    view_.moved = lines_;
    // Widths and texts start empty every tick, so the hook must set each override again on every
    // tick.
    view_.widths.clear();
    view_.texts.clear();
    if (spec_.hook)
        spec_.hook(*this, view_);
    return view_;
}

// Worked: a Selection whose rows read 1 and 0 gives s = 2, so position 2. A Value rule with values
// {5, 7} gives 1 for Value 7 and 2 for any other Value. A Number or Selection text that does not
// read yields no outcome.
std::optional<int> BlockWindowModel::outcome(const SwitchRule& rule) const
{
    auto valueOf = [this](int row, int tag) -> std::int64_t {
        return model_.record(row >= 0 ? rowTag(row) : tag).Value;
    };
    switch (rule.kind) {
    case RuleKind::Text:
        return rowText(rule.row) == QString::fromUtf8(rule.literal) ? 0 : 1;
    case RuleKind::Number: {
        const std::optional<Decimal> d = readDecimal(rowText(rule.row));
        if (!d)
            return std::nullopt;
        return d->mantissa == 0 ? 0 : 1;
    }
    case RuleKind::Selection: {
        const std::optional<std::int64_t> s = twoBitSelection(rowText(rule.row), rowText(rule.rowB));
        if (!s)
            return std::nullopt;
        return *s >= 0 && *s <= 2 ? static_cast<int>(*s) : 3;
    }
    case RuleKind::Value: {
        const std::int64_t v = valueOf(rule.row, rule.tag);
        for (std::size_t i = 0; i < rule.values.size(); ++i)
            if (rule.values[i] == v)
                return static_cast<int>(i);
        return static_cast<int>(rule.values.size());
    }
    case RuleKind::Combined:
        // Worked: p = 0 and q = 1 give n = 1, so outcome 1; only p = q = 0 gives 0.
        return 2 * valueOf(rule.row, rule.tag) + valueOf(rule.rowB, rule.tagB) == 0 ? 0 : 1;
    case RuleKind::Comparator:
        return std::nullopt;  // stateful: comparatorOutcome
    case RuleKind::Above:
        return valueOf(rule.row, rule.tag) > valueOf(rule.rowB, rule.tagB) ? 0 : 1;
    }
    return std::nullopt;
}

// The rule must be an element of spec_.switches, because its index comes from its address in that
// vector and selects its state in comparatorOn_. ON draws position 0, OFF position 1.
int BlockWindowModel::comparatorOutcome(const SwitchRule& rule)
{
    // The same comparator as the emulation's threshold blocks, with this window's own state.
    const auto index = static_cast<std::size_t>(&rule - spec_.switches.data());
    bool on = comparatorOn_[index];
    auto valueOf = [this](int row) { return model_.record(rowTag(row)).Value; };
    thresholdComparatorStep(on, valueOf(rule.row), valueOf(rule.rowB), valueOf(rule.rowC));
    comparatorOn_[index] = on;
    return on ? 0 : 1;
}

bool BlockWindowModel::comparatorOn(int index) const
{
    return index >= 0 && index < static_cast<int>(comparatorOn_.size()) && comparatorOn_[static_cast<std::size_t>(index)];
}

// With no reference, or a reference id the diagram lacks, the edge is 0 and the move's offset
// becomes an absolute coordinate.
double BlockWindowModel::referenceEdge(const Move& move) const
{
    const DiagramElement* ref = spec_.element(move.reference);
    if (!ref)
        return 0;
    return move.edge == Edge::Top ? ref->rect.top : ref->rect.left;
}

LineGeometry* BlockWindowModel::lineById(const char* id)
{
    for (MovedLine& l : lines_)
        if (sameId(l.id.c_str(), id))
            return &l.line;
    return nullptr;
}

void BlockWindowModel::applySwitch(const SwitchRule& rule)
{
    // A chosen outcome outside the rule's position lists changes nothing, just as a missing
    // outcome does.
    const std::optional<int> chosen = rule.kind == RuleKind::Comparator ? comparatorOutcome(rule) : outcome(rule);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(rule.positions.size()))
        return;  // an unreadable number keeps the picture where it is
    for (const Move& move : rule.positions[static_cast<std::size_t>(*chosen)]) {
        LineGeometry* l = lineById(move.element);
        if (!l)
            continue;
        const double value = referenceEdge(move) + move.offset;
        switch (move.coord) {
        case Coord::X1: l->x1 = value; break;
        case Coord::Y1: l->y1 = value; break;
        case Coord::X2: l->x2 = value; break;
        case Coord::Y2: l->y2 = value; break;
        }
    }
}

// Edits only after a tick, and only for an enabled row that has a known access kind and a tag the
// model has. The edit uses the access kind that tick read.
void BlockWindowModel::activateRow(int row)
{
    if (!loaded_ || !ticked_ || row < 0 || row >= static_cast<int>(view_.rows.size()))
        return;
    const RowView& view = view_.rows[static_cast<std::size_t>(row)];
    const int tag = rowTag(row);
    if (!view.enabled || !view.kind || !model_.hasTag(tag))
        return;
    model_.EditParameter(*view.kind, tag);
}

// Returns the value for the row's tag. For TwoBitCycle it also sets secondTag and second for row
// B; for every other kind, secondTag stays -1.
std::optional<std::int32_t> BlockWindowModel::clickValue(const ClickTarget& target, int& secondTag,
                                                         std::int32_t& second) const
{
    secondTag = -1;
    switch (target.kind) {
    case ClickKind::TextToggle:
        return rowText(target.row) == QString::fromUtf8(target.literal) ? 0 : 1;
    case ClickKind::NumberToggle: {
        const std::optional<Decimal> d = readDecimal(rowText(target.row));
        if (!d)
            return std::nullopt;
        // This is one at the decimal's own scale: with scale 2, the mantissa that counts as one is
        // 100.
        std::int64_t one = 1;
        for (int i = 0; i < d->scale; ++i)
            one *= 10;
        return d->mantissa == one ? 0 : 1;
    }
    case ClickKind::ValueCycle: {
        const std::int64_t value = model_.record(rowTag(target.row)).Value;
        // Worked with positions 3: Value 0 gives 1, Value 1 gives 2, and Value 2 or more gives 0.
        return value >= target.positions - 1 ? 0 : static_cast<std::int32_t>(value + 1);
    }
    case ClickKind::TwoBitCycle: {
        const std::optional<std::int64_t> s = twoBitSelection(rowText(target.row), rowText(target.rowB));
        if (!s)
            return std::nullopt;
        // Worked: s = 2 gives n = 3, so row A and row B each get 1. s = 3 gives n = 0, so both get
        // 0.
        const std::int32_t n = *s >= 0 && *s <= 2 ? static_cast<std::int32_t>(*s + 1) : 0;
        secondTag = rowTag(target.rowB);
        second = n % 2;
        return n / 2;
    }
    }
    return std::nullopt;
}

// Only the first target over the frame counts. If it wants the other kind of click, or a tag is
// missing or not writable, nothing happens, even when a later target names the same frame. Both
// tags of a TwoBitCycle are checked before any write, so neither is written alone.
bool BlockWindowModel::clickTarget(const char* frame, bool doubleClick)
{
    if (!loaded_ || !ticked_)
        return false;
    for (const ClickTarget& target : spec_.clicks) {
        if (!sameId(target.frame, frame))
            continue;
        if (target.singleClick == doubleClick)
            return false;
        const int tag = rowTag(target.row);
        const bool twoParts = target.kind == ClickKind::TwoBitCycle;
        const int tagB = twoParts ? rowTag(target.rowB) : -1;
        if (!model_.hasTag(tag) || !model_.IsParameterWritable(tag))
            return false;
        if (twoParts && (!model_.hasTag(tagB) || !model_.IsParameterWritable(tagB)))
            return false;
        int secondTag = -1;
        std::int32_t second = 0;
        const std::optional<std::int32_t> value = clickValue(target, secondTag, second);
        if (!value)
            return false;
        // Both writes run inside one WriteActionScope on the model state, named by the window
        // caption.
        WriteActionScope action(model_.state(), caption_);
        model_.SetParameterValue(tag, *value, true, false);
        if (secondTag >= 0)
            model_.SetParameterValue(secondTag, second, true, false);
        return true;
    }
    return false;
}

// Starts from the wizard arguments held in the model state and overrides only direction, type,
// index and, when a mode tag is given, the mode. Worked: a Number caption at instance 2 gives
// index 1, while Fixed and Letter captions give 0.
IOWizardArgs BlockWindowModel::ioArgs() const
{
    IOWizardArgs args = model_.state().WizardIOArgs;
    if (!spec_.io)
        return args;
    args.WizardIODirection = spec_.io->direction;
    args.WizardIOType = spec_.io->type;
    args.WizardIOIndex = static_cast<std::uint8_t>(spec_.captionKind == CaptionKind::Number ? instance_ - 1 : 0);
    if (spec_.io->freqDigModeTag >= 0)
        args.WizardIOFreqDigMode = static_cast<std::uint8_t>(model_.record(spec_.io->freqDigModeTag).Value);
    return args;
}

void BlockWindowModel::applyIoArgs() { model_.state().WizardIOArgs = ioArgs(); }

// A second call returns at once. Afterwards, tick returns the last view unchanged, and activateRow
// and clickTarget do nothing.
void BlockWindowModel::unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    emulation_.reset();  // a closed window's block stops with it
    for (int tag : raised_)
        model_.lowerReadFlag(tag);
    raised_.clear();
    if (linkTarget_ >= 0 && linkCounted_)
        model_.lowerReadFlag(linkTarget_);
    linkTarget_ = -1;
    linkCounted_ = false;
}

// The tags whose read counts this window currently holds: those raised at load, plus the link
// target when its raise took effect.
std::vector<int> BlockWindowModel::heldTags() const
{
    std::vector<int> held = raised_;
    if (linkTarget_ >= 0 && linkCounted_)
        held.push_back(linkTarget_);
    return held;
}

}  // namespace vantrel::blocks
