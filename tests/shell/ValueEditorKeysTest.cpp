// The value editor opened from a block window's value box, online against the paced drive
// simulator on a pseudo-terminal, with the real dialog: a Return held down on the value box goes on
// repeating into the editor, and what the drive then sees. The keyboard's repeats reach the
// program as key events marked as repeats (a release and a press each, as X11 gives them); the
// press that began them is given to the value box before the editor opens.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/ui/ValueBox.h"
#include "model/ModelFixture.h"
#include "model/ui/FormModifyParameterValue.h"
#include "shell/MainWindow.h"
#include "shell/QtValueEditor.h"
#include "support/RecordingHelp.h"
#include "support/link/PtyOnline.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using blocks::BlockWindow;

// A key held down: the keyboard's repeats, each a release and a press marked as repeats, to the
// control that has the keyboard.
void repeats(Qt::Key key, const QString& text, int count = 3)
{
    for (int i = 0; i < count; ++i) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, true);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, true);
        if (QWidget* to = QApplication::focusWidget()) {
            QApplication::sendEvent(to, &release);
            QApplication::sendEvent(to, &press);
        }
    }
}

const QString kReturn = QStringLiteral("\r");

// The control with the keyboard, else the window itself (a failed row may have closed it).
QWidget* keyboard(QWidget& window)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : &window;
}

struct ValueEditorKeys : ::testing::Test, ModelFixture {
    RecordingHelp help;
    PtyOnline link{shippedPresets()};
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    QtValueEditor editor{window.get()};

    void SetUp() override
    {
        start(shippedPresets());
        fakes.seam.editor = &editor;
        OnlineHooks hooks;
        hooks.promptSaveChanges = [] { return false; };
        link.connect(model, fakes, std::move(hooks));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(link.online->GoOnLine());
        window->attachModel(model);
        window->resize(900, 700);
        window->show();
        registerBlockWindows(*window, model, help);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        state.DriveChanged = false;
        if (link.online)
            link.online->GoOffLine(OffLineByUser);
        fakes.seam.online = &fakes.online;
        link.sim.stop();
    }

};

// Each row: how the editor opens on a number of the Accel/Decel window (Fwd Accel A), what the user's keys do
// while it is open, and whether the drive is then written (the unchanged value, once).
TEST_F(ValueEditorKeys, TheEditorTakesOnlyTheKeysPressedWhileItIsOpen)
{
    constexpr int kRow = 2;
    enum class Opens { ByReturn, ByEnter, ByClick };
    struct Row {
        const char* name;
        Opens opens;
        std::function<void(FormModifyParameterValue&)> keys;  // inside the open editor
        bool written;
    };
    const Row rows[] = {
        {"Return held on the value box, then Esc", Opens::ByReturn,
         [](FormModifyParameterValue& editor) {
             repeats(Qt::Key_Return, kReturn);
             EXPECT_TRUE(editor.isVisible()) << "the repeats of the Return that opened it pressed OK";
             QTest::keyRelease(keyboard(editor), Qt::Key_Return);
             QTest::keyClick(keyboard(editor), Qt::Key_Escape);
         },
         false},
        {"Enter held on the value box, then Esc", Opens::ByEnter,
         [](FormModifyParameterValue& editor) {
             repeats(Qt::Key_Enter, kReturn);
             EXPECT_TRUE(editor.isVisible()) << "the repeats of the Enter that opened it pressed OK";
             QTest::keyRelease(keyboard(editor), Qt::Key_Enter);
             QTest::keyClick(keyboard(editor), Qt::Key_Escape);
         },
         false},
        {"opened by a click while a Return held from before repeats, then Esc", Opens::ByClick,
         [](FormModifyParameterValue& editor) {
             repeats(Qt::Key_Return, kReturn);
             repeats(Qt::Key_Enter, kReturn);
             EXPECT_TRUE(editor.isVisible()) << "a Return held from before pressed OK";
             QTest::keyClick(keyboard(editor), Qt::Key_Escape);
         },
         false},
        {"Return held, released, then pressed again", Opens::ByReturn,
         [](FormModifyParameterValue& editor) {
             repeats(Qt::Key_Return, kReturn);
             QTest::keyRelease(keyboard(editor), Qt::Key_Return);
             QTest::keyClick(keyboard(editor), Qt::Key_Return);
         },
         true},
        {"a digit held in the new value repeats, then Esc", Opens::ByReturn,
         [](FormModifyParameterValue& editor) {
             repeats(Qt::Key_Return, kReturn);
             QLineEdit* box = editor.textValue(2);
             ASSERT_EQ(QApplication::focusWidget(), box);
             QTest::keyPress(box, Qt::Key_7);
             repeats(Qt::Key_7, QStringLiteral("7"), 2);
             QTest::keyRelease(box, Qt::Key_7);
             EXPECT_EQ(box->text(), QStringLiteral("777"));
             QTest::keyClick(box, Qt::Key_Escape);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        window->action("mnuBlockAccelDecel")->trigger();
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        auto* block = qobject_cast<BlockWindow*>(sub->widget());
        ASSERT_NE(block, nullptr);
        // The window system hands the keyboard back once the editor closes; offscreen, the test does.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == block->valueBox(0); }, 2000));
        // Tab to Fwd Accel A, a number.
        blocks::ValueBox* box = block->valueBox(kRow);
        for (int i = 0; i < kRow; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), box);
        const int tag = block->model().rowTag(kRow);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->text().isEmpty(); }, 5000));
        const std::size_t writesBefore = link.sim.writes().size();

        // The editor runs its own loop: the keys are given from inside it once it has the keyboard.
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* editor = qobject_cast<FormModifyParameterValue*>(QApplication::activeModalWidget());
            if (ran || !editor || QApplication::activeWindow() != editor || !editor->isAncestorOf(QApplication::focusWidget()))
                return;
            ran = true;
            poll.stop();
            row.keys(*editor);
            if (editor->isVisible()) {
                ADD_FAILURE() << "the editor is still open";
                editor->reject();
            }
        });
        poll.start(10);
        switch (row.opens) {
        case Opens::ByReturn:
            QTest::keyPress(box, Qt::Key_Return);
            break;
        case Opens::ByEnter:
            QTest::keyPress(box, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Opens::ByClick:
            QTest::mouseClick(box, Qt::LeftButton);
            break;
        }
        poll.stop();
        ASSERT_TRUE(ran) << "the value editor did not open";
        if (row.opens != Opens::ByClick && QApplication::focusWidget())
            QTest::keyRelease(QApplication::focusWidget(), row.opens == Opens::ByEnter ? Qt::Key_Enter : Qt::Key_Return);

        // What the drive saw once the scan has read the tag twice more: a write goes ahead of the
        // reads that follow it.
        const int reads = link.sim.readsOf(tag);
        EXPECT_TRUE(link.waiter.waitUntil([&] { return link.sim.readsOf(tag) >= reads + 2; }, 10000));
        const std::vector<DriveWrite> seen = link.sim.writes();
        const std::vector<DriveWrite> after(seen.begin() + static_cast<std::ptrdiff_t>(writesBefore), seen.end());
        if (row.written) {
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after.front().tag, tag);
            EXPECT_EQ(after.front().value, at(tag).Value);
        } else {
            EXPECT_TRUE(after.empty()) << after.size() << " writes, the first to tag " << after.front().tag;
        }
        window->action("mnuWindowCloseAll")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace vantrel::test
