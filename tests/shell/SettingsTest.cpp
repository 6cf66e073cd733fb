// The settings store's sections as the program reads and writes them: defaults, the number
// and Boolean texts, ranges, and the text written back.
#include "shell/Settings.h"
#include "widgets/Twips.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

// Each test gets a fresh temporary directory, which is removed with the fixture, so no test sees
// another's file.
struct SettingsTest : ::testing::Test {
    QTemporaryDir dir;
    // Declared after dir so that dir already exists when its path is taken.
    QString file = dir.filePath("Vantrel.ini");

    // Stores text as a hand-edited or older file would hold it.
    void store(const QString& key, const QString& text)
    {
        // The QSettings write is flushed when raw is destroyed at the end of this call, so a
        // Settings opened afterwards reads it from the file.
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(key, text);
    }
    // A fresh QSettings reads the file as stored. It gives an invalid QVariant for an absent key,
    // which the recent-ports test relies on.
    QVariant stored(const QString& key) const { return QSettings(file, QSettings::IniFormat).value(key); }
};

TEST_F(SettingsTest, EmptyStoreGivesTheDefaults)
{
    Settings s(file);
    EXPECT_EQ(s.top(), 100);
    EXPECT_EQ(s.left(), 150);
    EXPECT_EQ(s.height(), 7000);
    EXPECT_EQ(s.width(), 11000);
    EXPECT_EQ(s.windowState(), 0);
    // With nothing stored, color() hands back whatever default the caller passes, so the store
    // holds no colour defaults of its own.
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(s.color(kind, 0x100 + kind), 0x100 + kind);
    EXPECT_TRUE(s.showTipsAtStartup());
    EXPECT_EQ(s.commPortText(), "");
}

TEST_F(SettingsTest, ReadsStoredTextOrFallsBackToTheDefault)
{
    using Read = std::function<double(const Settings&)>;
    const Read top = [](const Settings& s) { return s.top(); };
    const Read width = [](const Settings& s) { return s.width(); };
    const Read state = [](const Settings& s) { return s.windowState(); };
    const Read linked = [](const Settings& s) { return s.color(4, 0xFF0000); };
    const Read icrRw = [](const Settings& s) { return s.color(1, 0x00FF00); };
    const Read tips = [](const Settings& s) { return s.showTipsAtStartup() ? 1 : 0; };
    struct Case { const char* key; const char* text; Read read; double expected; };
    // The number grammar allows surrounding spaces, a sign, digits and a fraction without a
    // leading digit. WindowState accepts only whole 0, 1 or 2. Colours accept 0 to 16777215
    // (0xFFFFFF), so 16777216 falls back. Booleans accept True or False in any case and also
    // numbers, where zero is false.
    const Case cases[] = {
        {"Startup/Top", "250", top, 250},
        {"Startup/Top", " -30.5 ", top, -30.5},       // placement may have a fraction
        {"Startup/Top", ".5", top, 0.5},
        {"Startup/Top", "1e3", top, 100},            // no exponents in the grammar
        {"Startup/Top", "12,5", top, 100},           // no decimal comma, whatever the locale
        {"Startup/Top", "abc", top, 100},
        {"Startup/Top", "", top, 100},
        {"Startup/Top", "99999999999", top, 100},    // no window is ever that far away
        {"Startup/Width", "9000", width, 9000},
        {"Startup/WindowState", "2", state, 2},
        {"Startup/WindowState", "1", state, 1},
        {"Startup/WindowState", "3", state, 0},
        {"Startup/WindowState", "-1", state, 0},
        {"Startup/WindowState", "1.5", state, 0},    // not a whole number
        {"Colors/LinkedDestination", "255", linked, 255},
        {"Colors/LinkedDestination", "16777215", linked, 0xFFFFFF},
        {"Colors/LinkedDestination", "16777216", linked, 0xFF0000},
        {"Colors/LinkedDestination", "-1", linked, 0xFF0000},
        {"Colors/LinkedDestination", "red", linked, 0xFF0000},
        {"Colors/ICR-RW", "65280", icrRw, 65280},
        {"Colors/ICR-RW", "4144959", icrRw, 4144959},
        {"Options/Show Tips at Startup", "False", tips, 0},
        {"Options/Show Tips at Startup", "fALSE", tips, 0},
        {"Options/Show Tips at Startup", "TRUE", tips, 1},
        {"Options/Show Tips at Startup", "0", tips, 0},
        {"Options/Show Tips at Startup", "-1", tips, 1},   // the old store's True
        {"Options/Show Tips at Startup", "0.0", tips, 0},
        {"Options/Show Tips at Startup", "yes", tips, 1},  // not a Boolean: the default
    };
    for (const Case& c : cases) {
        // Removing the file keeps an earlier case's key from leaking into this one.
        QFile::remove(file);
        store(c.key, c.text);
        EXPECT_EQ(c.read(Settings(file)), c.expected) << c.key << " = \"" << c.text << '"';
    }
}

