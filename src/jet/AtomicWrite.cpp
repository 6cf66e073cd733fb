#include "jet/AtomicWrite.h"

#include "jet/Memory.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vantrel::jet {

namespace {

std::function<bool(AtomicWriteStep)>& failureSeam()
{
    static std::function<bool(AtomicWriteStep)> seam;
    return seam;
}

// True when the step is to fail; errno then holds the reason.
bool injected(AtomicWriteStep step)
{
    if (failureSeam() && failureSeam()(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

std::string systemReason()
{
    return std::generic_category().message(errno);
}

// The file a chain of symbolic links ends at; the target itself when it is no link.
Result<std::filesystem::path> resolveLinks(const std::filesystem::path& target)
{
    std::filesystem::path path = target;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
            return path;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec)
            return Error{ErrorCode::Io, path.string() + ": " + ec.message()};
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return Error{ErrorCode::Io, target.string() + ": too many levels of symbolic links"};
}


Result<void> writeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    auto resolved = resolveLinks(target);
    if (!resolved)
        return resolved.error();
    const std::filesystem::path file = *resolved;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string shown = target.string();

    // A name of our own in the same folder, so the rename stays on one file system.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder / ("." + file.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                              std::to_string(attempt));
        if (injected(AtomicWriteStep::CreateTemporary))
            return Error{ErrorCode::Io, shown + ": cannot create a temporary file: " + systemReason()};
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return Error{ErrorCode::Io, shown + ": cannot create a temporary file: " + systemReason()};
    }

    // The temporary file goes before any message is made: making one allocates, and when memory
    // has run out that throws.
    auto fail = [&](const char* what) {
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return Error{ErrorCode::Io, shown + ": " + what + ": " + std::generic_category().message(reason)};
    };

    std::size_t written = 0;
    while (written < bytes.size()) {
        if (injected(AtomicWriteStep::Write))
            return fail("cannot write");
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("cannot write");
        written += static_cast<std::size_t>(n);
    }
    if (injected(AtomicWriteStep::SyncFile) || ::fsync(fd) != 0)
        return fail("cannot flush to disk");
    const int closed = ::close(fd);
    fd = -1;
    if (injected(AtomicWriteStep::Close) || closed != 0)
        return fail("cannot close");
    if (injected(AtomicWriteStep::Rename) || ::rename(temporary.c_str(), file.c_str()) != 0)
        return fail("cannot replace the file");

    // The rename is done; syncing the folder makes it survive a power loss.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = folderFd >= 0 && ::fsync(folderFd) == 0;
    if (injected(AtomicWriteStep::SyncFolder))
        synced = false;
    const std::string reason = synced ? std::string() : systemReason();
    if (folderFd >= 0)
        ::close(folderFd);
    if (!synced)
        return Error{ErrorCode::Io, shown + ": written, but its folder cannot be flushed to disk: " + reason};
    return {};
}

}  // namespace

Result<void> writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    return detail::catchingOutOfMemory(target.string(), [&]() -> Result<void> { return writeFile(target, bytes); });
}

namespace testing {

void setAtomicWriteFailure(std::function<bool(AtomicWriteStep)> failAt)
{
    failureSeam() = std::move(failAt);
}

}  // namespace testing

}  // namespace vantrel::jet
