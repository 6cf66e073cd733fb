// What the printed listing prints: the rows of the parameter list window when it is the
// current child window, else the whole table.
#pragma once

#include "model/ParameterModel.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace vantrel {

using ListingRowList = std::vector<QStringList>;

// Filled by the parameter list window ("View Parameters").
class ShownParameterRows {
public:
    virtual ~ShownParameterRows() = default;
    // The window's rows as shown, each row its column texts, in the displayed order; nothing
    // when that window is not the current child window.
    virtual std::optional<ListingRowList> shownParameterRows() const = 0;
    // The headings over the rows; nothing for the listing's own (tag, name, preset, value).
    virtual QStringList shownHeadings() const { return {}; }
    // What the rows come from, a line each, and the document's title; nothing where the rows
    // are the program's table, which the listing names itself.
    virtual QStringList shownSources() const { return {}; }
    virtual QString shownTitle() const { return {}; }
};

// Where the program's table comes from: "drive QZR040-000 on /dev/ttyUSB0" online (drivePort the
// port it is on; a code that names no model is given as the number), else the parameter file's
// path, or "unnamed, not saved to a file".
QString tableSourceText(const ParameterModel& model, const QString& drivePort);

// One row per tag from 0 to ParamsUB: the tag, the name, the preset and the value as shown.
ListingRowList tableListingRows(const ParameterModel& model);

}  // namespace vantrel
