/*
 * Shows two parameter sources side by side in a tree list and applies the checked rows through a
 * CompareSession, which owns the rows, the sources and the writes. Every change of source, refresh
 * or apply goes to the session and then through showNotes and showRows. showRows keeps the list,
 * the count and the buttons' enabled state in step with the session's rows and the view options.
 * shown_ holds indices into the session's rows for the rows on screen, and checked_ holds tags.
 * Export and the listing interface both read shown_, so they follow the filter and order on
 * screen. busy_ keeps followProgram off the rows while a read, write or dialog runs, and filling_
 * keeps itemChanged from reacting to the list being filled.
 */
#include "compare/ui/FormCompare.h"

#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "jet/AtomicWrite.h"
#include "link/OnlineController.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterModel.h"
#include "widgets/DialogLayout.h"
#include "widgets/ExportFileDialog.h"
#include "widgets/FocusedButton.h"
#include "widgets/SelectAllText.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QFile>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace vantrel::compare {
namespace {

// The order of each source list.
enum SourceIndex { kProgramItem = 0, kFileItem = 1, kPresetsItem = 2, kPlanItem = 3 };

// With auto-default off, a focused button does not become the window's default button.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The tag's column: numbers stand right, so that they line up whether or not a check box
// stands before them.
constexpr Qt::Alignment kTagAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Returns one text per column in CompareColumn order. Both the list items and the printed listing
// use it, so both show the same texts.
QStringList cellTexts(const CompareRow& row)
{
    QStringList texts;
    for (int c = 0; c < kCompareColumnCount; ++c)
        texts << compareCellText(row, static_cast<CompareColumn>(c));
    return texts;
}

}  // namespace

// Builds the widgets, connects them, and sets the tab order. It ends with showRows so the captions
// and button states reflect the session from the start.
FormCompare::FormCompare(ParameterModel& model, OnlineController* online, HelpSeam* help, CompareWindowHooks hooks,
                         QWidget* parent)
    : QWidget(parent), model_(model), online_(online), session_(model, online, hooks.pickFile),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("FormCompare"));
    setWindowTitle(QStringLiteral("Compare"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));

    auto* sourceRow = new QHBoxLayout;
    // The letters leave the main window's menus theirs (File, Tools...).
    const QString sourceCaptions[] = {QStringLiteral("F&irst:"), QStringLiteral("Seco&nd:")};
    for (int side = 0; side < 2; ++side) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("ComboSource(%1)").arg(side));
        combo->addItems({QStringLiteral("Program"), QStringLiteral("File..."), QStringLiteral("Presets")});
        // Side 0 starts on Program and side 1 on File.... The activated signal used below fires
        // only on a user's choice, so setCurrentIndex here, in sourceChosen and in compareWithPlan
        // never re-enters sourceChosen.
        combo->setCurrentIndex(side == 0 ? kProgramItem : kFileItem);
        auto* label = new QLabel(sourceCaptions[side], this);
        label->setBuddy(combo);
        sourceRow->addWidget(label);
        sourceRow->addWidget(combo);
        sourceRow->addSpacing(12);
        sources_[side] = combo;
        // Chosen again, File... asks for another file.
        connect(combo, &QComboBox::activated, this, [this, side](int index) { sourceChosen(side, index); });
    }
    sourceRow->addStretch(1);

    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("LabelNotes"));
    notes_->setWordWrap(true);
    // Stays hidden until showNotes has text for it.
    notes_->hide();

    auto* filterRow = new QHBoxLayout;
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("TextFilter"));
    selectAllOnFocus(filter_);
    auto* filterLabel = new QLabel(QStringLiteral("Filt&er:"), this);
    filterLabel->setBuddy(filter_);
    allRows_ = new QCheckBox(QStringLiteral("Show &All Rows"), this);
    allRows_->setObjectName(QStringLiteral("CheckAllRows"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("LabelCount"));
    // The minimum width fits four-digit counts, so the filter row does not shift as the count
    // changes.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("0000 differ of 0000")));
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);
    filterRow->addSpacing(12);
    filterRow->addWidget(allRows_);
    filterRow->addSpacing(12);
    filterRow->addWidget(count_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ListView"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(false);  // the order is the core's, so print and export follow it
    list_->setColumnCount(kCompareColumnCount);
    list_->header()->setSectionsClickable(true);
    list_->header()->setSortIndicatorShown(false);
    const int widths[] = {1000, 3600, 1400, 1400, 3000};  // the tag with its check box
    for (int c = 0; c < kCompareColumnCount; ++c)
        list_->setColumnWidth(c, twips(0, 0, widths[c], 0).width());
    list_->headerItem()->setTextAlignment(0, kTagAlignment);
    // Lets eventFilter take Space in any column of the list.
    list_->installEventFilter(this);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &FormCompare::headerClicked);
    connect(list_, &QTreeWidget::itemChanged, this, &FormCompare::itemChanged);

    checkAll_ = button(QStringLiteral("&Check All"), "CommandCheckAll", this);
    clearAll_ = button(QStringLiteral("C&lear All"), "CommandClearAll", this);
    apply_ = button(QStringLiteral("A&pply Checked"), "CommandApply", this);
    refresh_ = button(QStringLiteral("&Refresh"), "CommandRefresh", this);
    export_ = button(QStringLiteral("E&xport..."), "CommandExport", this);
    close_ = button(QStringLiteral("Close"), "CommandClose", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {checkAll_, clearAll_, apply_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {refresh_, export_, close_})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addWidget(notes_);
    layout->addLayout(filterRow);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // Filter and all-rows only change the view options and redraw. Nothing is read again.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        view_.filter = text;
        showRows();
    });
    connect(allRows_, &QCheckBox::toggled, this, [this](bool all) {
        view_.allRows = all;
        showRows();
    });
    connect(checkAll_, &QPushButton::clicked, this, [this] { setAllChecks(true); });
    connect(clearAll_, &QPushButton::clicked, this, [this] { setAllChecks(false); });
    connect(apply_, &QPushButton::clicked, this, &FormCompare::applyChecked);
    connect(refresh_, &QPushButton::clicked, this, &FormCompare::refresh);
    connect(export_, &QPushButton::clicked, this, &FormCompare::exportRows);
    // Inside the work area the window is a sub-window's widget, so the sub-window frame is closed.
    // Otherwise the widget closes itself.
    connect(close_, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    if (help)
        installHelpKey(this, QString::fromLatin1(topic::Compare), *help);

    QWidget* const order[] = {sources_[0], sources_[1], filter_, allRows_, list_, checkAll_,
                                    clearAll_,   apply_,      refresh_, export_, close_};
    // Chains each widget to the next in the array's order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    showRows();
}

