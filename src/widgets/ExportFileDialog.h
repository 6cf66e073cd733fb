// The save dialog of the windows' exports (Compare's CSV, the Trend's CSV and pictures): it
// opens in the folder an export went to last, the documents folder before the first, offers a
// name made of what is exported and the day, and adds the format's extension to a name typed
// without one, so the file opens in the program its extension belongs to.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace vantrel {

// "Program vs site 2024-05-01": the text with the characters a file name may not hold on any
// desktop replaced by "_", then the date.
QString exportFileName(const QString& what, const QDate& date);

// The extension of a filter's first pattern: "csv" for "CSV files (*.csv)".
QString filterExtension(const QString& filter);

// A save dialog that adds suffix to a name typed without one and then asks before it replaces
// a file. Call before the dialog's other settings.
void askBeforeReplacing(QFileDialog& dialog, const QString& suffix);

// The path chosen, nothing when cancelled. name is the offered name without its extension.
std::optional<QString> chooseExportFile(QWidget* owner, const QString& caption, const QString& filter,
                                        const QString& name);

}  // namespace vantrel
