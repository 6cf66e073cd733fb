// The program as a desktop starts it, in a Wayland session that also offers X11 (XWayland): it
// runs on X11, where its window rules hold, unless the user names a platform. The X11 display is
// the test's private Xvfb; the Wayland display is a socket of the test's own, standing in for the
// compositor's: a program that chooses Wayland connects to it and then waits for an answer.
#include "support/xsession/WindowManagerState.h"

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel::test {
namespace {

using wm::waitUntil;

class ProgramPlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        wayland_.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(wayland_.listen(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("wayland-test")))
            << wayland_.errorString().toStdString();
        ASSERT_TRUE(x_.ok()) << "no connection to the test's X display";
    }

    void TearDown() override
    {
        program_.kill();
        program_.waitForFinished();
    }

    // Starts the program with both displays offered, in a session that calls itself Wayland.
    void start(const QString& qpaPlatform)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!qpaPlatform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qpaPlatform);
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland_.fullServerName());
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(QStringLiteral(VANTREL_PROGRAM), {});
        ASSERT_TRUE(program_.waitForStarted()) << program_.errorString().toStdString();
    }

    bool ended() const { return program_.state() == QProcess::NotRunning; }

    // A window the window manager manages for the program's process.
    bool hasWindowOnX() const
    {
        const auto pid = static_cast<std::uint32_t>(program_.processId());
        const auto windows = x_.stacking();
        return std::any_of(windows.begin(), windows.end(), [&](std::uint32_t window) {
            const auto owner = x_.items(window, "_NET_WM_PID");
            return !owner.empty() && owner.front() == pid;
        });
    }

    QLocalServer wayland_;
    wm::XServer x_;
    QProcess program_;
};

TEST_F(ProgramPlatform, RunsOnX11WhereTheSessionAlsoOffersIt)
{
    start({});
    ASSERT_TRUE(waitUntil([&] { return hasWindowOnX() || wayland_.hasPendingConnections() || ended(); }, 30000))
        << "the program showed no window on X11 within 30 s";
    ASSERT_FALSE(ended()) << "the program ended with exit code " << program_.exitCode();
    EXPECT_FALSE(wayland_.hasPendingConnections()) << "the program connected to the Wayland display";
    EXPECT_TRUE(hasWindowOnX());
}

TEST_F(ProgramPlatform, KeepsThePlatformTheUserNamed)
{
    start(QStringLiteral("wayland"));
    ASSERT_TRUE(waitUntil([&] { return wayland_.hasPendingConnections() || ended(); }, 30000))
        << "the program did not connect to the Wayland display within 30 s";
    // Qt's Wayland plugin comes with the package qt6-wayland.
    ASSERT_FALSE(ended()) << "the program ended with exit code " << program_.exitCode()
                          << " before it connected to the Wayland display (is qt6-wayland installed?)";
    EXPECT_FALSE(hasWindowOnX());
}

}  // namespace
}  // namespace vantrel::test