FormCompare::~FormCompare() = default;

QSize FormCompare::sizeHint() const
{
    // A preferred size of 10800 by 6000 twips.
    const QRect r = twips(0, 0, 10800, 6000);
    return r.size();
}

void FormCompare::start()
{
    {
        // busy_ covers the file dialog, so a tick in the meantime leaves the rows alone. The flag
        // is back to false before refresh, which sets its own.
        const QScopedValueRollback busy(busy_, true);
        session_.chooseFile(1);
    }
    // Runs whether or not a file was chosen, so the window shows the session's current state.
    refresh();
}

void FormCompare::refresh()
{
    {
        const QScopedValueRollback busy(busy_, true);
        // Online means a controller is present and reports a live link.
        const bool online = model_.seam().online && model_.seam().online->isOnline();
        // The wait cursor lives only to the end of the block, so it is gone before the notes and
        // rows are redrawn.
        std::optional<WaitCursor> wait;
        if (!online)
            wait.emplace();  // online the read's progress window shows the wait
        session_.refresh();
    }
    showNotes();
    showRows();
}

void FormCompare::followProgram()
{
    // A tick during a read, write or dialog would redraw rows the session is still changing.
    if (busy_)
        return;
    // None means the program's side did not change, so nothing is redrawn.
    if (session_.followProgram() == CompareSession::ProgramChange::None)
        return;
    showNotes();
    showRows();
}

void FormCompare::sourceChosen(int side, int index)
{
    // The previous kind is kept so a cancelled choice can put the combo back.
    const SourceKind before = session_.kind(side);
    bool changed = true;
    switch (index) {
    // Program and Presets always count as a change. File... counts only when a file was read.
    case kProgramItem: session_.useProgram(side); break;
    case kPresetsItem: session_.usePresets(side); break;
    case kFileItem: {
        // busy_ holds the tick off while the file dialog is open.
        const QScopedValueRollback busy(busy_, true);
        changed = session_.chooseFile(side);
        break;
    }
    case kPlanItem: changed = session_.usePlan(side); break;
    default: changed = false; break;
    }
    if (!changed) {
        // Cancelled or unreadable: the side keeps what it had.
        const int kept = before == SourceKind::Program   ? kProgramItem
                         : before == SourceKind::Presets ? kPresetsItem
                         : before == SourceKind::Plan    ? kPlanItem
                                                         : kFileItem;
        // For example, a side showing a file whose File... choice is cancelled goes back to index
        // 1. setCurrentIndex emits no activated, so this does not loop.
        sources_[side]->setCurrentIndex(kept);
        return;
    }
    refresh();
}

