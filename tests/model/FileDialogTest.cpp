// The open and save dialogs of parameter files: how they are set up, and where they open as
// the user goes from file to file, driven through the real dialog with key presses offscreen.
#include "FileFixture.h"

#include "shell/QtFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

TEST(QtFileChooser, DialogsAreSetUpForParameterFiles)
{
    QtFileChooser chooser;
    for (const bool save : {false, true}) {
        QFileDialog dialog;
        chooser.configure(dialog, FileDialogSetup{QDir::tempPath(), QStringLiteral("pump.Qel")}, save);
        EXPECT_EQ(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"All Files (*)", "Qel Parameter Files (*.Qel *.qel)"}));
        EXPECT_EQ(dialog.selectedNameFilter(), "Qel Parameter Files (*.Qel *.qel)");
        EXPECT_EQ(dialog.defaultSuffix(), "Qel");
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    }
}

// Runs what the user does in the next modal window of the given kind once it shows: exec()
// shows a window before its own event loop runs this. Another window there fails the test and
// is closed, so that no dialog waits for ever.
template <class Window>
void inNextModal(std::function<void(Window&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "expected window not shown";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        act(*window);
    });
}

// Where the keys go: into a list of completions the file name box opened, else into the box.
QWidget* keyboard(QWidget* box)
{
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : box;
}

// What a dialog showed when it opened.
struct Shown {
    QString folder;
    QString name;
};

// The program's folder, another folder, and a model whose file dialogs are the real ones.
struct DialogFixture : test::FileFixture {
    DialogFixture()
    {
        start(test::driveLikeTable());
        QDir().mkpath(otherDir());
    }
    QString otherDir() const { return path(QStringLiteral("elsewhere")); }

    // The user takes the dialog as it opens, or types a path over its name first; Return.
    // Whatever Return brings up next is answered by then.
    Shown answer(std::function<void()> command, const QString& typed = {}, std::function<void()> then = {})
    {
        Shown shown;
        inNextModal<QFileDialog>([&shown, typed, then](QFileDialog& dialog) {
            shown.folder = QDir(dialog.directory()).canonicalPath();
            // The dialog has the keyboard, as on the desktop: the box it is in takes what is typed.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QWidget* keys = QApplication::focusWidget();
            const auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_EQ(keys, nameBox) << "the keyboard is not in the file name box";
            if (nameBox)
                shown.name = nameBox->text();
            if (!keys) {
                dialog.reject();
                return;
            }
            if (!typed.isEmpty()) {
                QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
                for (QChar c : typed)
                    QTest::keyClick(keyboard(keys), c.toLatin1());
            }
            if (then)
                then();
            QTest::keyClick(keyboard(keys), Qt::Key_Return);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "Return left the dialog open";
                dialog.reject();
            }
        });
        command();
        return shown;
    }

    QtFileChooser chooser;
    FileSeam realDialogs{&chooser, &files.windows, &files.driveModel, &files.link};
    ParameterFiles dialogs{model, realDialogs, programDir()};
};

TEST(FileDialogs, OpenAfterSaveAsElsewhereAndNewOpensTheFileSaved)
{
    DialogFixture f;
    const QString saved = f.otherDir() + QStringLiteral("/kb1.Qel");

    // The first dialog of the run opens in the program's folder.
    const Shown saveAs = f.answer([&] { f.dialogs.mnuFileSave_Click(1); }, saved);
    EXPECT_EQ(saveAs.folder, QDir(f.programDir()).canonicalPath());
    ASSERT_TRUE(QFile::exists(saved));
    f.dialogs.mnuFileNew_Click();
    ASSERT_EQ(f.state.FileName, "unnamed");

    const Shown open = f.answer([&] { f.dialogs.mnuFileOpen_Click(); });
    EXPECT_EQ(open.folder, QDir(f.otherDir()).canonicalPath());
    EXPECT_EQ(open.name, "kb1.Qel");
    EXPECT_EQ(f.state.FileName, saved);
    EXPECT_TRUE(f.fakes.messages.shown().empty()) << f.fakes.messages.shown().front().text.toStdString();
}

TEST(FileDialogs, SaveAsAfterOpenElsewhereAndNewOffersTheFileOpened)
{
    DialogFixture f;
    const QString opened = f.otherDir() + QStringLiteral("/kb1.Qel");
    f.files.files.choose(opened);
    f.commands.mnuFileSave_Click(1);  // the file to open, written without a dialog
    f.dialogs.mnuFileNew_Click();

    const Shown open = f.answer([&] { f.dialogs.mnuFileOpen_Click(); }, opened);
    EXPECT_EQ(open.folder, QDir(f.programDir()).canonicalPath());
    ASSERT_EQ(f.state.FileName, opened);
    f.dialogs.mnuFileNew_Click();
    f.model.SetParameterValue(100, 7, true, false);  // a set worth saving over the old one

    // Return on the name offered replaces that file, after its question.
    bool asked = false;
    const Shown saveAs = f.answer([&] { f.dialogs.mnuFileSave_Click(1); }, {}, [&asked] {
        inNextModal<QMessageBox>([&asked](QMessageBox& question) {
            asked = true;
            QTest::keyClick(&question, Qt::Key_Y);
        });
    });
    EXPECT_EQ(saveAs.folder, QDir(f.otherDir()).canonicalPath());
    EXPECT_EQ(saveAs.name, "kb1.Qel");
    EXPECT_TRUE(asked);
    EXPECT_EQ(f.state.FileName, opened);
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_FALSE(QFile::exists(f.programDir() + QStringLiteral("/kb1.Qel")));
}

// A name typed without the extension is the file with it: its question names that file.
TEST(FileDialogs, SaveAsANameWithoutTheExtensionAsksAboutTheFileWithIt)
{
    DialogFixture f;
    const QString existing = f.otherDir() + QStringLiteral("/kb1.Qel");
    f.files.files.choose(existing);
    f.commands.mnuFileSave_Click(1);
    f.dialogs.mnuFileNew_Click();
    f.model.SetParameterValue(100, 7, true, false);

    QString question;
    f.answer([&] { f.dialogs.mnuFileSave_Click(1); }, f.otherDir() + QStringLiteral("/kb1"), [&question] {
        inNextModal<QMessageBox>([&question](QMessageBox& box) {
            question = box.text();
            QTest::keyClick(&box, Qt::Key_Y);
        });
    });
    EXPECT_TRUE(question.contains(QStringLiteral("kb1.Qel"))) << question.toStdString();
    EXPECT_EQ(f.state.FileName, existing);
    EXPECT_FALSE(QFile::exists(f.otherDir() + QStringLiteral("/kb1")));
}

}  // namespace
}  // namespace vantrel
