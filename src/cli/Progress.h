// Progress of a long command (a read or write of every tag, a recording) as a bar with counts
// on standard error, redrawn in place. Only a person watching a terminal sees it: nothing is
// written when standard error is a file or a pipe, or with --quiet.
#pragma once

#include "cli/CliContext.h"

#include <QString>

namespace vantrel::cli {

class Progress {
public:
    // label: what is being done, e.g. "Reading /dev/ttyUSB0"; total: the count at the end.
    Progress(CliContext& cx, QString label, int total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool shown() const { return shown_; }
    // Redraws the bar when its text changes.
    void update(int done);
    // Ends the bar's line, so that what follows starts on a line of its own. Also on destruction.
    void finish();

    // The bar's text for a count: "Reading /dev/ttyUSB0 [#####.....]  120/434".
    static QString barText(const QString& label, int done, int total, int width = 30);

private:
    CliContext& cx_;
    QString label_;
    int total_;
    bool shown_;
    bool open_ = false;
    QString last_;
};

}  // namespace vantrel::cli
