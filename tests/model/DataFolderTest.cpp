// Where the programs find Presets.fil and the help archive: beside the program in a build
// folder, in DATADIR/vantrel once installed, and the program's own folder when neither holds
// them (a message then names the folder the program was started from).
#include "model/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

TEST(DataFolder, BesideTheProgramOrInstalled)
{
    struct Case {
        const char* label;
        std::vector<const char*> files;
        const char* programDir;
        const char* expected;
    };
    const Case cases[] = {
        {"a build folder", {"build/bin/Presets.fil", "build/bin/vantrel.chm"}, "build/bin", "build/bin"},
        {"installed under /usr", {"usr/share/vantrel/Presets.fil"}, "usr/bin", "usr/share/vantrel"},
        {"installed, Presets.fil lost", {"usr/share/vantrel/vantrel.chm"}, "usr/bin", "usr/share/vantrel"},
        {"the program copied without its data", {"usr/share/other/file"}, "opt/x", "opt/x"},
        {"a build's Presets.fil beside an installed one", {"usr/bin/Presets.fil", "usr/share/vantrel/Presets.fil"},
         "usr/bin", "usr/bin"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QString::fromLatin1(c.programDir));
        for (const char* file : c.files) {
            const QString path = root.filePath(QString::fromLatin1(file));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        }
        EXPECT_EQ(programDataFolder(root.filePath(QString::fromLatin1(c.programDir))),
                  root.filePath(QString::fromLatin1(c.expected)))
            << c.label;
    }
}

}  // namespace
}  // namespace vantrel
