// The About box: its texts, and "System Info..." with a fake tool on PATH, with none, and with
// one that cannot start; the box stays open in every case.
#include "shell/AboutDialog.h"
#include "support/FakeSeam.h"

#include "Version.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Looks the label up by object name among the dialog's children; a missing label yields "<missing
// name>" instead of an empty text, so the failing comparison names the label that was not found.
QString labelText(const QWidget& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

TEST(AboutDialog, ShowsTitleVersionAndMakerTexts)
{
    test::FakeMessages messages;
    AboutDialog about(messages);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vantrel"));
    EXPECT_EQ(labelText(about, "lblTitle"), QStringLiteral("Vantrel"));
    EXPECT_EQ(labelText(about, "lblVersion"), QStringLiteral("Version %1.%2.%3")
                                                  .arg(version::kMajor)
                                                  .arg(version::kMinor)
                                                  .arg(version::kRevision)
                                                  + QLatin1String(version::kSuffix));
    // A file version 1.2.0.1 is major 1, minor 2, revision 1.
    EXPECT_EQ(AboutDialog::versionText(1, 2, 1), QStringLiteral("Version 1.2.1"));

    const QStringList contact = labelText(about, "lblDescription").split(u'\n');
    ASSERT_GE(contact.size(), 4);
    EXPECT_TRUE(contact[0].contains(QStringLiteral("Velmarox")));
    EXPECT_TRUE(contact[1].isEmpty());
    EXPECT_EQ(contact[2], QStringLiteral("Velmarox"));
    EXPECT_TRUE(contact.contains(QStringLiteral("Web: https://www.example.com/")));
    // A line ending in ": " would be a field shown with an empty value, so no line may end that
    // way.
    for (const QString& line : contact)
        EXPECT_FALSE(line.endsWith(QStringLiteral(": "))) << "empty value shown: " << line.toStdString();
    EXPECT_TRUE(labelText(about, "lblDisclaimer").contains(QStringLiteral("Vantrel developers")));
}

class SystemInfoTest : public ::testing::Test {
protected:
    // bin is built before this body runs, so its path is ready here. PATH then holds only that
    // directory, so only scripts made by writeTool can be found. The destructor puts the saved
    // value back.
    SystemInfoTest() : savedPath_(qgetenv("PATH")) { qputenv("PATH", bin.path().toLocal8Bit()); }
    ~SystemInfoTest() override { qputenv("PATH", savedPath_); }

    void writeTool(const QString& name, const QByteArray& script)
    {
        QFile tool(bin.filePath(name));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(script);
        tool.close();
        // Owner read, write and execute, so the script can be started as a program.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Clicks "System Info..." on a shown About box; returns the messages it showed.
    std::vector<test::RecordedMessage> click()
    {
        // A fresh dialog on each call shares the fixture's messages, which keep piling up across
        // calls until cleared.
        AboutDialog about(messages);
        about.show();
        auto* button = about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
        EXPECT_NE(button, nullptr);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        // Whatever the click led to, the About box must still be open afterwards.
        EXPECT_TRUE(about.isVisible());
        return messages.shown();
    }

    QTemporaryDir bin;
    test::FakeMessages messages;

private:
    QByteArray savedPath_;
};

TEST_F(SystemInfoTest, StartsTheFirstToolFound)
{
    const QString marker = bin.filePath(QStringLiteral("started"));
    writeTool(QStringLiteral("kinfocenter"), "#!/bin/sh\nexit 0\n");
    // Only the hardinfo script writes the marker, so the test passes only if the dialog starts
    // hardinfo while kinfocenter is also on PATH.
    writeTool(QStringLiteral("hardinfo"), "#!/bin/sh\necho hardinfo > '" + marker.toLocal8Bit() + "'\n");
    EXPECT_TRUE(click().empty());
    // The tool starts on its own schedule, so the test polls for the marker for up to ten seconds,
    // 20 ms at a time, letting events run while it waits.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(SystemInfoTest, NoToolOrOneThatCannotStartGivesTheMessage)
{
    // In the first pass PATH holds no tool at all. In the second, kinfocenter names an interpreter
    // that does not exist, so it cannot start. Clearing messages stops the first pass's message
    // from being counted again.
    for (const bool brokenTool : {false, true}) {
        messages.clear();
        if (brokenTool)
            writeTool(QStringLiteral("kinfocenter"), "#!/nonexistent/interpreter\n");
        const auto shown = click();
        // Streaming brokenTool tells which pass failed.
        ASSERT_EQ(shown.size(), 1u) << brokenTool;
        EXPECT_EQ(shown[0].title, QStringLiteral("Vantrel"));
        EXPECT_EQ(shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
        EXPECT_EQ(shown[0].icon, MessageIcon::None);
        EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    }
}

}  // namespace
}  // namespace vantrel
