#include "shell/QtFileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace vantrel {

void QtFileChooser::configure(QFileDialog& dialog, const FileDialogSetup& setup, bool save) const
{
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open takes any name: a file that does not exist is reported by the load itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Name filters are case-sensitive here, and "*.*" would hide files without a dot.
    const QString parameterFiles = QStringLiteral("Qel Parameter Files (*.Qel *.qel)");
    dialog.setNameFilters({QStringLiteral("All Files (*)"), parameterFiles});
    dialog.selectNameFilter(parameterFiles);
    dialog.setDefaultSuffix(QStringLiteral("Qel"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDirectory(setup.directory);
    const QString name = setup.fileName.value_or(lastFileName_);
    if (!name.isEmpty())
        dialog.selectFile(name);
}

std::optional<QString> QtFileChooser::run(const FileDialogSetup& setup, bool save)
{
    QFileDialog dialog(parent_);
    configure(dialog, setup, save);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFileName_ = QFileInfo(chosen).fileName();
    return chosen;
}

std::optional<QString> QtFileChooser::chooseOpenFile(const FileDialogSetup& setup) { return run(setup, false); }

std::optional<QString> QtFileChooser::chooseSaveFile(const FileDialogSetup& setup) { return run(setup, true); }

}  // namespace vantrel
