// The Compare window's logic, free of widgets: two sources (the program's table, a parameter
// file, the presets), their rows with the reason why a row's second value cannot go into the
// program, the shown selection (differing or all, filter, sort), and Apply, which writes the
// checked rows' second values into the program through the value editor's path. Online it reads
// the drive before every comparison and sends the writes through the link behind the progress
// window; offline it changes the table as an edit does.
#pragma once

#include "compare/DriveValues.h"
#include "compare/ParameterCompare.h"
#include "model/ModelState.h"
#include "model/ParameterModel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {
class OnlineController;
}

namespace vantrel::compare {

enum class SourceKind { Program, File, Presets, Plan };

// Values to compare the program with that no file holds: each tag's value to go back to (a
// take-back of the change journal). The other tags are the program's own, so only these differ.
struct ComparePlan {
    QString label;                          // the side's caption
    std::map<int, std::int32_t> targets;    // tag: the value to apply
    std::map<int, QString> blocked;         // tag: why it cannot be applied (shown, never checkable)
    QString source;                         // who writes, for the change journal
    // Told the action Apply's writes belong to, before any is queued.
    std::function<void(std::uint64_t)> started;
};

// A source's own table, fixed in memory (the model holds references to its state). Its model
// never asks anything: nobody edits it.
class SourceTable {
public:
    explicit SourceTable(std::vector<ParamRecord> records);
    SourceTable(const SourceTable&) = delete;
    SourceTable& operator=(const SourceTable&) = delete;

    ModelState& state() { return state_; }
    ParameterModel& model() { return model_; }
    const ParameterModel& model() const { return model_; }

private:
    class Silent : public MessagePrompt, public TitleSink {
    public:
        MessageResult message(const QString&, const QString&, MessageIcon, MessageButtons) override
        {
            return MessageResult::Cancel;
        }
        void setTitle(const QString&) override {}
    };

    ModelState state_;
    Silent silent_;
    UiSeam seam_;
    ParameterModel model_;
};

// Why the second value of a row cannot be applied to the program, judged with the model's own
// rules (access kind, the drive clock, the command tags, limits, link targets). Empty when it can.
QString applyBlockReason(const ParameterModel& program, const CompareRow& row);

// Marks every differing row applicable or gives its reason; rows that do not differ get neither.
void judgeRows(std::vector<CompareRow>& rows, const ParameterModel& program);

// The rows the window shows, as indexes into the rows, in the order shown.
enum class CompareColumn { Tag = 0, Name, First, Second, Reason };
inline constexpr int kCompareColumnCount = 5;

struct CompareViewOptions {
    bool allRows = false;
    QString filter;  // a tag number's beginning or any part of the name, in any case
    std::optional<CompareColumn> sortColumn;  // none: tag order with a differing drive model first
    bool descending = false;
};

// A row's cell as the window shows it; "(missing)" for a side that lacks the tag.
QString compareCellText(const CompareRow& row, CompareColumn column);

std::vector<int> shownRows(const std::vector<CompareRow>& rows, const CompareViewOptions& options);

// "N differ of M": of every compared tag.
QString differCountText(const std::vector<CompareRow>& rows);

// The rows as shown, as CSV: a header with the columns' captions, then the texts; with every
// row shown, a last column "Differs" says true or false, as vantrel-cli compare --all does.
QString compareCsv(const std::vector<CompareRow>& rows, const std::vector<int>& shown, const QStringList& captions,
                   bool allRows = false);

class CompareSession {
public:
    // online is the program's link; null where there is none (the tests of the offline rules).
    // pickFile asks the user for a parameter file; nothing when cancelled.
    CompareSession(ParameterModel& program, OnlineController* online,
                   std::function<std::optional<QString>()> pickFile);
    ~CompareSession();
    CompareSession(const CompareSession&) = delete;
    CompareSession& operator=(const CompareSession&) = delete;

