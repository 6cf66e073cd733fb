/*
 * Compares two parameter tables side by side and applies the differing values of the second side
 * to the program, and through it to the drive when online. Each of the two sides is the program's
 * live model, its presets, a file or a plan; every side but the program gets its own SourceTable,
 * and tableOf falls back to the program when a side has none. compareNow diffs the two tables and
 * overlays the values the drive sent before the link rules changed them. When Apply is possible,
 * it also judges each row with applyBlockReason and adds any plan blocks and drive refusals. apply
 * judges each checked tag again, sets the values, then runs a write-all with temporary hooks that
 * collect each answer, and reads the drive again. followProgram compares a snapshot of the
 * program's values with the last one to tell when the rows are stale.
 */
#include "compare/CompareSession.h"

#include "link/OnlineController.h"
#include "model/CsvField.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <QCollator>

#include <algorithm>
#include <set>

namespace vantrel::compare {
namespace {

const QString kProgramLabel = QStringLiteral("Program");
const QString kCrLf = QStringLiteral("\r\n");
// A summary longer than this names the first ones; the rest keep their reasons in the list.
constexpr std::size_t kSummaryLines = 15;
const QString kPresetsLabel = QStringLiteral("Presets");

// Both clock bounds are inclusive.
bool isDriveClock(int tag) { return tag >= TagClockFirst && tag <= TagClockLast; }

// For example, tag 12 gives "(12) " followed by the record's name; used in reasons, summaries and
// link-lost messages.
QString tagAndName(const ParameterModel& model, int tag)
{
    return QStringLiteral("(%1) %2").arg(tag).arg(model.record(tag).Name);
}

QString tagList(const ParameterModel& model, const std::vector<int>& tags)
{
    QStringList names;
    for (const int tag : tags)
        names << tagAndName(model, tag);
    return names.join(QStringLiteral(", "));
}

}  // namespace

// A side that lacks the tag shows "(missing)" instead of its value text. Sorting by Name or Reason
// and the CSV export both read cells through this.
QString compareCellText(const CompareRow& row, CompareColumn column)
{
    static const QString missing = QStringLiteral("(missing)");
    switch (column) {
    case CompareColumn::Tag: return QString::number(row.tag);
    case CompareColumn::Name: return row.name;
    case CompareColumn::First: return row.missingOnA ? missing : row.textA;
    case CompareColumn::Second: return row.missingOnB ? missing : row.textB;
    case CompareColumn::Reason: return row.reason;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Source tables

SourceTable::SourceTable(std::vector<ParamRecord> records)
    : seam_{&silent_, &silent_, nullptr, nullptr}, model_(state_, seam_)
{
    // The records become this table's own state, so comparing against it never touches the
    // program's model.
    setTableRecords(state_, std::move(records));
}

// ---------------------------------------------------------------------------------------------
// The rules of Apply

QString applyBlockReason(const ParameterModel& program, const CompareRow& row)
{
    const int tag = row.tag;
    if (row.missingOnA)
        return QStringLiteral("this drive lacks the tag");
    if (row.missingOnB)
        return QStringLiteral("no value to apply");
    // The clock and the command tags are never sent from a table, as a write-all never sends
    // them: a stale clock would set the drive's time back, a command would make it act.
    if (isDriveClock(tag))
        return QStringLiteral("the drive clock");
    if (IsDriveCommandTag(tag))
        return QStringLiteral("a drive command");
    switch (program.GetAccessKind(tag)) {
    case AccessKindReadOnly: return QStringLiteral("read only");
    case AccessKindIcrReadOnly: return QStringLiteral("needs the drive stopped");
    case AccessKindLinkedDestination:
        return QStringLiteral("set by the link ") + tagAndName(program, program.FindLinkSource(tag));
    case AccessKindReadWrite:
    case AccessKindIcrReadWrite: break;
    }
    const ParamRecord& r = program.record(tag);
    // The value to apply is always side B's, the second table's.
    const std::int32_t value = row.rawB;
    // Link tags skip the Min/Max check: their value names a target tag. For example, a link on tag
    // 40 may hold 0 or any tag up to ParamsUB other than 40 that this model has and that is not
    // read only.
    if (r.Attributes & AttrLink) {
        // As the value editor lists a link's choices: any tag of this drive but itself and the
        // read-only ones; 0 leaves the link unset.
        const bool known = value == 0 || (value != tag && value <= program.state().ParamsUB && program.hasTag(value) &&
                                          !(program.record(value).Attributes & AttrReadOnly));
        if (!known)
            return QStringLiteral("a link target this drive lacks");
        return {};
    }
    // Both limits are inclusive. With Min 0 and Max 3, a value of 5 is refused and 3 passes.
    if (value < r.Min || value > r.Max)
        return QStringLiteral("outside this model's limits (%1 to %2)")
            .arg(FormatParameterValue(r.Min, r.Attributes), FormatParameterValue(r.Max, r.Attributes));
    return {};
}

// A row that matches gets no reason and is never applicable. A differing row is applicable exactly
// when applyBlockReason finds nothing.
void judgeRows(std::vector<CompareRow>& rows, const ParameterModel& program)
{
    for (CompareRow& row : rows) {
        row.reason = row.differs ? applyBlockReason(program, row) : QString();
        row.applicable = row.differs && row.reason.isEmpty();
    }
}

// ---------------------------------------------------------------------------------------------
// The rows shown

std::vector<int> shownRows(const std::vector<CompareRow>& rows, const CompareViewOptions& options)
{
    // toInt is called only to learn whether the filter is a number. Filter "10" keeps tags 10, 101
    // and 1000 by prefix, plus any name containing "10"; a filter like "Spd" matches names only,
    // ignoring case.
    const QString filter = options.filter.trimmed();
    bool isNumber = false;
    filter.toInt(&isNumber);
    std::vector<int> shown;
    shown.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CompareRow& row = rows[i];
        // Without allRows, rows whose sides match are hidden.
        if (!options.allRows && !row.differs)
            continue;
        if (!filter.isEmpty()) {
            const bool byTag = isNumber && QString::number(row.tag).startsWith(filter);
            if (!byTag && !row.name.contains(filter, Qt::CaseInsensitive))
                continue;
        }
        // shown holds indices into rows, not tags.
        shown.push_back(static_cast<int>(i));
    }
    // Without a sort column, the indices keep the rows' own order.
    if (!options.sortColumn)
        return shown;

    const CompareColumn column = *options.sortColumn;
    QCollator collator;
    // Numeric mode sorts "Tag 2" before "Tag 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Values sort by what the drive holds; a side that lacks the tag sorts after every value.
    auto less = [&](int left, int right) {
        const CompareRow& a = rows[static_cast<std::size_t>(left)];
        const CompareRow& b = rows[static_cast<std::size_t>(right)];
        switch (column) {
        case CompareColumn::Tag: return a.tag < b.tag;
        case CompareColumn::First:
            // If only one row lacks the value, the row that has it comes first.
            if (a.missingOnA != b.missingOnA)
                return b.missingOnA;
            return a.rawA < b.rawA;
        case CompareColumn::Second:
            if (a.missingOnB != b.missingOnB)
                return b.missingOnB;
            return a.rawB < b.rawB;
        case CompareColumn::Name:
        case CompareColumn::Reason: return collator.compare(compareCellText(a, column), compareCellText(b, column)) < 0;
        }
        return false;
    };
    // A stable sort keeps the rows' order among equal keys. Descending swaps the arguments, so the
    // rows that lack a value come first there.
    std::stable_sort(shown.begin(), shown.end(), [&](int left, int right) {
        return options.descending ? less(right, left) : less(left, right);
    });
    return shown;
}

// For example, 3 differing rows out of 250 give "3 differ of 250".
QString differCountText(const std::vector<CompareRow>& rows)
{
    const auto differing = std::count_if(rows.begin(), rows.end(), [](const CompareRow& r) { return r.differs; });
    return QStringLiteral("%1 differ of %2").arg(differing).arg(rows.size());
}

// Each row always writes kCompareColumnCount fields, so the header lines up only when captions has
// that many. The extra Differs column appears only with allRows, as true or false. Every line, the
// last included, ends in CRLF.
QString compareCsv(const std::vector<CompareRow>& rows, const std::vector<int>& shown, const QStringList& captions,
                   bool allRows)
{
    QStringList lines;
    QStringList header;
    for (const QString& caption : captions)
        header << csvField(caption);
    if (allRows)
        header << QStringLiteral("Differs");
    lines << header.join(QLatin1Char(','));
    for (const int i : shown) {
        const CompareRow& row = rows[static_cast<std::size_t>(i)];
        QStringList fields;
        for (int c = 0; c < kCompareColumnCount; ++c)
            fields << csvField(compareCellText(row, static_cast<CompareColumn>(c)));
        if (allRows)
            fields << (row.differs ? QStringLiteral("true") : QStringLiteral("false"));
        lines << fields.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// ---------------------------------------------------------------------------------------------
// The session

CompareSession::CompareSession(ParameterModel& program, OnlineController* online,
                               std::function<std::optional<QString>()> pickFile)
    : program_(program), online_(online), pickFile_(std::move(pickFile))
{
    // Side 1 starts as a file kind with no path and no table, so label(1) reads "File" until
    // useFile loads one.
    sides_[1].kind = SourceKind::File;
}

CompareSession::~CompareSession() = default;

void CompareSession::useProgram(int side)
{
    Side& s = sides_[index(side)];
    s.kind = SourceKind::Program;
    // Dropping the table makes tableOf read the program's live model.
    s.path.clear();
    s.table.reset();
}

void CompareSession::usePresets(int side)
{
    // The presets the program runs with, as it loaded them at its start.
    const ModelState& state = program_.state();
    // A PresetsUB of -1 gives no records; the min guards against a bound past the end of the
    // vector.
    const auto count = static_cast<std::size_t>(std::max(0, state.PresetsUB + 1));
    std::vector<ParamRecord> records(state.Presets.begin(),
                                     state.Presets.begin() + static_cast<std::ptrdiff_t>(std::min(count, state.Presets.size())));
    Side& s = sides_[index(side)];
    s.kind = SourceKind::Presets;
    s.path.clear();
    s.table = std::make_unique<SourceTable>(std::move(records));
}

// On a failed read, the message is shown and the side keeps what it had.
bool CompareSession::useFile(int side, const QString& path)
{
    // The reader behind File > Open, with its checks and its message.
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        program_.seam().messages->message(kAppTitle, readFailureText(path, read.Error), MessageIcon::None,
                                          MessageButtons::Ok);
        return false;
    }
    Side& s = sides_[index(side)];
    s.kind = SourceKind::File;
    s.path = path;
    s.table = std::make_unique<SourceTable>(read.Content->Settings);
    return true;
}

void CompareSession::usePlan(int side, ComparePlan plan)
{
    // The bool of the overload is dropped: plan_ has just been set, so it cannot fail.
    plan_ = std::move(plan);
    usePlan(side);
}

bool CompareSession::usePlan(int side)
{
    // With no plan stored, the side is left unchanged.
    if (!plan_)
        return false;
    Side& s = sides_[index(side)];
    s.kind = SourceKind::Plan;
    s.path.clear();
    s.table.reset();
    makePlanTables();
    return true;
}

// Each plan side is rebuilt from the program's current values with the plan's targets laid over
// them, so it follows program edits at every compareNow. Targets outside the table are ignored.
void CompareSession::makePlanTables()
{
    for (Side& s : sides_) {
        if (s.kind != SourceKind::Plan || !plan_)
            continue;
        std::vector<ParamRecord> records = program_.state().Params;
        for (const auto& [tag, value] : plan_->targets) {
            if (tag >= 0 && static_cast<std::size_t>(tag) < records.size())
                records[static_cast<std::size_t>(tag)].Value = value;
        }
        s.table = std::make_unique<SourceTable>(std::move(records));
    }
}

bool CompareSession::chooseFile(int side)
{
    // No picker, or a cancelled pick, leaves the side unchanged and returns false.
    const std::optional<QString> path = pickFile_ ? pickFile_() : std::nullopt;
    return path && useFile(side, *path);
}

QString CompareSession::label(int side) const
{
    const Side& s = sides_[index(side)];
    switch (s.kind) {
    case SourceKind::Program: return kProgramLabel;
    case SourceKind::Presets: return kPresetsLabel;
    case SourceKind::File: return s.path.isEmpty() ? QStringLiteral("File") : GetFileNameFromPath(s.path);
    case SourceKind::Plan: return plan_ ? plan_->label : QString();
    }
    return {};
}

const ParameterModel& CompareSession::tableOf(int side) const
{
    const Side& s = sides_[index(side)];
    // A side without a table is the program itself.
    return s.table ? s.table->model() : program_;
}

bool CompareSession::isOnline() const { return online_ && online_->isOnline(); }

bool CompareSession::canApply() const
{
    // Apply only goes one way: from a non-program side 1 into the program on side 0.
    return kind(0) == SourceKind::Program && kind(1) != SourceKind::Program && hasFile(1);
}

bool CompareSession::readDrive(const QString& lostText)
{
    // Nothing to read offline, or when neither side shows the program; that still counts as
    // success.
    if (!isOnline())
        return true;
    if (kind(0) != SourceKind::Program && kind(1) != SourceKind::Program)
        return true;
    // The program keeps its link rules; the window notes what the drive sent before them.
    driveValues_.clear();
    // The caller's hooks are wrapped, not replaced: the original readAllRead still runs, then the
    // drive's values from before the link rules are kept.
    const OnlineHooks before = online_->hooks();
    OnlineHooks listening = before;
    listening.readAllRead = [&] {
        if (before.readAllRead)
            before.readAllRead();
        driveValues_ = linkRuleChanges(program_.state());
    };
    online_->setHooks(std::move(listening));
    online_->SetAllReadFlags(1);
    online_->showProgress(TransferMode::ReadAll);
    // The hooks are restored before the link is checked, so a lost link still leaves them as they
    // were.
    online_->setHooks(before);
    if (online_->isOnline())
        return true;
    driveValues_.clear();
    program_.seam().messages->message(kAppTitle, lostText, MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}

bool CompareSession::refresh()
{
    // The rows are rebuilt even after a failed read; they then show the program's held values.
    const bool read = readDrive(QStringLiteral("The link to the drive was lost while reading it. The Program column "
                                               "shows the values the program holds."));
    compareNow();
    return read;
}

// Values the drive sets (read only, clock) are kept apart from the rest, so followProgram can
// ignore changes that only the drive made.
CompareSession::ProgramMark CompareSession::programMark() const
{
    ProgramMark mark;
    mark.online = isOnline();
    mark.paramsUB = program_.state().ParamsUB;
    for (int tag = 0; tag <= mark.paramsUB; ++tag) {
        const ParamRecord& r = program_.record(tag);
        const bool driveSets = (r.Attributes & AttrReadOnly) || isDriveClock(tag);
        (driveSets ? mark.driveValues : mark.values).push_back(r.Value);
    }
    return mark;
}

CompareSession::ProgramChange CompareSession::followProgram()
{
    if (!usesProgram())
        return ProgramChange::None;
    ProgramMark now = programMark();
    // Nothing has changed since the last compare or check.
    if (now == mark_)
        return ProgramChange::None;
    // Offline, every change comes from the program itself, so it is compared again at once;
    // compareNow resets mark_.
    if (!now.online) {
        compareNow();
        return ProgramChange::Followed;
    }
    // Online, a change in drive-set values alone updates the mark quietly. Any other change is
    // reported as OutOfDate once, until compareNow clears the flag.
    const bool settled = now.online == mark_.online && now.paramsUB == mark_.paramsUB && now.values == mark_.values;
    mark_ = std::move(now);
    if (settled || outOfDate_)
        return ProgramChange::None;
    outOfDate_ = true;
    return ProgramChange::OutOfDate;
}

void CompareSession::compareNow()
{
    mark_ = programMark();
    outOfDate_ = false;
    // With either side lacking a table, there is nothing to compare.
    if (!hasFile(0) || !hasFile(1)) {
        rows_.clear();
        return;
    }
    makePlanTables();
    rows_ = compareTables(tableOf(0), tableOf(1), CompareRows::All);
    showDriveValues();
    // Without Apply, only the drive-value notes may fill the reason column.
    if (!canApply()) {
        for (CompareRow& row : rows_) {
            row.applicable = false;
            row.reason.clear();
        }
        noteDriveValues();
        return;
    }
    judgeRows(rows_, program_);
    // A blocked tag that the plan has no target for shows "unknown". Such a row is forced to
    // differ so that it stays visible.
    if (plan_ && kind(1) == SourceKind::Plan) {
        // The plan's own reasons come first: the program's rules would allow what the plan
        // must not do (undo a later change of someone else's).
        for (CompareRow& row : rows_) {
            const auto blocked = plan_->blocked.find(row.tag);
            if (blocked == plan_->blocked.end())
                continue;
            if (!plan_->targets.count(row.tag))
                row.textB = QStringLiteral("unknown");
            row.differs = true;
            row.applicable = false;
            row.reason = blocked->second;
        }
    }
    // A row that matches drops its stored refusal, so a later difference is judged fresh. A
    // refusal only replaces the reason of a row that could otherwise be applied.
    for (CompareRow& row : rows_) {
        if (!row.differs) {
            refusals_.erase(row.tag);
            continue;
        }
        // The drive said why it kept its value; that says more than "can be applied".
        if (const auto refusal = refusals_.find(row.tag); refusal != refusals_.end() && row.applicable)
            row.reason = refusal->second;
    }
    // Notes are added last, so they follow any reason after "; ".
    noteDriveValues();
}

void CompareSession::showDriveValues()
{
    // side is the column that shows the program, or -1 when neither does.
    const int side = kind(0) == SourceKind::Program ? 0 : kind(1) == SourceKind::Program ? 1 : -1;
    if (!isOnline() || side < 0)
        return;
    // Example: the drive sent 5 and a link rule made it 7. While the program holds 7, its column
    // shows 5; after an edit to 9, the row shows 9.
    for (const RuleChange& change : driveValues_) {
        // A value changed since the read (an edit, Apply) is the program's own again.
        if (program_.record(change.tag).Value != change.ruledValue)
            continue;
        const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const CompareRow& r) { return r.tag == change.tag; });
        // A side that lacks the tag keeps "(missing)".
        if (row == rows_.end() || (side == 0 ? row->missingOnA : row->missingOnB))
            continue;
        (side == 0 ? row->rawA : row->rawB) = change.driveValue;
        (side == 0 ? row->textA : row->textB) = ShownValueText(program_, change.tag, change.driveValue);
        // differs is worked out again because the shown value has changed.
        row->differs = row->missingOnA || row->missingOnB || row->rawA != row->rawB;
    }
}

void CompareSession::noteDriveValues()
{
    if (!isOnline() || (kind(0) != SourceKind::Program && kind(1) != SourceKind::Program))
        return;
    for (const RuleChange& change : driveValues_) {
        if (program_.record(change.tag).Value != change.ruledValue)
            continue;
        const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const CompareRow& r) { return r.tag == change.tag; });
        if (row == rows_.end())
            continue;
        const QString note = ruleChangeText(program_, change);
        // Added to any reason with "; " rather than replacing it.
        row->reason = row->reason.isEmpty() ? note : row->reason + QStringLiteral("; ") + note;
    }
}

