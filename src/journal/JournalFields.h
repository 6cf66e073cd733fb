// The fields of a journal entry as every listing gives them: vantrel-cli journal (text, CSV,
// JSON), the follower's messages and the Change Journal window's export. One list, so that a
// CSV made in the window and one made on the command line have the same columns.
#pragma once

#include "journal/JournalStore.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace vantrel::journal {

struct JournalField {
    QString key;        // the CSV header and the JSON name
    QString title;      // the text listing's and the window's heading
    bool number = false;  // stands right in a text listing
    bool inText = true;   // the text listing shows it (the raw values and the host are left out)
};

// id, action, time, port, drive_name, model, user, host, source, tag, name, raw_before, before,
// raw_sent, sent, result, in that order.
const std::vector<JournalField>& journalFields();

// An entry's values in the fields' order; null where unknown (no value read before, no name).
std::vector<QJsonValue> journalValues(const JournalEntry& entry);

// The time as the listings give it: UTC with milliseconds, 2026-12-16T10:15:00.250Z.
QString journalTimeText(qint64 ms);

// A time as a user types it, on the command line and in the window: ISO 8601 with a zone or Z,
// else local time as "2026-12-16 10:15[:00[.000]]" or a date alone; milliseconds since the epoch.
std::optional<qint64> parseJournalTime(const QString& text);

// The entries as CSV: a header of the keys, then one line an entry, empty where unknown.
QString journalCsv(const std::vector<JournalEntry>& entries);

}  // namespace vantrel::journal
