/*
 * A window that lists the change journal and starts take-backs from it. The filter fields become a
 * JournalFilter in applyFilter, and the table model reads matching entries from the store with it.
 * The selected rows, or a time, go through planTakeBack or planBackTo. showPlan checks the plan's
 * model and port against the program's drive, then gives it to the hooks to show and apply. Export
 * and the print methods read the store again with the filter in force. A null store means the
 * journal could not be opened: the buttons that need it are disabled and the open error is shown.
 */
#include "journal/ui/FormChangeJournal.h"

#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "jet/AtomicWrite.h"
#include "journal/JournalFields.h"
#include "journal/JournalRecorder.h"
#include "journal/ui/JournalTableModel.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterModel.h"
#include "model/TagList.h"
#include "widgets/DialogLayout.h"
#include "widgets/ExportFileDialog.h"
#include "widgets/SelectAllText.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>

namespace vantrel::journal {

namespace {

// The source name handed to hooks_.showPlan with a plan, telling the two kinds of take-back apart.
const QString kTakeBackSource = QStringLiteral("Change Journal: Take Back");
const QString kBackToSource = QStringLiteral("Change Journal: Back To");
const QString kHelpTopic = QString::fromLatin1(topic::ChangeJournal);

// Auto-default is turned off, so Return in a filter field runs that field's returnPressed handler
// and nothing else.
QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A filter field with a clear button that selects all its text on focus, so typing replaces the
// old value.
QLineEdit* field(const char* name, const QString& placeholder, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(placeholder);
    e->setClearButtonEnabled(true);
    selectAllOnFocus(e);
    return e;
}

// The columns printed, in order; the action, the drive and who wrote go in the note under a row.
constexpr int kPrinted[] = {JournalTableModel::Time, JournalTableModel::Source, JournalTableModel::Tag,
                            JournalTableModel::Name, JournalTableModel::Before, JournalTableModel::After,
                            JournalTableModel::Result};

}  // namespace

FormChangeJournal::FormChangeJournal(ParameterModel& model, JournalStore* store, HelpSeam* help,
                                     ChangeJournalHooks hooks, QString openError, QWidget* parent)
    : QWidget(parent), model_(model), store_(store), hooks_(std::move(hooks)), openError_(std::move(openError))
{
    setObjectName(QStringLiteral("FormChangeJournal"));
    setWindowTitle(QStringLiteral("Change Journal"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));

    drive_ = new QComboBox(this);
    drive_->setObjectName(QStringLiteral("ComboDrive"));
    // Editable so that any port can be typed. NoInsert keeps typed text out of the list of offered
    // ports.
    drive_->setEditable(true);
    drive_->setInsertPolicy(QComboBox::NoInsert);
    drive_->setMinimumContentsLength(14);
    drive_->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // the longest port offered
    drive_->lineEdit()->setPlaceholderText(QStringLiteral("every drive"));
    drive_->lineEdit()->setClearButtonEnabled(true);
    from_ = field("TextFrom", QStringLiteral("2026-12-16 10:15"), this);
    to_ = field("TextTo", QStringLiteral("2026-12-16 18:00"), this);
    tags_ = field("TextTags", QStringLiteral("101,230-233"), this);
    source_ = field("TextSource", QStringLiteral("e.g. Apply"), this);
    refresh_ = button(QStringLiteral("&Refresh"), "CommandRefresh", this);

    auto* filters = new QGridLayout;
    // Puts the label at column and its field at column + 1. The buddy makes the label's & letter
    // move focus to the field.
    const auto labelled = [&](const QString& caption, QWidget* w, int row, int column) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(w);
        filters->addWidget(label, row, column);
        filters->addWidget(w, row, column + 1);
    };
    // The letters leave the main window's menus theirs (File, Tools...).
    labelled(QStringLiteral("Dri&ve:"), drive_, 0, 0);
    labelled(QStringLiteral("Fro&m:"), from_, 0, 2);
    labelled(QStringLiteral("To&:"), to_, 0, 4);
    labelled(QStringLiteral("T&ags:"), tags_, 1, 0);
    labelled(QStringLiteral("Sour&ce:"), source_, 1, 2);
    // Refresh sits in column 5 of the second row, under the To field.
    filters->addWidget(refresh_, 1, 5);
    // Only the field columns stretch, so the labels keep their natural width.
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(5, 1);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("LabelNote"));
    note_->setWordWrap(true);
    // Hidden until say() is given some text.
    note_->hide();

    // The model gets the same store, which may be null.
    table_ = new JournalTableModel(store_, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("ListEntries"));
    view_->setModel(table_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(true);
    // One width in twips per logical column, indexed by the model's column number.
    const int widths[] = {600, 2400, 1800, 2400, 600, 2400, 1250, 1250, 1900};
    for (int c = 0; c < JournalTableModel::ColumnCount; ++c)
        view_->setColumnWidth(c, twips(0, 0, widths[c], 0).width());
    // What a row changed comes before where and by what, so that the opening width shows it; the
    // export and the printout keep the model's order.
    const int shown[] = {JournalTableModel::Action, JournalTableModel::Time,  JournalTableModel::Tag,
                         JournalTableModel::Name,   JournalTableModel::Before, JournalTableModel::After,
                         JournalTableModel::Result, JournalTableModel::Drive,  JournalTableModel::Source};
    // moveSection takes a visual index, so each column's current position is looked up first.
    // Columns are placed left to right, so moving a later one never shifts the ones already
    // placed.
    for (int at = 0; at < JournalTableModel::ColumnCount; ++at)
        view_->horizontalHeader()->moveSection(view_->horizontalHeader()->visualIndex(shown[at]), at);

    takeBack_ = button(QStringLiteral("Take &Back"), "CommandTakeBack", this);
    takeBackActions_ = button(QStringLiteral("Take Back Ac&tions"), "CommandTakeBackActions", this);
    backToTime_ = field("TextBackTo", QStringLiteral("2026-12-16 10:15"), this);
    // Wide enough for a full time with milliseconds and a Z, plus four characters of room.
    backToTime_->setMinimumWidth(backToTime_->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-16T10:15:00.000Z")) +
                                 backToTime_->fontMetrics().averageCharWidth() * 4);
    backTo_ = button(QStringLiteral("Back T&o..."), "CommandBackTo", this);
    export_ = button(QStringLiteral("E&xport CSV..."), "CommandExport", this);
    print_ = button(QStringLiteral("&Print..."), "CommandPrint", this);
    close_ = button(QStringLiteral("Close"), "CommandClose", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(takeBack_);
    buttons->addWidget(takeBackActions_);
    buttons->addSpacing(12);
    buttons->addWidget(backToTime_);
    buttons->addWidget(backTo_);
    buttons->addStretch(1);
    for (QPushButton* b : {export_, print_, close_})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(note_);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);

    // Return in any filter field, including the drive box's editor, applies the filters.
    for (QLineEdit* e : {from_, to_, tags_, source_, drive_->lineEdit()})
        connect(e, &QLineEdit::returnPressed, this, &FormChangeJournal::applyFilter);
    // activated fires when a port is picked from the list.
    connect(drive_, &QComboBox::activated, this, [this] { applyFilter(); });
    connect(refresh_, &QPushButton::clicked, this, &FormChangeJournal::applyFilter);
    connect(takeBack_, &QPushButton::clicked, this, [this] { takeBack(false); });
    connect(takeBackActions_, &QPushButton::clicked, this, [this] { takeBack(true); });
    connect(backTo_, &QPushButton::clicked, this, &FormChangeJournal::backTo);
    connect(backToTime_, &QLineEdit::returnPressed, this, &FormChangeJournal::backTo);
    connect(export_, &QPushButton::clicked, this, &FormChangeJournal::exportEntries);
    connect(print_, &QPushButton::clicked, this, [this] {
        if (hooks_.print)
            hooks_.print();
    });
    // When the form is hosted in an MDI subwindow, the subwindow is what must close.
    connect(close_, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    // A model reset clears the selection, so the buttons are refreshed on a reset as well as on
    // selection changes.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FormChangeJournal::updateButtons);
    connect(table_, &QAbstractItemModel::modelReset, this, &FormChangeJournal::updateButtons);
    if (help)
        installHelpKey(this, kHelpTopic, *help);

    QWidget* const order[] = {drive_, from_, to_, tags_, source_, refresh_, view_, takeBack_, takeBackActions_,
                              backToTime_, backTo_, export_, print_, close_};
    // Chains the widgets in the order of the array, one pair at a time.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The first load runs before the port list is built, because the list is filled from the rows
    // it loads.
    applyFilter();
    // The drives the newest entries name, and the program's own, to choose from.
    std::set<QString> ports;
    if (hooks_.port && !hooks_.port().isEmpty())
        ports.insert(hooks_.port());
    // Only the rows the table holds after the first load are used, not every entry in the store.
    for (int row = 0; row < table_->rowCount(); ++row)
        ports.insert(table_->entry(row).drive.port);
    // Starts at the minimum of 14 set above. Each port adds 2 characters of room, so a
    // 20-character port asks for 22.
    qsizetype longest = 14;
    for (const QString& port : ports) {
        drive_->addItem(port);
        longest = std::max(longest, port.size() + 2);
    }
    drive_->setMinimumContentsLength(static_cast<int>(longest));
    // Adding the first item makes it current, so the index and text are cleared. The box then
    // matches the unfiltered list already loaded.
    drive_->setCurrentIndex(-1);
    drive_->setEditText({});
}

FormChangeJournal::~FormChangeJournal() = default;

QSize FormChangeJournal::sizeHint() const { return twips(0, 0, 12600, 6600).size(); }

void FormChangeJournal::say(const QString& text)
{
    note_->setText(text);
    // Empty text hides the note instead of leaving a blank line.
    note_->setVisible(!text.isEmpty());
}

void FormChangeJournal::message(const QString& text)
{
    // Without a message prompt the text is dropped without being shown.
    if (MessagePrompt* messages = model_.seam().messages)
        messages->message(QStringLiteral("Change Journal"), text, MessageIcon::Exclamation, MessageButtons::Ok);
}

void FormChangeJournal::updateButtons()
{
    const bool any = view_->selectionModel()->hasSelection();
    // Back To needs only the store, since it reads its time from its own field, not from the
    // selection.
    takeBack_->setEnabled(any && store_);
    takeBackActions_->setEnabled(any && store_);
    backTo_->setEnabled(store_ != nullptr);
}

bool FormChangeJournal::applyFilter()
{
    // Without a store the table is left as it is, and the reason given by the opening is shown.
    if (!store_) {
        say(openError_.isEmpty() ? QStringLiteral("The change journal cannot be read.") : openError_);
        return false;
    }
    JournalFilter filter;
    QStringList wrong;
    // A blank field leaves its bound unset. Unparseable text leaves it unset too and adds a line
    // to the error list.
    const auto time = [&](QLineEdit* e, std::optional<qint64>& into, const QString& what) {
        if (e->text().trimmed().isEmpty())
            return;
        into = parseJournalTime(e->text());
        if (!into)
            wrong << QStringLiteral("%1 %2 is not a time (2026-12-16 10:15, or 2026-12-16T10:15:00Z)").arg(what, e->text());
    };
    time(from_, filter.sinceMs, QStringLiteral("From:"));
    time(to_, filter.untilMs, QStringLiteral("To:"));
    // An empty tag list means no tag filter, not "no tags".
    if (!tags_->text().trimmed().isEmpty()) {
        TagListParse list = parseTagList(tags_->text());
        if (list.ok())
            filter.tags = std::move(list.tags);
        else
            wrong << QStringLiteral("Tags: %1 (e.g. 101,230-233)").arg(list.error);
    }
    // The port matches exactly as typed after trimming. Empty means every drive.
    filter.port = drive_->currentText().trimmed();
    filter.source = source_->text().trimmed();
    // Each wrong field gives a line, and a full stop closes the last one.
    if (!wrong.isEmpty()) {
        // The list keeps what it showed: a half-typed field never empties it.
        say(wrong.join(QLatin1Char('\n')) + QStringLiteral("."));
        return false;
    }
    table_->setFilter(filter);
    // An empty result after a store error may come from a failed read rather than from the filter,
    // so the error is shown instead of "No entry matches".
    if (!store_->lastError().isEmpty() && table_->rowCount() == 0)
        say(store_->lastError());
    else
        say(table_->rowCount() == 0 ? QStringLiteral("No entry matches.") : QString());
    return true;
}

void FormChangeJournal::takeBack(bool wholeActions)
{
    if (!store_)
        return;
    std::vector<qint64> actions;
    std::vector<qint64> entries;
    // Several selected rows can share an action. Each id is collected once, so no action or entry
    // is asked for twice.
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        const JournalEntry& e = table_->entry(index.row());
        // Only one of the two lists is filled: action ids when taking back whole actions, entry
        // ids otherwise.
        auto& into = wholeActions ? actions : entries;
        const qint64 id = wholeActions ? e.action : e.id;
        if (std::find(into.begin(), into.end(), id) == into.end())
            into.push_back(id);
    }
    // With nothing selected nothing happens, and no message is shown.
    if (actions.empty() && entries.empty())
        return;
    showPlan(planTakeBack(*store_, actions, entries), kTakeBackSource);
}

