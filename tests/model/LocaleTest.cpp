// Value texts must not follow the desktop's locale: a German desktop writes a decimal comma,
// the drive's texts and typed numbers always use a point.
#include "model/StringTables.h"
#include "model/ValueText.h"
#include "support/PresetTableBuilder.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace vantrel {
namespace {

using test::Attr;

// Each test runs with both the C library locale and Qt's default locale set to German, so a value
// formatted or parsed through either of them would show a decimal comma.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Passing null only queries the locale. The name is copied into saved_ at once because a
        // later setlocale call may overwrite the buffer that the returned pointer refers to.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        saved_ = previous ? previous : "C";
        // If the locale is missing, the test fails rather than being skipped, so a machine that
        // only has the C locale cannot make it pass without testing anything.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "the de_DE.UTF-8 locale is missing (scripts/test creates it with localedef)";
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        // The saved C locale comes back, and Qt's default goes to the C locale, so later tests in
        // the same process format with a point again.
        std::setlocale(LC_ALL, saved_.c_str());
        QLocale::setDefault(QLocale::c());
    }

private:
    std::string saved_;
};

TEST_F(GermanLocale, TextsKeepThePoint)
{
    const std::uint32_t percent = Attr().type(DisplayTypePercent).decimals(2);
    EXPECT_EQ(FormatParameterValue(123456, percent), "1234.56 %");
    EXPECT_EQ(FormatParameterValue(-5, Attr().type(DisplayTypeNumber).decimals(2)), "-0.05");
    EXPECT_EQ(FormatParameterValue(255, Attr().type(DisplayTypeHex)), "0x00FF");
    EXPECT_EQ(FormatEntryText(u"12.3", percent), "12.30");
    // With one decimal, 7.26 × 10 = 72.6, and the expected 73 shows that the value is rounded, not
    // truncated to 72.
    EXPECT_EQ(EntryTextToRaw(u"7.26", Attr().decimals(1)), 73);
    EXPECT_EQ(EntryTextToRaw(u"1234567", Attr()), 1234567);
    // Under German rules these would read as 1.5 and 1234.5, but a comma is refused here both as a
    // decimal mark and as a group separator.
    EXPECT_FALSE(IsNumericText(u"1,5"));
    EXPECT_FALSE(IsNumericText(u"1.234,5"));
    EXPECT_EQ(NumericTextValue(u"2.5"), 2.5L);
}

}  // namespace
}  // namespace vantrel
