// Writes a picture of every block window and instance, as the main window shows it after a
// refresh, into the build tree for review (ctest -L screenshots).
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/FormCustom.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "blocks/windows/BlockWindows.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// For each window spec and each instance in its range, the window is opened through the main
// window, refreshed, grabbed to a PNG named form_instance and closed.
TEST(BlockScreenshots, EveryWindowAndInstance)
{
    ModelFixture m;
    m.start(shippedPresets());
    RecordingHelp help;
    MainWindow window;
    window.attachModel(m.model);
    window.resize(1100, 800);
    window.show();
    registerBlockWindows(window, m.model, help);
    // FormWizardIO is given an opener that does nothing, so the windows find one registered and no
    // wizard dialog comes up.
    window.windows().setDialogOpener("FormWizardIO", [] {});

    // Some instances in their other states: analog input 2 with polarity 1 (Bias greyed), the
    // even digital inputs closed.
    m.at(29).Value = 1;
    for (int tag : {133, 135, 137})
        m.at(tag).Value = 1;

    const QDir folder(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    // mkpath(".") creates the screenshot folder and any missing parents. It fails only if the
    // folder cannot be made.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    int written = 0;
    for (const blocks::WindowSpec* spec : blocks::allWindowSpecs()) {
        const QString form = QString::fromUtf8(spec->form);
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            // A window with a Fixed caption is opened once by its form. All other windows open
            // numbered, with a caption built from the instance.
            if (spec->captionKind == blocks::CaptionKind::Fixed) {
                window.openSingle(form);
            } else {
                // A Letter caption adds 'A' plus the instance, so instance 2 gives "C". Other
                // captions append the decimal number.
                const QString suffix = spec->captionKind == blocks::CaptionKind::Letter ? QString(QChar(u'A' + instance))
                                                                                        : QString::number(instance);
                window.openNumbered(form, QString::fromUtf8(spec->caption) + suffix, static_cast<std::uint8_t>(instance));
            }
            // The window just opened is taken to be the active sub-window; the next assertion
            // fails if there is none.
            QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
            ASSERT_NE(sub, nullptr);
            auto* block = qobject_cast<blocks::BlockWindow*>(sub->widget());
            ASSERT_NE(block, nullptr);
            // The refresh runs before the grab, so the picture shows the values set above and not
            // only the load-time state.
            block->refresh();
            const QString name = QStringLiteral("%1_%2.png").arg(form).arg(instance);
            EXPECT_TRUE(sub->grab().save(folder.filePath(name))) << name.toStdString();
            // Each window is closed before the next opens, so only one sub-window is ever in the
            // picture.
            sub->close();
            ++written;
        }
    }
    // This fails if the spec list is empty, which would otherwise pass with no pictures written.
    EXPECT_GT(written, 0);

    // The windows outside the frame.
    for (const char* entry : {"mnuListParameters(1)", "mnuBlockCustom"}) {
        // Tag 100 is set one above its preset before each of these windows opens, so it differs
        // from its preset in both pictures.
        m.at(100).Value = m.at(100).Preset + 1;
        window.action(QString::fromLatin1(entry))->trigger();
        QMdiSubWindow* sub = window.mdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr) << entry;
        // Only the custom form is refreshed. The parameter list is grabbed as it opens.
        if (auto* custom = qobject_cast<blocks::FormCustom*>(sub->widget()))
            custom->refresh();
        // These windows have no form and instance pair, so each file is named after the widget's
        // object name.
        const QString name = sub->widget()->objectName() + QStringLiteral(".png");
        EXPECT_TRUE(sub->grab().save(folder.filePath(name))) << name.toStdString();
        sub->close();
    }
}

}  // namespace
}  // namespace vantrel::test
