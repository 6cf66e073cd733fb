// The change journal as a table for the Change Journal window: the entries a filter matches,
// newest first, a page at a time from the store as the user scrolls (fetchMore), so that a
// journal of millions of entries opens on its first page. Entries of one action stand together
// and are grouped: the action is named on its first row, and the groups are shaded in turn.
#pragma once

#include "journal/JournalStore.h"

#include <QAbstractTableModel>

#include <vector>

namespace vantrel::journal {

class JournalTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Action = 0, Time, Drive, Source, Tag, Name, Before, After, Result, ColumnCount };
    static constexpr int kPageSize = 200;

    explicit JournalTableModel(JournalStore* store, QObject* parent = nullptr);

    // Shows the first page of the entries the filter matches.
    void setFilter(const JournalFilter& filter);
    const JournalFilter& filter() const { return filter_; }
    // Reads the first page again (new entries written since).
    void reload();

    const JournalEntry& entry(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // Whether the row is the first (newest) of its action's rows.
    bool startsAction(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // A cell's text as shown (and printed).
    static QString cellText(const JournalEntry& e, int column);
    static QString heading(int column);

private:
    std::vector<JournalEntry> page(std::optional<qint64> beforeId) const;

    JournalStore* store_;
    JournalFilter filter_;
    std::vector<JournalEntry> rows_;
    std::vector<bool> shaded_;  // per row: the group's shade
    bool exhausted_ = true;
};

}  // namespace vantrel::journal
