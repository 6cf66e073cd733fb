// Taking changes back: the plan that sets each tag a selection of journal entries changed to
// the value the drive held before the first of them. A window shows it as a comparison of the
// drive with the plan and applies it through Compare's Apply; vantrel-cli journal take-back
// sends it as write --tags does. Rows that cannot be taken back say why.
#pragma once

#include "journal/JournalStore.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vantrel::journal {

struct TakeBackRow {
    int tag = 0;
    QString name;
    std::int32_t target = 0;  // the value before the first selected change
    QString targetText;
    qint64 firstEntry = 0;    // the entry whose "before" the target is
    QString blocked;          // why it cannot be taken back; empty when it can
};

struct TakeBackPlan {
    QString port;                 // the drive's port, as the entries name it
    QString model;                // the drive's model, as the entries name it
    std::vector<qint64> entries;  // the entries taken back
    std::vector<TakeBackRow> rows;  // in tag order
    QString error;                // the selection itself cannot be taken back
};

// The entries of these actions and these entries; unknown ids are an error naming them.
TakeBackPlan planTakeBack(JournalStore& store, const std::vector<qint64>& actions, const std::vector<qint64>& entries);
// Every change to the drive on port after timeMs.
TakeBackPlan planBackTo(JournalStore& store, const QString& port, qint64 timeMs);

}  // namespace vantrel::journal
