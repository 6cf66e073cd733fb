// Replaces a file whole or not at all: a save that fails leaves the previous file as it was.
#pragma once

#include "jet/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace vantrel::jet {

// Writes a temporary file in the target's folder, syncs it, renames it over the target and syncs
// the folder. The new file gets mode 0666 less the umask, so a read-only file at the target is
// replaced too. A symbolic link at the target is followed: the file it names is replaced and the
// link stays. On a failure before the rename the temporary file is removed and the target is
// untouched; a failure to sync the folder after the rename is reported with the new file in place.
Result<void> writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// The steps of writeFileAtomically, for tests that make one of them fail.
enum class AtomicWriteStep { CreateTemporary, Write, SyncFile, Close, Rename, SyncFolder };

namespace testing {
// While set, the step for which it returns true fails as if the system had refused it.
void setAtomicWriteFailure(std::function<bool(AtomicWriteStep)> failAt);
}  // namespace testing

}  // namespace vantrel::jet