QStringList CompareSession::notes() const
{
    QStringList notes;
    if (rows_.empty())
        return notes;
    const QString a = label(0);
    const QString b = label(1);
    for (const CompareRow& row : rows_) {
        if (row.tag == TagDriveModel && row.differs && !row.missingOnA && !row.missingOnB)
            notes << QStringLiteral("The drive models differ: %1 has %2, %3 has %4.").arg(a, row.textA, b, row.textB);
    }
    // onlyA counts the rows that side B lacks; onlyB the other way round.
    const auto onlyA = std::count_if(rows_.begin(), rows_.end(), [](const CompareRow& r) { return r.missingOnB; });
    const auto onlyB = std::count_if(rows_.begin(), rows_.end(), [](const CompareRow& r) { return r.missingOnA; });
    if (onlyA > 0)
        notes << QStringLiteral("%1 tags are only in %2 (the tags of another drive).").arg(onlyA).arg(a);
    if (onlyB > 0)
        notes << QStringLiteral("%1 tags are only in %2 (the tags of another drive).").arg(onlyB).arg(b);
    return notes;
}

void CompareSession::reportLinkLost(const std::vector<int>& written)
{
    QString text = QStringLiteral("The link to the drive was lost during Apply.");
    text += written.empty() ? QStringLiteral(" No value was written.")
                            : QStringLiteral(" Written: ") + tagList(program_, written) + QLatin1Char('.');
    program_.seam().messages->message(kAppTitle, text, MessageIcon::Exclamation, MessageButtons::Ok);
}

