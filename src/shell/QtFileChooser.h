// The file-choice seam answered with QFileDialog: the open and save dialogs of parameter files.
// Like the one dialog control the program always had, it keeps the last file name for the next
// dialog, whether that opens or saves.
#pragma once

#include "model/FileSeam.h"

class QFileDialog;
class QWidget;

namespace vantrel {

class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<QString> chooseOpenFile(const FileDialogSetup& setup) override;
    std::optional<QString> chooseSaveFile(const FileDialogSetup& setup) override;

    // Sets a dialog up as the commands show it.
    void configure(QFileDialog& dialog, const FileDialogSetup& setup, bool save) const;
    const QString& lastFileName() const { return lastFileName_; }

private:
    std::optional<QString> run(const FileDialogSetup& setup, bool save);

    QWidget* parent_;
    QString lastFileName_;
};

}  // namespace vantrel
