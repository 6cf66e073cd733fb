// Scripted fakes of the parameter-file seam: file dialogs that replay chosen paths, an optional
// virtual operator panel, the drive-model dialog and the drive link's bulk transfers. Every fake
// writes what it was asked into one shared event list, so a test can check the order.
#pragma once

#include "model/FileSeam.h"
#include "model/ModelState.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel::test {

using EventLog = std::vector<QString>;

class FakeFileChooser : public FileChooser {
public:
    explicit FakeFileChooser(EventLog& events) : events_(events) {}

    std::optional<QString> chooseOpenFile(const FileDialogSetup& setup) override;
    std::optional<QString> chooseSaveFile(const FileDialogSetup& setup) override;

    // Scripts the next dialog: a chosen path, or nullopt for Cancel. A dialog the test did not
    // script fails the test and cancels.
    void choose(std::optional<QString> path) { answers_.push_back(std::move(path)); }
    bool allAnswersUsed() const { return answers_.empty(); }

    struct Call {
        bool save;
        FileDialogSetup setup;
    };
    std::vector<Call> calls;

private:
    std::optional<QString> next(bool save, const FileDialogSetup& setup);

    EventLog& events_;
    std::deque<std::optional<QString>> answers_;
};

class FakeVirtualOperator : public VirtualOperatorPanel {
public:
    explicit FakeVirtualOperator(EventLog& events) : events_(events) {}
    bool RefreshControls() override;

    // Runs inside RefreshControls; by default the refresh succeeds and does nothing.
    std::function<bool()> onRefresh;
    int refreshes = 0;

private:
    EventLog& events_;
};

class FakeWindowFinder : public WindowFinder {
public:
    explicit FakeWindowFinder(EventLog& events) : panel(events) {}
    VirtualOperatorPanel* FindVirtualOperator(const QString& caption) override;

    bool panelOpen = false;
    FakeVirtualOperator panel;
    std::vector<QString> captions;  // what was looked for
};

class FakeDriveModelDialog : public DriveModelDialog {
public:
    explicit FakeDriveModelDialog(EventLog& events) : events_(events) {}
    void selectDriveModel() override { events_.push_back(QStringLiteral("selectDriveModel")); }

private:
    EventLog& events_;
};

// The bulk transfers as the link does them on the table: SetAllWriteFlags by its rule, and a
// write-all that only records that it was asked for (and runs onWriteAll).
class FakeBulkTransfer : public BulkTransfer {
public:
    FakeBulkTransfer(EventLog& events, ModelState& state) : events_(events), state_(state) {}

    void SetAllWriteFlags(std::uint8_t newState) override;
    void writeAll() override;
    std::int16_t driveHighestTag() const override { return highestTag; }

    std::int16_t highestTag = 32767;
    std::function<void(std::uint8_t)> onSetAllWriteFlags;  // runs before the flags change
    std::function<void()> onWriteAll;

private:
    EventLog& events_;
    ModelState& state_;
};

struct FakeFileSeam {
    explicit FakeFileSeam(ModelState& state) : link(events, state) {}

    EventLog events;
    FakeFileChooser files{events};
    FakeWindowFinder windows{events};
    FakeDriveModelDialog driveModel{events};
    FakeBulkTransfer link;
    FileSeam seam{&files, &windows, &driveModel, &link};
};

}  // namespace vantrel::test
