/*
 * Serves journal entries to a view one page at a time. reload replaces the rows with the first
 * kPageSize entries the filter matches, newest first, and fetchMore appends the next page, keyed
 * on the last row's id, until a short page marks the journal exhausted. Beside rows_ it keeps
 * shaded_, one flag per row that flips whenever the action changes, so both vectors must grow
 * together: data() indexes shaded_ by row. cellText and heading are static, so text can be made
 * from an entry without a model, and a null store gives an empty, exhausted table.
 */
#include "journal/ui/JournalTableModel.h"

#include <QBrush>
#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>

namespace vantrel::journal {

namespace {

// Unconfirmed, and any value outside the listed ones, falls out of the switch to the "sent, result
// unknown" text.
QString resultText(JournalResult result)
{
    switch (result) {
    case JournalResult::Confirmed: return QStringLiteral("confirmed");
    case JournalResult::Refused: return QStringLiteral("refused");
    case JournalResult::NotSent: return QStringLiteral("not sent");
    case JournalResult::Unconfirmed: break;
    }
    return QStringLiteral("sent, result unknown");
}

}  // namespace

JournalTableModel::JournalTableModel(JournalStore* store, QObject* parent) : QAbstractTableModel(parent), store_(store)
{
}

// Asks the store for at most kPageSize matching entries, newest first, and only those older than
// beforeId when it is given. Without a store it returns nothing, so reload leaves the table empty
// and exhausted.
std::vector<JournalEntry> JournalTableModel::page(std::optional<qint64> beforeId) const
{
    if (!store_)
        return {};
    JournalPage p;
    p.newestFirst = true;
    p.beforeId = beforeId;
    p.limit = kPageSize;
    return store_->entries(filter_, p);
}

void JournalTableModel::setFilter(const JournalFilter& filter)
{
    filter_ = filter;
    reload();
}

void JournalTableModel::reload()
{
    beginResetModel();
    rows_ = page(std::nullopt);
    // A page shorter than kPageSize means no entries remain. A page of exactly kPageSize allows
    // one more fetch, which may come back empty.
    exhausted_ = rows_.size() < static_cast<std::size_t>(kPageSize);
    shaded_.clear();
    // The first row is unshaded and each change of action flips the shade: actions 9, 9, 8, 7, 7
    // give shades off, off, on, off, off.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        shaded_.push_back(i == 0 ? false : (rows_[i].action == rows_[i - 1].action ? shaded_[i - 1] : !shaded_[i - 1]));
    endResetModel();
}

bool JournalTableModel::startsAction(int row) const
{
    // Row 0 has no row above it, so it always starts a group. Any other row starts one when its
    // action differs from the action of the row above.
    return row == 0 || rows_[static_cast<std::size_t>(row)].action != rows_[static_cast<std::size_t>(row - 1)].action;
}

int JournalTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// ColumnCount follows the last real column in the enum, so it counts the nine columns before it.
int JournalTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString JournalTableModel::heading(int column)
{
    switch (column) {
    case Action: return QStringLiteral("Action");
    case Time: return QStringLiteral("Time (UTC)");
    case Drive: return QStringLiteral("Drive");
    case Source: return QStringLiteral("Source");
    case Tag: return QStringLiteral("Tag");
    case Name: return QStringLiteral("Name");
    case Before: return QStringLiteral("Before");
    case After: return QStringLiteral("After");
    case Result: return QStringLiteral("Result");
    default: break;
    }
    return {};
}

QString JournalTableModel::cellText(const JournalEntry& e, int column)
{
    switch (column) {
    case Action: return QString::number(e.action);
    case Time:
        // Milliseconds since the epoch are shown in UTC to the millisecond: 0 becomes 1970-01-01
        // 00:00:00.000.
        return QDateTime::fromMSecsSinceEpoch(e.timeMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Drive:
        // A drive with a name reads "name (port)"; a drive without one shows only its port.
        return e.drive.driveName.isEmpty() ? e.drive.port
                                           : QStringLiteral("%1 (%2)").arg(e.drive.driveName, e.drive.port);
    case Source: return e.source;
    case Tag: return QString::number(e.tag);
    case Name: return e.name;
    // An entry with no raw before-value never read the old value, so "unknown" replaces the stored
    // text.
    case Before: return e.rawBefore ? e.before : QStringLiteral("unknown");
    case After: return e.sent;
    case Result: return resultText(e.result);
    default: break;
    }
    return {};
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const
{
    // Returns nothing for rows past the end, so the row lookups below stay in range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JournalEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The action is named where its group starts.
        if (index.column() == Action && !startsAction(index.row()))
            return QString();
        return cellText(e, index.column());
    case Qt::ToolTipRole:
        if (index.column() == Action || index.column() == Source)
            return QStringLiteral("Action %1: %2").arg(e.action).arg(e.source);
        if (index.column() == Drive)
            return QStringLiteral("%1, model %2, firmware %3 / %4; %5 on %6")
                .arg(cellText(e, Drive), e.drive.model, e.drive.firmware, e.drive.firmware2, e.user, e.host);
        if (index.column() == Before || index.column() == After)
            return QStringLiteral("raw %1").arg(index.column() == After ? QString::number(e.rawSent)
                                                : e.rawBefore                 ? QString::number(*e.rawBefore)
                                                                              : QStringLiteral("unknown"));
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Action || index.column() == Tag)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // Shaded groups take the palette's alternate base. Unshaded rows return no brush, so the
        // view's default background shows.
        if (shaded_[static_cast<std::size_t>(index.row())])
            return QGuiApplication::palette().brush(QPalette::AlternateBase);
        return {};
    default: break;
    }
    return {};
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return heading(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Only a reload can clear exhausted_ again once a short page has set it.
bool JournalTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !exhausted_; }

void JournalTableModel::fetchMore(const QModelIndex& parent)
{
    // The next page is keyed on the last row's id, so an empty table has nothing to continue from.
    if (parent.isValid() || exhausted_ || rows_.empty())
        return;
    std::vector<JournalEntry> more = page(rows_.back().id);
    exhausted_ = more.size() < static_cast<std::size_t>(kPageSize);
    if (more.empty())
        return;
    // New rows carry on the shading from the last existing row, so an action split across two
    // pages keeps one shade.
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
    for (JournalEntry& e : more) {
        const bool same = e.action == rows_.back().action;
        shaded_.push_back(same ? shaded_.back() : !shaded_.back());
        rows_.push_back(std::move(e));
    }
    endInsertRows();
}

}  // namespace vantrel::journal
