// The units (the recorder's, the journal follower's) as systemd reads them, without a running systemd (a container, a CI
// machine): systemd-analyze verify has nothing to say about it (no unknown or misspelt setting,
// no value it ignores, the program where ExecStart names it), and the security review rates its
// sandbox 3.0 or better. Both read a root of the test's own: the unit in /etc/systemd/system,
// vantrel-cli in /usr/local/bin and the system's targets, which every service depends on.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

struct AnalyzeRun {
    int exitCode = -1;
    QString output;  // standard output and error
};

AnalyzeRun systemdAnalyze(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("systemd-analyze"), args);
    if (!p.waitForFinished(60'000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, p.errorString() + QString::fromUtf8(p.readAll())};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

class ServiceUnitTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const QString kUnit = QString::fromLatin1(GetParam());
        ASSERT_TRUE(root.isValid());
        const QString units = root.filePath(QStringLiteral("etc/systemd/system"));
        const QString bin = root.filePath(QStringLiteral("usr/local/bin"));
        const QString targets = root.filePath(QStringLiteral("usr/lib/systemd/system"));
        ASSERT_TRUE(QDir().mkpath(units) && QDir().mkpath(bin) && QDir().mkpath(targets));
        unit = units + QLatin1Char('/') + kUnit;
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/service/") + kUnit, unit));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-cli"),
                                bin + QStringLiteral("/vantrel-cli")));
        const QDir system(QStringLiteral("/usr/lib/systemd/system"));
        const QStringList found = system.entryList({QStringLiteral("*.target")}, QDir::Files);
        ASSERT_FALSE(found.isEmpty()) << "no systemd targets in /usr/lib/systemd/system (Debian package systemd)";
        for (const QString& name : found)
            ASSERT_TRUE(QFile::copy(system.filePath(name), targets + QLatin1Char('/') + name)) << name.toStdString();
    }

    QString rootOption() const { return QStringLiteral("--root=") + root.path(); }

    QTemporaryDir root;
    QString unit;
};

TEST_P(ServiceUnitTest, SystemdFindsNothingToSayAboutTheUnit)
{
    const AnalyzeRun run = systemdAnalyze({QStringLiteral("verify"), rootOption(), unit});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output, QString()) << "every line is a setting systemd ignores or a fault";
}

TEST_P(ServiceUnitTest, TheSandboxIsRatedThreeOrBetter)
{
    const AnalyzeRun run = systemdAnalyze({QStringLiteral("security"), QStringLiteral("--offline=true"), rootOption(), unit});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString name = QString::fromLatin1(GetParam()).replace(QStringLiteral("@."), QStringLiteral("@i."));
    const QRegularExpression overall(QStringLiteral("Overall exposure level for %1: (\\d+\\.\\d)").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = overall.match(run.output);
    ASSERT_TRUE(m.hasMatch()) << run.output.toStdString();
    EXPECT_LE(m.captured(1).toDouble(), 3.0) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Units, ServiceUnitTest, ::testing::Values("vantrel-record@.service", "vantrel-journal@.service"),
                         [](const auto& info) {
                             return std::string(info.param).find("record") != std::string::npos ? "Recorder" : "JournalFollower";
                         });

}  // namespace
}  // namespace vantrel::test