void FormCompare::compareWithPlan(ComparePlan plan)
{
    // The label is copied before the plan is moved into the session.
    const QString label = plan.label;
    session_.useProgram(0);
    sources_[0]->setCurrentIndex(kProgramItem);
    session_.usePlan(1, std::move(plan));
    // The plan item is appended to each combo as the fourth entry the first time. Later plans
    // rename it, so there is only ever one plan entry.
    for (QComboBox* combo : sources_) {
        if (combo->count() > kPlanItem)
            combo->setItemText(kPlanItem, label);
        else
            combo->addItem(label);
    }
    sources_[1]->setCurrentIndex(kPlanItem);
    // Checks from the previous comparison would name tags of other rows.
    checked_.clear();
    refresh();
}

QStringList FormCompare::captions() const
{
    // The two value columns are headed by the sources' labels.
    return {QStringLiteral("Tag"), QStringLiteral("Name"), session_.label(0), session_.label(1), QStringLiteral("Reason")};
}

void FormCompare::showNotes()
{
    // The session's notes come first, then a prompt when either side has no file. The out-of-date
    // warning is put ahead of all of them.
    QStringList notes = session_.notes();
    if (!session_.hasFile(0) || !session_.hasFile(1))
        notes << QStringLiteral("Choose a parameter file to compare with.");
    if (session_.outOfDate())
        notes.prepend(QStringLiteral("Out of date: the program's values have changed since the drive was read. "
                                     "Refresh reads the drive again."));
    notes_->setText(notes.join(QLatin1Char('\n')));
    // With no notes the label is hidden, so it takes no room.
    notes_->setVisible(!notes.isEmpty());
}

// Called while filling_ is set, because setting the check state emits itemChanged.
void FormCompare::fillItem(QTreeWidgetItem* item, const CompareRow& row) const
{
    const QStringList texts = cellTexts(row);
    for (int c = 0; c < kCompareColumnCount; ++c)
        item->setText(c, texts[c]);
    item->setTextAlignment(0, kTagAlignment);
    // The whole reason, however narrow the column.
    item->setToolTip(static_cast<int>(CompareColumn::Reason), row.reason);
    // Only applicable rows get a check box. It is ticked when checked_ has the row's tag.
    if (row.applicable) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked_.count(row.tag) ? Qt::Checked : Qt::Unchecked);
    } else {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        // Clearing the check-state data takes the box away, so a row that stops being applicable
        // loses its check box.
        item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

// Widens the Reason column to the longest reason shown, with a floor of 3000 twips. It never
// narrows it, so a width the user dragged wider stays.
void FormCompare::fitReasonColumn()
{
    const int column = static_cast<int>(CompareColumn::Reason);
    const QFontMetrics metrics(list_->font());
    int widest = metrics.horizontalAdvance(list_->headerItem()->text(column));
    // Only the rows on screen count, so a filter can leave the column narrower.
    for (const int i : shown_)
        widest = std::max(widest, metrics.horizontalAdvance(session_.rows()[static_cast<std::size_t>(i)].reason));
    // The cell's margins on either side, as the style draws them.
    const int margins = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) +
                        metrics.averageCharWidth();
    const int fitting = std::max(twips(0, 0, 3000, 0).width(), widest + margins);
    if (list_->columnWidth(column) < fitting)
        list_->setColumnWidth(column, fitting);
}

