// The three output forms of the listing commands: aligned columns for a person, CSV and JSON for
// scripts. A command describes its rows once as a table of typed cells; each form writes them.
#pragma once

#include "cli/Arguments.h"
#include "model/CsvField.h"

#include <QJsonValue>
#include <QString>

#include <vector>

namespace vantrel::cli {

struct OutputColumn {
    QString key;    // CSV header and JSON field name: "tag", "value_text"
    QString title;  // the text form's header: "Tag", "Value"
    bool rightAligned = false;  // numbers, in the text form
    bool wraps = false;         // the text form may wrap its cells at blanks to fit the width
    int narrowest = 8;          // a wrapping column is never narrowed below this
};

// Cells are JSON values: strings, numbers (integers), booleans, null (nothing there). The text
// form writes a true boolean as "*" and a false one as nothing; CSV as true and false; JSON
// writes each object's fields in the order of the columns.
struct OutputTable {
    std::vector<OutputColumn> columns;
    std::vector<std::vector<QJsonValue>> rows;
    // The text form's widest line; the widest wrapping columns narrow until the lines fit, a
    // cell then continuing on the lines below. 0: no limit.
    int textWidth = 0;
};

QString formatTable(const OutputTable& table, OutputFormat format);

using vantrel::csvField;

}  // namespace vantrel::cli