bool CompareSession::confirmModelChange(std::int32_t value)
{
    const QString text =
        QStringLiteral("Apply changes the drive model from %1 to %2.")
            .arg(ModelName(program_.record(TagDriveModel).Value), ModelName(value)) +
        kCrLf + kCrLf +
        QStringLiteral("The model sets the rated current and the motor current with its limits. Change the drive model?");
    // Only Yes lets the model change go out.
    return program_.seam().messages->message(QStringLiteral("Change Drive Model?"), text, MessageIcon::Question,
                                             MessageButtons::YesNo) == MessageResult::Yes;
}

QString CompareSession::applySummary(const ApplyOutcome& outcome) const
{
    const std::size_t applied = outcome.written.size();
    // Nothing written and nothing to explain gives an empty summary.
    if (applied == 0 && outcome.reasons.empty())
        return {};
    QString text = QStringLiteral("Applied: %1 %2.").arg(applied).arg(applied == 1 ? QStringLiteral("value")
                                                                                    : QStringLiteral("values"));
    if (outcome.reasons.empty())
        return text;
    text += kCrLf + kCrLf + QStringLiteral("Not applied: %1.").arg(outcome.reasons.size());
    std::size_t listed = 0;
    for (const auto& [tag, reason] : outcome.reasons) {
        // At most kSummaryLines reasons are listed. With 20 reasons, 15 lines are followed by "and
        // 5 more".
        if (listed++ == kSummaryLines) {
            text += kCrLf + QStringLiteral("and %1 more, each with its reason in the list.")
                                .arg(outcome.reasons.size() - kSummaryLines);
            break;
        }
        // A tag this drive lacks has its name only in the source table.
        text += kCrLf + tagAndName(program_.hasTag(tag) ? program_ : tableOf(1), tag) + QStringLiteral(": ") + reason;
    }
    return text;
}