void FormCompare::showRows()
{
    const std::vector<CompareRow>& rows = session_.rows();
    // Checks belong to rows that can still be applied.
    for (auto it = checked_.begin(); it != checked_.end();) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const CompareRow& r) { return r.tag == *it; });
        // A tag whose row is gone or no longer applicable loses its check. For example, after an
        // apply the written rows may no longer differ. erase returns the next element, so the loop
        // does not skip one.
        it = row != rows.end() && row->applicable ? std::next(it) : checked_.erase(it);
    }
    // shownRows applies the filter, the all-rows option and the sort column. The list's own
    // sorting is off.
    shown_ = shownRows(rows, view_);
    // Keeps itemChanged from reading the checks set during the fill as user clicks.
    filling_ = true;
    list_->setUpdatesEnabled(false);
    list_->setHeaderLabels(captions());
    list_->headerItem()->setTextAlignment(0, kTagAlignment);
    // The same rows in the same order (the program's side followed): changed in place, so the
    // list keeps its scroll position and current cell.
    bool same = list_->topLevelItemCount() == static_cast<int>(shown_.size());
    // Sameness is judged by the tag in each item's first column against the tag of each shown row,
    // position by position.
    for (int k = 0; same && k < list_->topLevelItemCount(); ++k)
        same = list_->topLevelItem(k)->text(0).toInt() == rows[static_cast<std::size_t>(shown_[static_cast<std::size_t>(k)])].tag;
    if (same) {
        for (int k = 0; k < list_->topLevelItemCount(); ++k)
            fillItem(list_->topLevelItem(k), rows[static_cast<std::size_t>(shown_[static_cast<std::size_t>(k)])]);
    } else {
        // The current tag is kept so the same row is current after the rebuild. -1 matches no row.
        const int current = list_->currentItem() ? list_->currentItem()->text(0).toInt() : -1;
        list_->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(shown_.size()));
        QTreeWidgetItem* again = nullptr;
        for (const int i : shown_) {
            const CompareRow& row = rows[static_cast<std::size_t>(i)];
            auto* item = new QTreeWidgetItem;
            fillItem(item, row);
            if (row.tag == current)
                again = item;
            items.append(item);
        }
        list_->addTopLevelItems(items);
        // Without that row, the first item becomes current with NoUpdate, so the keyboard has a
        // place without anything being selected.
        if (again)
            list_->setCurrentItem(again);
        else if (!items.isEmpty())
            list_->setCurrentItem(items.front(), 0, QItemSelectionModel::NoUpdate);
    }
    fitReasonColumn();
    list_->setUpdatesEnabled(true);
    filling_ = false;

    count_->setText(differCountText(rows));
    // Check All and Clear All need a session that can apply. Apply Checked also needs at least one
    // check.
    const bool canApply = session_.canApply();
    for (QPushButton* b : {checkAll_, clearAll_})
        b->setEnabled(canApply);
    apply_->setEnabled(canApply && !checked_.empty());
}

