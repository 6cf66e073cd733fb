// The version texts, minimum tables and release names, and the numeric comparison that mends
// the text comparison (a newer "10." engine or a revision "06" against "5" no longer fail).
#include "help/HelpVersion.h"

#include <gtest/gtest.h>

namespace vantrel::helpversion {
namespace {

TEST(HelpVersion, FormatsAndNamesVersions)
{
    // Each case pairs a four-part version with its expected text and the two friendly names looked
    // up from that text.
    struct Case {
        FileVersion version;
        const char* text;
        const char* hhName;
        const char* ieName;
    };
    // The minor part and a short last part are padded to two digits, as {4, 71, 1712, 6} giving
    // "4.71.1712.06" shows. {4, 74, 0, 5} is expected as "4.74.0005", with no separate zero third
    // part.
    const Case cases[] = {
        {{4, 74, 8702, 0}, "4.74.8702.00", "1.3", "unknown"},
        {{5, 0, 2919, 6307}, "5.00.2919.6307", "unknown", "5.01"},
        {{4, 71, 1712, 6}, "4.71.1712.06", "unknown", "unknown"},
        {{4, 74, 0, 5}, "4.74.0005", "unknown", "unknown"},
        {{4, 72, 7290, 0}, "4.72.7290.00", "1.0", "unknown"},
        {{4, 70, 1155, 0}, "4.70.1155.00", "unknown", "unknown"},  // the key has four zeros
        {{5, 50, 3825, 1300}, "5.50.3825.1300", "unknown", "5.5 Platform Preview"},
        {{10, 0, 1, 2}, "10.00.01.02", "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        const QString text = GetFileVersionText(c.version);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(LookupHHFriendlyName(text), QString::fromLatin1(c.hhName)) << c.text;
        EXPECT_EQ(LookupIEFriendlyName(text), QString::fromLatin1(c.ieName)) << c.text;
    }
    // The lookups match the whole text. "4.70.1155.0000" names "3.0", while "4.70.1155.00" from
    // the table above gives "unknown".
    EXPECT_EQ(LookupIEFriendlyName(QStringLiteral("4.70.1155.0000")), QStringLiteral("3.0"));
    EXPECT_EQ(LookupHHFriendlyName(QStringLiteral("4.73.8474.00")), QStringLiteral("1.21a"));
}

TEST(HelpVersion, CodeTablesCoverTheirRangesOnly)
{
    // MinHHVersion covers codes 16 through 26 and MinIEVersion covers 256 through 273. Any code on
    // either side of those ranges gives no value.
    EXPECT_EQ(MinHHVersion(16), QStringLiteral("4.72.7290"));
    EXPECT_EQ(MinHHVersion(26), QStringLiteral("4.74.8702"));
    EXPECT_FALSE(MinHHVersion(15));
    EXPECT_FALSE(MinHHVersion(27));
    EXPECT_EQ(MinIEVersion(256), QStringLiteral("4.70.1155"));
    EXPECT_EQ(MinIEVersion(261), QStringLiteral("4.71.1712.5"));
    EXPECT_EQ(MinIEVersion(273), QStringLiteral("5.00.2919.3800"));
    EXPECT_FALSE(MinIEVersion(274));
    EXPECT_FALSE(MinIEVersion(-1));
}

// Each part is compared as a number from the left, and the first unequal part decides. 10 beats 4
// in the first part, and 6 beats 5 in the fourth. A three-part minimum is reached by an installed
// fourth part of 0, as the third case shows.
TEST(HelpVersion, ComparesVersionPartsAsNumbers)
{
    struct Case {
        FileVersion installed;
        const char* minimum;
        bool reaches;
    };
    const Case cases[] = {
        {{10, 0, 0, 0}, "4.74.8702", true},       // text comparison put "10." below "4."
        {{4, 71, 1712, 6}, "4.71.1712.5", true},  // and "06" below "5"
        {{4, 74, 8702, 0}, "4.74.8702", true},
        {{4, 74, 8701, 9}, "4.74.8702", false},
        {{4, 71, 1712, 4}, "4.71.1712.5", false},
        {{5, 0, 2919, 6307}, "4.71.1712.5", true},
        {{0, 0, 0, 0}, "4.70.1155", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reachesMinimum(c.installed, QString::fromLatin1(c.minimum)), c.reaches) << c.minimum;
}

TEST(HelpVersion, VerifyMinConfig)
{
    const FileVersion hh{4, 74, 8702, 0};
    const FileVersion ie{5, 0, 2919, 6307};
    // Code 26 needs 4.74.8702 and code 261 needs 4.71.1712.5, and both are met, so the check
    // passes and reports the texts and names of the installed versions.
    auto r = verifyMinConfig(26, 261, hh, ie);
    EXPECT_TRUE(r.passes);
    EXPECT_EQ(r.hhVersion, QStringLiteral("4.74.8702.00"));
    EXPECT_EQ(r.hhFriendlyName, QStringLiteral("1.3"));
    EXPECT_EQ(r.ieFriendlyName, QStringLiteral("5.01"));

    r = verifyMinConfig(27, 261, hh, ie);  // a code outside the table fails whatever is installed
    EXPECT_FALSE(r.passes);
    // With the code outside the table, the reported version and name are "unknown" even though a
    // version is installed.
    EXPECT_EQ(r.hhVersion, QStringLiteral("unknown"));
    EXPECT_EQ(r.hhFriendlyName, QStringLiteral("unknown"));

    // Only a numeric comparison lets these pass: 10 above 4, and 1712.6 above 1712.5.
    r = verifyMinConfig(26, 261, FileVersion{10, 0, 1, 0}, FileVersion{4, 71, 1712, 6});
    EXPECT_TRUE(r.passes);

    r = verifyMinConfig(26, 261, std::nullopt, ie);  // no version information
    EXPECT_FALSE(r.passes);
    EXPECT_EQ(r.hhVersion, QStringLiteral("unknown"));
}

}  // namespace
}  // namespace vantrel::helpversion