    // Side 0 is the first source, 1 the second. A file that cannot be read gives File > Open's
    // message and leaves the side as it was (false).
    void useProgram(int side);
    void usePresets(int side);
    bool useFile(int side, const QString& path);
    bool chooseFile(int side);  // false when cancelled or unreadable
    // The side shows the plan; usePlan(side) again after another source shows the last plan.
    void usePlan(int side, ComparePlan plan);
    bool usePlan(int side);  // false without a plan
    SourceKind kind(int side) const { return sides_[index(side)].kind; }
    QString label(int side) const;  // "Program", "Presets" or the file's name
    QString path(int side) const { return sides_[index(side)].path; }  // a file side's path
    bool hasFile(int side) const { return kind(side) != SourceKind::File || sides_[index(side)].table != nullptr; }

    // Compares again. Online, every tag is first read from the drive behind the read-all's
    // progress window; false when the link fell during the read (a message said so) and the
    // rows show the table as it stands.
    bool refresh();

    // Whether the rows still show the program's side: the port opened or closed, a file
    // opened, a value edited or a read-all change it. Offline the rows follow at once; online,
    // where only a read of the drive says what it holds, they are marked out of date until the
    // next refresh. Values the drive alone sets (read-only tags, its clock) change all the time
    // online and do not count there.
    enum class ProgramChange { None, Followed, OutOfDate };
    ProgramChange followProgram();
    bool outOfDate() const { return outOfDate_; }
    const std::vector<CompareRow>& rows() const { return rows_; }
    // The drive model and tag-set differences, each a sentence for the top of the window.
    QStringList notes() const;
    // Apply writes into the program: only when the first source is the program and the second
    // is not.
    bool canApply() const;

    struct ApplyOutcome {
        std::vector<int> written;  // offline: changed in the table; online: taken by the drive
        std::vector<int> refused;  // refused by the drive
        std::vector<int> skipped;  // no longer applicable, or a question the user answered No
        std::vector<int> notSent;  // online: left in the queue by Cancel or a lost link
        std::map<int, QString> reasons;  // why each tag that was not applied was not
        bool linkLost = false;
        bool cancelled = false;
    };
    // Writes the second value of each checked tag that is still applicable: the drive model
    // first, after the user's Yes (its rule resets the motor current and its limits, which the
    // tags after it are judged against), then the others in tag order; any other tag is
    // ignored. Online, after the last reply every tag is read again; a refused write keeps the
    // drive's message as its row's reason. The rows are compared afresh.
    ApplyOutcome apply(const std::vector<int>& checkedTags);
    // What Apply did, for the message that ends it: how many values it applied, then each tag it
    // did not apply with the reason. Empty when nothing was checked.
    QString applySummary(const ApplyOutcome& outcome) const;

private:
    struct Side {
        SourceKind kind = SourceKind::Program;
        QString path;
        std::unique_ptr<SourceTable> table;  // File and Presets; Plan, made afresh at each comparison
    };
    void makePlanTables();
    static std::size_t index(int side) { return side == 0 ? 0 : 1; }
    const ParameterModel& tableOf(int side) const;
    bool isOnline() const;
    bool readDrive(const QString& lostText);
    void compareNow();
    // Online, the program side shows what the drive sent where the link rules changed it.
    void showDriveValues();
    void noteDriveValues();
    void reportLinkLost(const std::vector<int>& written);
    bool confirmModelChange(std::int32_t value);

    // What the program's side was when the rows were last made or looked at.
    struct ProgramMark {
        bool online = false;
        int paramsUB = -1;
        std::vector<std::int32_t> values;  // the settable tags'
        std::vector<std::int32_t> driveValues;  // the read-only tags' and the clock's
        friend bool operator==(const ProgramMark&, const ProgramMark&) = default;
    };
    ProgramMark programMark() const;
    bool usesProgram() const { return kind(0) == SourceKind::Program || kind(1) == SourceKind::Program; }

    ParameterModel& program_;
    OnlineController* online_;
    std::function<std::optional<QString>()> pickFile_;
    std::array<Side, 2> sides_;
    std::vector<CompareRow> rows_;
    std::map<int, QString> refusals_;  // the drive's message for a write it refused, by tag
    ProgramMark mark_;
    bool outOfDate_ = false;
    std::vector<RuleChange> driveValues_;  // of the last read of the drive
    std::optional<ComparePlan> plan_;
};

}  // namespace vantrel::compare
