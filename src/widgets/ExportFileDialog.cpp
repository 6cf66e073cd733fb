#include "widgets/ExportFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace vantrel {
namespace {

// Shared by every window's export for as long as the program runs.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString startFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace

QString exportFileName(const QString& what, const QDate& date)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = what;
    name.replace(unsafe, QStringLiteral("_"));
    return name.trimmed() + QLatin1Char(' ') + date.toString(Qt::ISODate);
}

QString filterExtension(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void askBeforeReplacing(QFileDialog& dialog, const QString& suffix)
{
    // A desktop's own dialog (GTK's) asks about replacing the name as typed and the suffix is
    // added after it, so an existing file with the suffix would be replaced unasked. Qt's own
    // dialog adds the suffix first, so its question names the file that is written.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

std::optional<QString> chooseExportFile(QWidget* owner, const QString& caption, const QString& filter,
                                        const QString& name)
{
    QFileDialog dialog(owner, caption);
    const QString extension = filterExtension(filter);
    askBeforeReplacing(dialog, extension);
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({filter, QStringLiteral("All Files (*)")});
    dialog.setDirectory(startFolder());
    dialog.selectFile(extension.isEmpty() ? name : name + QLatin1Char('.') + extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

}  // namespace vantrel
