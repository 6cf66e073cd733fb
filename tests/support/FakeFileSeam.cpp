/*
 * Implements the parameter-file fakes. Each call first appends its name to the shared event list,
 * so a test can check the order of dialogs, refreshes and transfers. The file chooser records each
 * call and then takes the next scripted answer. The bulk transfer runs its hook and then marks the
 * model state's flags through MarkForWriteAll.
 */
#include "support/FakeFileSeam.h"

#include "link/WriteAll.h"

#include <gtest/gtest.h>

namespace vantrel::test {

std::optional<QString> FakeFileChooser::chooseOpenFile(const FileDialogSetup& setup) { return next(false, setup); }

std::optional<QString> FakeFileChooser::chooseSaveFile(const FileDialogSetup& setup) { return next(true, setup); }

std::optional<QString> FakeFileChooser::next(bool save, const FileDialogSetup& setup)
{
    calls.push_back({save, setup});
    events_.push_back(save ? QStringLiteral("chooseSaveFile") : QStringLiteral("chooseOpenFile"));
    // An empty script means the dialog was not scripted: the test is marked failed but keeps
    // running, and the dialog answers as Cancel.
    if (answers_.empty()) {
        ADD_FAILURE() << "Unscripted " << (save ? "save" : "open") << " dialog in " << setup.directory.toStdString();
        return std::nullopt;
    }
    // Built in place: GCC 12 at -O2 wrongly warns that a moved std::optional<QString> may be
    // used uninitialized.
    const bool cancelled = !answers_.front().has_value();
    const QString path = cancelled ? QString() : *answers_.front();
    answers_.pop_front();
    if (cancelled)
        return std::nullopt;
    return path;
}

bool FakeVirtualOperator::RefreshControls()
{
    ++refreshes;
    events_.push_back(QStringLiteral("RefreshControls"));
    return onRefresh ? onRefresh() : true;
}

VirtualOperatorPanel* FakeWindowFinder::FindVirtualOperator(const QString& caption)
{
    captions.push_back(caption);
    // The panel is returned only while panelOpen is set; the caption is recorded either way.
    return panelOpen ? &panel : nullptr;
}

void FakeBulkTransfer::SetAllWriteFlags(std::uint8_t newState)
{
    events_.push_back(QStringLiteral("SetAllWriteFlags(%1)").arg(newState));
    if (onSetAllWriteFlags)
        onSetAllWriteFlags(newState);
    MarkForWriteAll(state_, newState);
}

void FakeBulkTransfer::writeAll()
{
    events_.push_back(QStringLiteral("writeAll"));
    if (onWriteAll)
        onWriteAll();
}

}  // namespace vantrel::test
