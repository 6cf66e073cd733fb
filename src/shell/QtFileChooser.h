// The file-choice seam answered with QFileDialog: the open and save dialogs of parameter files.
// Like the one dialog control the program always had, it keeps the whole path it last held for
// the next dialog, whether that opens or saves: a dialog not given a file opens in that path's
// folder with its name filled in, so the name offered is a file in the folder shown.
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

private:
    std::optional<QString> run(const FileDialogSetup& setup, bool save);

    QWidget* parent_;
    QString lastPath_;  // empty until a dialog of this run was accepted
};

}  // namespace vantrel
