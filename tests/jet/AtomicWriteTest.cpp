// Replacing a file whole or not at all, whatever step fails.

#include "JetFixtures.h"

#include "jet/AtomicWrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vantrel::jet {
namespace {

namespace fs = std::filesystem;
using fixtures::TempFolder;

// Old and new contents differ in length, 8 bytes against 5000, so a target left partly written or
// partly replaced reads back equal to neither.
const std::vector<std::uint8_t> kOld{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
const std::vector<std::uint8_t> kNew(5000, 0x5A);

// Sorted names of everything in the folder, so a leftover temporary file shows up as an extra
// entry whatever order the directory lists them in.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// umask can only be read by setting it, so it is set to zero and at once restored to the value
// that call returned.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Permission bits only; if stat fails, the zeroed record gives 0.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

class JetAtomicWrite : public ::testing::Test {
protected:
    // Clears any injected failure so a hook set by one test never reaches the next.
    void TearDown() override { testing::setAtomicWriteFailure(nullptr); }
};

TEST_F(JetAtomicWrite, ReplacesTheTargetWhole)
{
    TempFolder folder;
    fixtures::writeFile(folder / "drive.Qel", kOld);
    auto written = writeFileAtomically(folder / "drive.Qel", kNew);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(fixtures::readFile(folder / "drive.Qel"), kNew);
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"drive.Qel"});
    // The replaced file ends with the default mode, 0666 less the umask.
    EXPECT_EQ(modeOf(folder / "drive.Qel"), 0666 & ~currentUmask());

    // A target that does not yet exist is created.
    ASSERT_TRUE(writeFileAtomically(folder / "new.Qel", kOld));
    EXPECT_EQ(fixtures::readFile(folder / "new.Qel"), kOld);
}

TEST_F(JetAtomicWrite, AFailingStepLeavesTheTargetAndNoTemporaryFile)
{
    // Every step up to and including the rename; a failure at any of them must leave the old bytes
    // and no temporary file.
    const AtomicWriteStep beforeRename[] = {AtomicWriteStep::CreateTemporary, AtomicWriteStep::Write,
                                            AtomicWriteStep::SyncFile, AtomicWriteStep::Close,
                                            AtomicWriteStep::Rename};
    for (AtomicWriteStep step : beforeRename) {
        SCOPED_TRACE(static_cast<int>(step));
        // A fresh folder for each step, so one iteration's leftovers cannot hide another's.
        TempFolder folder;
        fixtures::writeFile(folder / "drive.Qel", kOld);
        testing::setAtomicWriteFailure([step](AtomicWriteStep s) { return s == step; });
        auto written = writeFileAtomically(folder / "drive.Qel", kNew);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, ErrorCode::Io);
        // The error message names the full target path.
        EXPECT_NE(written.error().message.find((folder / "drive.Qel").string()), std::string::npos);
        EXPECT_EQ(fixtures::readFile(folder / "drive.Qel"), kOld);
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"drive.Qel"});
    }
}

TEST_F(JetAtomicWrite, AFolderSyncFailureAfterTheRenameIsReportedWithTheNewFileInPlace)
{
    TempFolder folder;
    fixtures::writeFile(folder / "drive.Qel", kOld);
    // Syncing the folder comes after the rename, so the call fails while the new bytes are already
    // in place and no temporary file remains.
    testing::setAtomicWriteFailure([](AtomicWriteStep s) { return s == AtomicWriteStep::SyncFolder; });
    auto written = writeFileAtomically(folder / "drive.Qel", kNew);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("folder"), std::string::npos);
    EXPECT_EQ(fixtures::readFile(folder / "drive.Qel"), kNew);
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"drive.Qel"});
}

TEST_F(JetAtomicWrite, AReadOnlyTargetIsReplaced)
{
    TempFolder folder;
    fixtures::writeFile(folder / "drive.Qel", kOld);
    fs::permissions(folder / "drive.Qel", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(folder / "drive.Qel", kNew));
    EXPECT_EQ(fixtures::readFile(folder / "drive.Qel"), kNew);
    // The read-only mode is not carried over: the result gets the default mode.
    EXPECT_EQ(modeOf(folder / "drive.Qel"), 0666 & ~currentUmask());
}

TEST_F(JetAtomicWrite, ASymbolicLinkIsFollowedAndStays)
{
    TempFolder folder;
    fs::create_directory(folder / "real");
    fs::create_directory(folder / "links");
    fixtures::writeFile(folder / "real" / "drive.Qel", kOld);
    // The chain is again.Qel to drive.Qel to ../real/drive.Qel; writing through the outer link
    // must change only the real file and leave both links as links.
    fs::create_symlink("../real/drive.Qel", folder / "links" / "drive.Qel");
    fs::create_symlink("drive.Qel", folder / "links" / "again.Qel");  // a link to a link

    ASSERT_TRUE(writeFileAtomically(folder / "links" / "again.Qel", kNew));
    EXPECT_TRUE(fs::is_symlink(folder / "links" / "drive.Qel"));
    EXPECT_TRUE(fs::is_symlink(folder / "links" / "again.Qel"));
    EXPECT_EQ(fixtures::readFile(folder / "real" / "drive.Qel"), kNew);
    EXPECT_EQ(entries(folder / "real"), std::vector<std::string>{"drive.Qel"});
    EXPECT_EQ(entries(folder / "links"), (std::vector<std::string>{"again.Qel", "drive.Qel"}));
}

TEST_F(JetAtomicWrite, AMissingFolderIsAnError)
{
    TempFolder folder;
    auto written = writeFileAtomically(folder / "absent" / "drive.Qel", kNew);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("drive.Qel"), std::string::npos);
    // The failed call does not create the missing folder.
    EXPECT_FALSE(fs::exists(folder / "absent"));
}

}  // namespace
}  // namespace vantrel::jet
