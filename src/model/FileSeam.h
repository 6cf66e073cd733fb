// What the parameter-file commands ask of the user interface and of the drive link, each a
// small interface: the program answers with Qt windows and the link, the tests with scripted
// fakes (tests/support/FakeFileSeam.h).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vantrel {

inline const QString kVirtualOperatorCaption = QStringLiteral("Virtual Operator");

// Where a file dialog opens. Without a file name the dialog opens where the last path it held
// lies, with that name filled in; only while it has held none does it open in the directory.
struct FileDialogSetup {
    QString directory;
    std::optional<QString> fileName;
};

// The open and save dialogs. Each returns the chosen path, or nullopt when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> chooseOpenFile(const FileDialogSetup& setup) = 0;
    // Asks before overwriting an existing file.
    virtual std::optional<QString> chooseSaveFile(const FileDialogSetup& setup) = 0;
};

// The virtual operator panel as a file load sees it.
class VirtualOperatorPanel {
public:
    virtual ~VirtualOperatorPanel() = default;
    // Shows the channels just loaded and re-applies the signal channels; false when it failed.
    virtual bool RefreshControls() = 0;
};

class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    // The open virtual operator panel with this caption, or null.
    virtual VirtualOperatorPanel* FindVirtualOperator(const QString& caption) = 0;
};

// The drive-model dialog, shown modally so that a new parameter set gets its model.
class DriveModelDialog {
public:
    virtual ~DriveModelDialog() = default;
    virtual void selectDriveModel() = 0;
};

// The drive link's bulk transfers, as the online file load uses them.
class BulkTransfer {
public:
    virtual ~BulkTransfer() = default;
    // For every tag up to ParamsUB except the drive clock and read-only tags; 2 also sets
    // WritesPending.
    virtual void SetAllWriteFlags(std::uint8_t newState) = 0;
    // Sends every queued record behind the modal progress window; returns when it closes.
    virtual void writeAll() = 0;
    // The highest tag the drive has, known while online.
    virtual std::int16_t driveHighestTag() const = 0;
};

struct FileSeam {
    FileChooser* files = nullptr;
    WindowFinder* windows = nullptr;
    DriveModelDialog* driveModel = nullptr;
    BulkTransfer* link = nullptr;
};

}  // namespace vantrel