CompareSession::ApplyOutcome CompareSession::apply(const std::vector<int>& checkedTags)
{
    ApplyOutcome outcome;
    if (!canApply())
        return outcome;
    // The set removes duplicates and orders the checked tags.
    const std::set<int> checked(checkedTags.begin(), checkedTags.end());
    const bool online = isOnline();
    // A plan's writes are an action of its own kind (a take-back), Apply's part of it.
    std::optional<WriteActionScope> planAction;
    const bool fromPlan = plan_ && kind(1) == SourceKind::Plan;
    // The plan's action is opened first, so Apply's joined action nests inside it.
    if (fromPlan) {
        planAction.emplace(program_.state(), plan_->source);
        if (plan_->started)
            plan_->started(planAction->action());
    }
    WriteActionScope action(program_.state(), QStringLiteral("Compare: Apply"), WriteActionScope::Nesting::Joined);
    std::vector<int> queued;
    const ParameterModel& source = tableOf(1);
    std::vector<int> order(checked.begin(), checked.end());
    // The drive model goes first, because it sets the rated current and the limits the other tags
    // are judged against. Order {101, model, 300} becomes {model, 101, 300}.
    if (const auto model = std::find(order.begin(), order.end(), TagDriveModel); model != order.end())
        std::rotate(order.begin(), model, std::next(model));
    for (const int tag : order) {
        // Judged again against the table as it is now: an earlier row (a link, a selector) may
        // have changed this one's limits or access.
        std::vector<CompareRow> now = {CompareRow{}};
        CompareRow& row = now.front();
        row.tag = tag;
        row.missingOnA = !program_.hasTag(tag) || tag > program_.state().ParamsUB;
        row.missingOnB = !source.hasTag(tag) || tag > source.state().ParamsUB;
        row.rawA = program_.record(tag).Value;
        row.rawB = source.record(tag).Value;
        row.differs = row.missingOnA || row.missingOnB || row.rawA != row.rawB;
        // A row that already matches is dropped without a reason.
        if (!row.differs)
            continue;
        // The plan's own blocks come before the program's rules.
        if (fromPlan && plan_->blocked.count(tag)) {
            outcome.skipped.push_back(tag);
            outcome.reasons[tag] = plan_->blocked.at(tag);
            continue;
        }
        if (const QString reason = applyBlockReason(program_, row); !reason.isEmpty()) {
            outcome.skipped.push_back(tag);
            outcome.reasons[tag] = reason;
            continue;
        }
        if (tag == TagDriveModel && !confirmModelChange(row.rawB)) {
            outcome.skipped.push_back(tag);
            outcome.reasons[tag] = QStringLiteral("the drive model was kept");
            continue;
        }
        // The value editor's path: a link whose target another link holds asks first.
        if (program_.HasAttribute(AttrLink, tag) && !program_.ConfirmLinkDestination(tag, row.rawB)) {
            outcome.skipped.push_back(tag);
            outcome.reasons[tag] = QStringLiteral("the link holding its destination was kept");
            continue;
        }
        refusals_.erase(tag);
        program_.SetParameterValue(tag, row.rawB, true, !online);
        queued.push_back(tag);
    }
    // Offline, the values only change in the program, so every queued tag counts as written.
    if (!online) {
        outcome.written = queued;
        compareNow();
        return outcome;
    }
    if (!queued.empty()) {
        const OnlineHooks before = online_->hooks();
        OnlineHooks listening = before;
        const std::set<int> ours(queued.begin(), queued.end());
        // The previous writeSettled runs first, so outer listeners still see every answer. Only
        // this Apply's tags are counted here. A refusal's text is kept in refusals_ so that the
        // row shows it after compareNow.
        listening.writeSettled = [&](int tag, bool accepted) {
            if (before.writeSettled)
                before.writeSettled(tag, accepted);
            if (!ours.count(tag))
                return;
            if (accepted) {
                outcome.written.push_back(tag);
            } else {
                outcome.refused.push_back(tag);
                refusals_[tag] = writeErrorText(tag, program_.record(tag));
                outcome.reasons[tag] = refusals_[tag];
            }
        };
        online_->setHooks(std::move(listening));
        // A false result from the write-all counts as cancelled.
        outcome.cancelled = !online_->showProgress(TransferMode::WriteAll);
        online_->setHooks(before);
        const bool lost = !online_->isOnline();
        // A queued tag with no answer is blamed on the lost link if the link is down, and
        // otherwise on the cancel.
        for (const int tag : queued) {
            const auto settled = [tag](const std::vector<int>& tags) {
                return std::find(tags.begin(), tags.end(), tag) != tags.end();
            };
            if (settled(outcome.written) || settled(outcome.refused))
                continue;
            outcome.notSent.push_back(tag);
            outcome.reasons[tag] = lost ? QStringLiteral("not sent: the link to the drive was lost")
                                        : QStringLiteral("not sent: Apply was cancelled");
        }
    }
    // A lost link overrides the cancel, so only one cause is reported.
    if (!online_->isOnline()) {
        outcome.linkLost = true;
        outcome.cancelled = false;
        reportLinkLost(outcome.written);
        compareNow();
        return outcome;
    }
    // The drive is read again so the rows show what it now holds; a loss during this read also
    // sets linkLost.
    if (!readDrive(QStringLiteral("The link to the drive was lost while reading it after Apply. Written: ") +
                   (outcome.written.empty() ? QStringLiteral("nothing") : tagList(program_, outcome.written)) +
                   QLatin1Char('.')))
        outcome.linkLost = true;
    compareNow();
    return outcome;
}

}  // namespace vantrel::compare
