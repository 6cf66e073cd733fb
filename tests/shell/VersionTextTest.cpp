// The version the About box shows, from the project version through the generated header: this
// test's Version.h is generated, like the program's, for the file version 1.2.0.1.
#include "shell/AboutDialog.h"

#include "Version.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(VersionText, RevisionIsTheFourthPartOfTheFileVersion)
{
    EXPECT_STREQ(version::kText, "1.2.0.1");
    EXPECT_EQ(AboutDialog::versionText(version::kMajor, version::kMinor, version::kRevision),
              QStringLiteral("Version 1.2.1"));
}

}  // namespace
}  // namespace vantrel