void FormChangeJournal::backTo()
{
    if (!store_)
        return;
    // Blank or unparseable text gives a message and puts focus back in the field.
    const std::optional<qint64> time = parseJournalTime(backToTime_->text());
    if (!time) {
        message(QStringLiteral("%1 is not a time: type it as 2026-12-16 10:15 (local time) or 2026-12-16T10:15:00Z.")
                    .arg(backToTime_->text()));
        backToTime_->setFocus();
        return;
    }
    // Without a port hook the port is empty, and planBackTo then takes every drive's entries.
    const QString port = hooks_.port ? hooks_.port() : QString();
    showPlan(planBackTo(*store_, port, *time), kBackToSource);
}

void FormChangeJournal::showPlan(const TakeBackPlan& plan, const QString& source)
{
    // Selection errors (unknown ids, several drives, nothing taken) are shown, and nothing goes
    // further.
    if (!plan.error.isEmpty()) {
        message(plan.error);
        return;
    }
    // The values before belong to the model the changes went to: another model's tags mean
    // other things.
    const QString model = JournalRecorder::identityOf(model_, {}, {}).model;
    if (!plan.model.isEmpty() && plan.model != model) {
        message(QStringLiteral("The changes went to a drive of model %1; the program's drive is a %2. Nothing is "
                               "taken back.")
                    .arg(plan.model, model.isEmpty() ? QStringLiteral("drive of no known model") : model));
        return;
    }
    // A drive moved to another port is the same drive; another drive on the program's port is
    // not: the user says which it is.
    const QString port = hooks_.port ? hooks_.port() : QString();
    // Skipped when the program names no port. A No, or no prompt to ask with, cancels the
    // take-back.
    if (!port.isEmpty() && plan.port != port) {
        MessagePrompt* messages = model_.seam().messages;
        const QString text = QStringLiteral("The changes went to the drive on %1; the program's drive is on %2. "
                                            "Take them back on the drive on %2?")
                                 .arg(plan.port, port);
        if (!messages ||
            messages->message(QStringLiteral("Change Journal"), text, MessageIcon::Question, MessageButtons::YesNo) !=
                MessageResult::Yes)
            return;
    }
    // Without a showPlan hook a plan that passes every check is simply dropped.
    if (hooks_.showPlan)
        hooks_.showPlan(plan, source);
}