void FormCompare::headerClicked(int section)
{
    const auto column = static_cast<CompareColumn>(section);
    // Clicking the same column flips the direction, and a new column starts ascending.
    if (view_.sortColumn == column) {
        view_.descending = !view_.descending;
    } else {
        view_.sortColumn = column;
        view_.descending = false;
    }
    // The indicator is shown only once the user has sorted. The order itself comes from shownRows
    // through view_.
    list_->header()->setSortIndicatorShown(true);
    list_->header()->setSortIndicator(section, view_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    showRows();
}

void FormCompare::itemChanged(QTreeWidgetItem* item, int column)
{
    // Ignores the fill, columns other than the tag, and rows without a check box.
    if (filling_ || column != 0 || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    // The tag is read back from the first column's text.
    const int tag = item->text(0).toInt();
    if (item->checkState(0) == Qt::Checked)
        checked_.insert(tag);
    else
        checked_.erase(tag);
    // Only the Apply button depends on the checks, so no full redraw is needed.
    apply_->setEnabled(session_.canApply() && !checked_.empty());
}

void FormCompare::setAllChecks(bool check)
{
    // The rows shown: a filter narrows what Check All takes. The drive model is never taken
    // with the others: its rule resets the motor current and its limits, so it is checked alone.
    for (const int i : shown_) {
        const CompareRow& row = session_.rows()[static_cast<std::size_t>(i)];
        // Clearing still takes the drive model, because the exclusion applies only when checking.
        if (!row.applicable || (check && row.tag == TagDriveModel))
            continue;
        if (check)
            checked_.insert(row.tag);
        else
            checked_.erase(row.tag);
    }
    showRows();
}

void FormCompare::applyChecked()
{
    if (checked_.empty() || !session_.canApply())
        return;
    // checked_ is ordered, so the tags go to the session in ascending order.
    const std::vector<int> tags(checked_.begin(), checked_.end());
    CompareSession::ApplyOutcome outcome;
    {
        const QScopedValueRollback busy(busy_, true);
        const bool online = model_.seam().online && model_.seam().online->isOnline();
        std::optional<WaitCursor> wait;
        if (!online)
            wait.emplace();
        // Tags that were written lose their check. The rest stay checked so they can be applied
        // again.
        outcome = session_.apply(tags);
        for (const int tag : outcome.written)
            checked_.erase(tag);
    }
    showNotes();
    showRows();
    // A lost link has had its own message, naming what was written.
    const QString summary = session_.applySummary(outcome);
    // The summary box is shown under busy_, so ticks wait while it is open. It uses an exclamation
    // icon when the session gave reasons for rows not written.
    if (!outcome.linkLost && !summary.isEmpty()) {
        const QScopedValueRollback busy(busy_, true);
        model_.seam().messages->message(QStringLiteral("Apply Checked"), summary,
                                        outcome.reasons.empty() ? MessageIcon::Information : MessageIcon::Exclamation,
                                        MessageButtons::Ok);
    }
}

void FormCompare::exportRows()
{
    std::optional<QString> path;
    // A set hook replaces the export dialog entirely.
    if (hooks_.pickExportFile) {
        path = hooks_.pickExportFile();
    } else {
        const QScopedValueRollback busy(busy_, true);
        // "Program vs site 2024-05-01.csv": what was compared, and when.
        const auto stem = [this](int side) {
            // A file side contributes only its base name, for example "/data/site 2.qel" gives
            // "site 2". Other sides contribute their label.
            return session_.kind(side) == SourceKind::File ? QFileInfo(session_.label(side)).completeBaseName()
                                                           : session_.label(side);
        };
        path = chooseExportFile(this, QStringLiteral("Export"), QStringLiteral("CSV Files (*.csv)"),
                                exportFileName(stem(0) + QStringLiteral(" vs ") + stem(1), QDate::currentDate()));
    }
    if (!path)
        return;
    // The writer of parameter files and the other exports: the system's reason when it fails
    // (a full disk is "No space left on device", never "Unknown error").
    const QByteArray bytes = compareCsv(session_.rows(), shown_, captions(), view_.allRows).toUtf8();
    // encodeName gives the path in the local file-name encoding for std::filesystem.
    const auto written = jet::writeFileAtomically(
        std::filesystem::path(QFile::encodeName(*path).toStdString()),
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    // The error text comes from reasonOf for the failed write and path.
    if (!written) {
        model_.seam().messages->message(
            kAppTitle, QStringLiteral("Could not write '%1': %2.").arg(*path, reasonOf(written.error(), *path)),
            MessageIcon::Exclamation, MessageButtons::Ok);
    }
}

std::optional<ListingRowList> FormCompare::shownParameterRows() const
{
    ListingRowList rows;
    rows.reserve(shown_.size());
    for (const int i : shown_) {
        const CompareRow& row = session_.rows()[static_cast<std::size_t>(i)];
        // Rows go out in the order and filter shown.
        QStringList texts = cellTexts(row);
        // Among every row, the ones that differ are marked; the reason stays the note under it.
        if (view_.allRows)
            texts.insert(static_cast<int>(CompareColumn::Reason), row.differs ? QStringLiteral("Yes") : QString());
        rows.push_back(texts);
    }
    return rows;
}

QStringList FormCompare::shownHeadings() const
{
    QStringList headings{QStringLiteral("Tag"), QStringLiteral("Parameter Name"), session_.label(0), session_.label(1)};
    // With all rows, a Differs heading matches the Yes column that shownParameterRows inserts.
    // There is no heading for the reason.
    if (view_.allRows)
        headings << QStringLiteral("Differs");
    return headings;
}

QString FormCompare::sideText(int side) const
{
    switch (session_.kind(side)) {
    case SourceKind::Program:
        // The program side names its table source, with the port's device path when there is an
        // online controller.
        return QStringLiteral("Program (") +
               tableSourceText(model_, online_ ? online_->commPort().devicePath() : QString()) + QLatin1Char(')');
    case SourceKind::File: return QDir::toNativeSeparators(session_.path(side));
    case SourceKind::Presets:
    case SourceKind::Plan: return session_.label(side);
    }
    // Any kind outside the cases gives an empty text.
    return {};
}

QStringList FormCompare::shownSources() const
{
    // The count line is the same text as the window's count label.
    return {QStringLiteral("First: ") + sideText(0), QStringLiteral("Second: ") + sideText(1),
            differCountText(session_.rows())};
}

QString FormCompare::shownTitle() const
{
    // The title uses the short labels, not the full paths of sideText.
    return QStringLiteral("Compare %1 with %2").arg(session_.label(0), session_.label(1));
}

bool FormCompare::eventFilter(QObject* watched, QEvent* event)
{
    // Space checks the current row from whichever cell has the keyboard; the list alone would
    // take it only in the tag's column, where the check box is.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        // Only plain Space on a checkable current item is taken. Anything else goes to the base
        // filter.
        const auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* item = list_->currentItem();
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && item &&
            (item->flags() & Qt::ItemIsUserCheckable)) {
            // setCheckState emits itemChanged, which updates checked_ and the Apply button.
            // Returning true keeps the list from toggling the box a second time.
            item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormCompare::keyPressEvent(QKeyEvent* event)
{
    // A key pressFocusedButton takes goes no further.
    if (pressFocusedButton(*this, *event))
        return;
    QWidget::keyPressEvent(event);
}

}  // namespace vantrel::compare
