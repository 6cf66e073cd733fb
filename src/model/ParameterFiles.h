// The document commands of parameter files: loading a file into the live table, saving the
// table as a file, the modified-file question, File New and File Open, and the online load that
// sends a loaded file to the drive. Every load reads and checks the whole file before it changes
// anything; every save replaces its target whole or not at all.
#pragma once

#include "model/FileSeam.h"
#include "model/ParameterModel.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace vantrel {

// The message of a parameter file that cannot be used: "Could not read 'PATH': REASON."
QString readFailureText(const QString& path, const QString& reason);

// Everything up to and including the last "/"; "" when there is none.
QString GetDirectoryFromPath(const QString& path);

// The path made absolute without resolving links, so a relative path keeps naming its file.
QString absolutePath(const QString& path);

class ParameterFiles {
public:
    // programDir is the folder of the program, where Presets.fil lies.
    ParameterFiles(ParameterModel& model, FileSeam& seam, QString programDir);

    // Where the open and save dialogs start: beside the current file, else the program's folder
    // (a save from an installed program: the user's documents).
    FileDialogSetup dialogSetup(bool forSave) const;
    QString presetsPath() const { return programDir_ + QStringLiteral("/Presets.fil"); }

    // Loads a parameter file into the table; false, after the message, when it cannot be read.
    bool LoadSettingsFromFile(const QString& fileName);

    // 0 saves to the current file (asking for a name only when there is none), 1 always asks.
    // FileChanged is false after a successful save and unchanged otherwise.
    void mnuFileSave_Click(int index);

    // Asks whether to save a modified file; true when the caller is to abandon what it does.
    bool PromptSaveChanges();

    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void LoadAndAssignSettingsFromFile(const QString& fileName);

    // True for any spelling of the program's own Presets.fil.
    bool isPresetsFile(const QString& path) const;

    // Whether a folder takes new files; tests replace the file system's answer.
    void setDirectoryWritableCheck(std::function<bool(const QString&)> check) { isWritableDir_ = std::move(check); }

private:
    // The question to ask before saving text a parameter file cannot store; nullopt when all of
    // the notes and of the names of the first rows can be stored.
    std::optional<QString> unstorableTextQuestion(const QString& notes, std::size_t rows) const;
    bool isOnline() const;

    ParameterModel& model_;
    FileSeam& seam_;
    QString programDir_;
    std::function<bool(const QString&)> isWritableDir_;
};

// Presets from Presets.fil in the program's folder. A file that cannot be read is reported to
// the user and to the caller; the program then ends without showing its window.
class FilePresetSource : public PresetSource {
public:
    explicit FilePresetSource(QString programDir) : programDir_(std::move(programDir)) {}
    bool LoadPresets(ParameterModel& model) override;
    // Presets.fil in the program's folder.
    QString path() const;

private:
    QString programDir_;
};

}  // namespace vantrel