TEST_F(SettingsTest, CommPortKeepsItsTextForThePortConversion)
{
    // commPortText returns the stored text verbatim, device paths and the empty text included;
    // turning it into a port is left to the caller.
    for (const char* text : {"3", "/dev/ttyUSB0", "Com2", ""}) {
        store("Options/CommPort", text);
        EXPECT_EQ(Settings(file).commPortText(), text);
    }
}

TEST_F(SettingsTest, TheRecentPortsAreKeptInOrderAndAShorterListLeavesNoneBehind)
{
    // The values include colons, commas and brackets, so they test that the store keeps
    // list-looking text whole.
    const QStringList ports{QStringLiteral("socket://10.0.0.7:4001"), QStringLiteral("rfc2217://[fe80::1]:2217"),
                            QStringLiteral("/dev/ttyUSB0")};
    // The list is written as numbered keys starting at RecentPort1, in list order.
    Settings(file).setRecentPorts(ports);
    EXPECT_EQ(stored("Options/RecentPort1"), "socket://10.0.0.7:4001");
    EXPECT_EQ(Settings(file).recentPorts(), ports);
    // The network port survives a store that reads values with commas or colons as lists.
    store("Options/CommPort", ports[1]);
    EXPECT_EQ(Settings(file).commPortText(), ports[1]);

    Settings(file).setRecentPorts({ports[2]});
    EXPECT_EQ(Settings(file).recentPorts(), QStringList{ports[2]});
    // Writing a one-entry list removes the higher-numbered key left over from the three-entry
    // list; stored() returns an invalid QVariant for it.
    EXPECT_FALSE(stored("Options/RecentPort2").isValid());
}

// Numbers are written as plain decimal text and the Boolean as True or False. Colour kinds 0 to 4
// map to ReadWrite, ICR-RW, ICR-RO, ReadOnly and LinkedDestination; 0x7F7F7F is 8355711, so each
// kind writes that value plus its index.
TEST_F(SettingsTest, WritesDecimalTextAndTrueFalse)
{
    {
        Settings s(file);
        s.setCommPortText("/dev/ttyUSB0");
        s.setShowTipsAtStartup(false);
        s.setTop(1500);
        s.setLeft(-150);
        s.setHeight(7005);
        s.setWidth(11010);
        s.setWindowState(2);
        for (int kind = 0; kind < 5; ++kind)
            s.setColor(kind, 0x7F7F7F + kind);
        // sync() reports whether the write reached the file. The block then destroys s before
        // stored() reads the file back.
        ASSERT_TRUE(s.sync());
    }
    EXPECT_EQ(stored("Options/CommPort"), "/dev/ttyUSB0");
    EXPECT_EQ(stored("Options/Show Tips at Startup"), "False");
    EXPECT_EQ(stored("Startup/Top"), "1500");
    EXPECT_EQ(stored("Startup/Left"), "-150");
    EXPECT_EQ(stored("Startup/Height"), "7005");
    EXPECT_EQ(stored("Startup/Width"), "11010");
    EXPECT_EQ(stored("Startup/WindowState"), "2");
    EXPECT_EQ(stored("Colors/ReadWrite"), "8355711");
    EXPECT_EQ(stored("Colors/ICR-RW"), "8355712");
    EXPECT_EQ(stored("Colors/ICR-RO"), "8355713");
    EXPECT_EQ(stored("Colors/ReadOnly"), "8355714");
    EXPECT_EQ(stored("Colors/LinkedDestination"), "8355715");

    Settings s(file);
    s.setShowTipsAtStartup(true);
    ASSERT_TRUE(s.sync());
    EXPECT_EQ(stored("Options/Show Tips at Startup"), "True");
}

TEST_F(SettingsTest, LeavesTheCustomWindowsSectionAlone)
{
    store("Custom/0", "122");
    {
        Settings s(file);
        s.setTop(0);
        s.setColor(0, 0);
        ASSERT_TRUE(s.sync());
    }
    // Writing placement and colours must leave keys in the Custom section untouched.
    EXPECT_EQ(stored("Custom/0"), "122");
}

TEST(SettingsStore, IsTheUsersVantrelIniFile)
{
    // The default constructor places the file under the per-user configuration path, in a Vantrel
    // directory.
    EXPECT_TRUE(Settings().fileName().endsWith("/Vantrel/Vantrel.ini")) << Settings().fileName().toStdString();
}

TEST(Twips, FifteenPerPixelRoundedToTheNearest)
{
    struct Case { double twips; int pixels; };
    // Pixels are twips divided by 15 and rounded to the nearest whole number: 100/15 = 6.67 gives
    // 7, 7/15 = 0.47 gives 0, 8/15 = 0.53 gives 1, -8 gives -1, and 22.4/15 = 1.49 gives 1.
    const Case cases[] = {{100, 7}, {150, 10}, {7000, 467}, {11000, 733}, {7, 0}, {8, 1}, {-8, -1}, {22.4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(pixelsFromTwips(c.twips), c.pixels) << c.twips;
    // The reverse multiplies by 15, so 733 pixels gives 10995 twips, not the 11000 it came from.
    EXPECT_EQ(twipsFromPixels(733), 10995);
}

}  // namespace
}  // namespace vantrel