void FormChangeJournal::exportEntries()
{
    if (!store_)
        return;
    std::optional<QString> path;
    // A hook, when set, picks the file instead of the export dialog.
    if (hooks_.pickExportFile)
        path = hooks_.pickExportFile();
    else
        path = chooseExportFile(this, QStringLiteral("Export"), QStringLiteral("CSV Files (*.csv)"),
                                exportFileName(QStringLiteral("Change Journal"), QDate::currentDate()));
    if (!path)
        return;
    std::vector<JournalEntry> all;
    {
        // The wait cursor lasts only for the read, not for the write that follows.
        WaitCursor wait;
        // Every entry the filter matches, oldest first, as vantrel-cli journal lists them.
        all = store_->entries(table_->filter());
    }
    const QByteArray bytes = journalCsv(all).toUtf8();
    // QFile::encodeName gives the path in the file system's encoding. The file is replaced in one
    // step, and a failed write is reported with its reason.
    const auto written = jet::writeFileAtomically(
        std::filesystem::path(QFile::encodeName(*path).toStdString()),
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (!written)
        message(QStringLiteral("Could not write '%1': %2.").arg(*path, reasonOf(written.error(), *path)));
}

// Times and tags are described as the fields show them. Port and source come from the filter the
// table is using.
QString FormChangeJournal::filterText() const
{
    const JournalFilter& f = table_->filter();
    QStringList parts;
    if (!f.port.isEmpty())
        parts << QStringLiteral("drive %1").arg(f.port);
    if (!from_->text().trimmed().isEmpty())
        parts << QStringLiteral("from %1").arg(from_->text().trimmed());
    if (!to_->text().trimmed().isEmpty())
        parts << QStringLiteral("to %1").arg(to_->text().trimmed());
    if (!f.tags.empty())
        parts << QStringLiteral("tags %1").arg(tags_->text().trimmed());
    if (!f.source.isEmpty())
        parts << QStringLiteral("source %1").arg(f.source);
    return parts.isEmpty() ? QStringLiteral("every entry") : parts.join(QStringLiteral(", "));
}

// Reads every matching entry again, newest first, for the printout. No store gives an empty list,
// not nullopt.
std::optional<ListingRowList> FormChangeJournal::shownParameterRows() const
{
    ListingRowList rows;
    if (!store_)
        return rows;
    JournalPage newest;
    newest.newestFirst = true;
    // Each row holds the kPrinted cells in order, plus one cell for the note.
    for (const JournalEntry& e : store_->entries(table_->filter(), newest)) {
        QStringList texts;
        for (const int c : kPrinted)
            texts << JournalTableModel::cellText(e, c);
        // The note under the row: the action, the drive and who wrote, where known.
        QStringList note{QStringLiteral("Action %1").arg(e.action), JournalTableModel::cellText(e, JournalTableModel::Drive)};
        // The user is shown as "user on host" when the host is known, and alone otherwise. Both
        // are left out when no user was recorded.
        if (!e.user.isEmpty())
            note << (e.host.isEmpty() ? e.user : QStringLiteral("%1 on %2").arg(e.user, e.host));
        texts << note.join(QStringLiteral(", "));
        rows.push_back(texts);
    }
    return rows;
}

QStringList FormChangeJournal::shownHeadings() const
{
    QStringList headings;
    // Headings follow the same kPrinted order as the cells of each printed row.
    for (const int c : kPrinted)
        headings << JournalTableModel::heading(c);
    return headings;
}

QStringList FormChangeJournal::shownSources() const
{
    // With no store, the journal line keeps its label and gives no path.
    return {QStringLiteral("Journal: ") + (store_ ? QDir::toNativeSeparators(store_->path()) : QString()),
            QStringLiteral("Entries: ") + filterText() + QStringLiteral(", newest first")};
}

// The printout's title is the same as the window's.
QString FormChangeJournal::shownTitle() const { return QStringLiteral("Change Journal"); }

}  // namespace vantrel::journal
