/*
 * Sets up and runs the open and save dialogs for parameter files. run builds each dialog through
 * configure, and an accepted choice is kept as an absolute path in lastPath_, which configure then
 * uses to place the next dialog when the caller gives no file name.
 */
#include "shell/QtFileChooser.h"

#include "widgets/ExportFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace vantrel {

void QtFileChooser::configure(QFileDialog& dialog, const FileDialogSetup& setup, bool save) const
{
    askBeforeReplacing(dialog, QStringLiteral("Qel"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open takes any name: a file that does not exist is reported by the load itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Name filters are case-sensitive here, and "*.*" would hide files without a dot.
    const QString parameterFiles = QStringLiteral("Qel Parameter Files (*.Qel *.qel)");
    dialog.setNameFilters({QStringLiteral("All Files (*)"), parameterFiles});
    // The parameter filter is the one selected first, while All Files stays in the list.
    dialog.selectNameFilter(parameterFiles);
    // A file name from the caller takes precedence over the remembered path.
    if (setup.fileName) {
        dialog.setDirectory(setup.directory);
        dialog.selectFile(*setup.fileName);
    } else if (!lastPath_.isEmpty()) {
        const QFileInfo last(lastPath_);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else {
        dialog.setDirectory(setup.directory);
    }
}

std::optional<QString> QtFileChooser::run(const FileDialogSetup& setup, bool save)
{
    QFileDialog dialog(parent_);
    configure(dialog, setup, save);
    // Cancel, or an accept with no file, returns nullopt and leaves lastPath_ as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastPath_ = QFileInfo(chosen).absoluteFilePath();
    return chosen;
}

std::optional<QString> QtFileChooser::chooseOpenFile(const FileDialogSetup& setup) { return run(setup, false); }

std::optional<QString> QtFileChooser::chooseSaveFile(const FileDialogSetup& setup) { return run(setup, true); }

}  // namespace vantrel
