// The colour and drive-model dialogs as the user meets them, the QColor side of the colour
// table, and our own tiling of the MDI children.
#include "shell/FormColorSettings.h"
#include "shell/FormSelectDriveModel.h"
#include "shell/MdiArrange.h"

#include "model/ModelFixture.h"
#include "model/ui/ColorRefQt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// The colour reference keeps red in the low byte and blue in the high byte. QColor(0x12, 0x34,
// 0x56) therefore packs to 0x563412, and an HSV colour with hue 0 at full saturation and value
// packs to red 0x0000FF.
TEST(ColorRefQt, RedStaysRedBothWays)
{
    EXPECT_EQ(qColorFromColorRef(0x0000FF), QColor(Qt::red));
    EXPECT_EQ(qColorFromColorRef(0xFF0000), QColor(Qt::blue));
    EXPECT_EQ(colorRefFromQColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(colorRefFromQColor(QColor::fromHsv(0, 255, 255)), 0x0000FF);  // any colour model
}

// One recorded help request: the widget that asked for help and the topic file it named.
struct HelpCall {
    QWidget* owner;
    QString topic;
};

// The test doubles as a ModelFixture; its showHelp hook appends each help request to help instead
// of showing anything, so tests can check the count, the order and the owner of each call.
struct DialogTest : ::testing::Test, ModelFixture {
    std::vector<HelpCall> help;
    ShowHelp showHelp = [this](QWidget* owner, const QString& topic) { help.push_back({owner, topic}); };
    // Loads the drive-like table, which fills the state and the model that the dialogs read when
    // they are built.
    DialogTest() { start(driveLikeTable()); }
};

TEST_F(DialogTest, ColorSwatchesShowTheTableAndApplyFollowsThePresenter)
{
    // Six table entries; swatch 0 starts red (0x0000FF).
    state.Colors = {0x0000FF, 0x00FF00, 0xFF0000, 0x7F7F7F, 0x123456, 0};
    // Value the stubbed chooser returns; 0x00FFFF has full red and green, which the swatch must
    // show as yellow.
    std::optional<std::int32_t> next = 0x00FFFF;
    // The last argument stands in for the colour chooser: it receives the current colour and
    // returns the chosen one, or nullopt when the user cancels.
    FormColorSettings dialog(state, nullptr, showHelp, [&](std::int32_t) { return next; });
    auto* swatch0 = dialog.findChild<QPushButton*>("Shape1(0)");
    auto* apply = dialog.findChild<QPushButton*>("CommandApply");
    ASSERT_TRUE(swatch0 && apply);
    EXPECT_EQ(dialog.windowTitle(), "Color Settings");
    EXPECT_EQ(swatch0->palette().color(QPalette::Button), QColor(Qt::red));
    // Apply stays disabled until a swatch actually changes.
    EXPECT_FALSE(apply->isEnabled());

    // A click asks the chooser and repaints the swatch yellow and enables Apply, but the state
    // keeps red until the dialog commits.
    swatch0->click();
    EXPECT_EQ(swatch0->palette().color(QPalette::Button), QColor(Qt::yellow));
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(state.Colors[0], 0x0000FF);
    // OK writes the pending colour into the state and accepts the dialog.
    dialog.findChild<QPushButton*>("CommandOK")->click();
    EXPECT_EQ(state.Colors[0], 0x00FFFF);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Each swatch takes the keyboard by Tab and then shows the style's focus mark beside its colour,
// whatever the colour; Space on it opens the colour chooser for that swatch.
TEST_F(DialogTest, ASwatchWithTheKeyboardShowsItsFocusMark)
{
    state.Colors = state.DefaultColors;  // black, green, red, grey, blue: each swatch its own
    // The chooser finds the swatch it was opened for by matching its initial colour against the
    // table; this only works because the five default colours all differ.
    int chosenFor = -1;
    FormColorSettings dialog(state, nullptr, showHelp, [&](std::int32_t initial) -> std::optional<std::int32_t> {
        for (int i = 0; i < 5; ++i)
            if (state.Colors[static_cast<std::size_t>(i)] == initial)
                chosenFor = i;
        // Returning nullopt cancels the choice, so the table stays the same for the next swatch.
        return std::nullopt;
    });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The widget is repainted before the grab, so the image shows the current focus state and not
    // a stale paint.
    const auto picture = [](QWidget* w) {
        w->repaint();
        return w->grab().toImage();
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* swatch = dialog.findChild<QPushButton*>(QStringLiteral("Shape1(%1)").arg(i));
        ASSERT_NE(swatch, nullptr);
        // Focus is parked on Help each round so the swatch starts without focus; at most 12 Tab
        // presses then bring it to the swatch, so a broken tab order fails the assertion below
        // instead of looping forever.
        dialog.findChild<QPushButton*>("CommandHelp")->setFocus(Qt::TabFocusReason);
        const QImage without = picture(swatch);
        for (int k = 0; k < 12 && QApplication::focusWidget() != swatch; ++k)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), swatch);
        const QImage with = picture(swatch);
        EXPECT_NE(with, without) << "no focus mark";
        // The mark lies outside the colour, so that it shows on a swatch of any colour.
        const QColor colour = qColorFromColorRef(state.Colors[static_cast<std::size_t>(i)]);
        // A pixel that changed with focus and that did not show the swatch colour without focus
        // means the mark was drawn beside the colour.
        bool markBesideTheColour = false;
        for (int x = 0; x < with.width(); ++x)
            for (int y = 0; y < with.height(); ++y)
                if (with.pixelColor(x, y) != without.pixelColor(x, y) && without.pixelColor(x, y) != colour)
                    markBesideTheColour = true;
        EXPECT_TRUE(markBesideTheColour);
        // A screenshot of the whole dialog is saved once, after the last swatch, and only in
        // builds that define the screenshot folder.
        if (i == 4) {
#ifdef VANTREL_SCREENSHOT_DIR
            QDir().mkpath(QStringLiteral(VANTREL_SCREENSHOT_DIR));
            dialog.grab().save(QStringLiteral(VANTREL_SCREENSHOT_DIR "/focus-ColorSettings.png"));
#endif
        }
        QTest::keyClick(swatch, Qt::Key_Space);
        EXPECT_EQ(chosenFor, i) << "Space opens the chooser for the swatch";
    }
}

// Each dialog gets F1 and then a click on Help; each must raise one help call, so four calls
// arrive in order: colour F1, colour button, model F1, model button.
TEST_F(DialogTest, F1AndHelpShowTheTopicOwnedByTheDialog)
{
    FormColorSettings colors(state, nullptr, showHelp);
    FormSelectDriveModel models(model, nullptr, showHelp);
    for (QDialog* dialog : {static_cast<QDialog*>(&colors), static_cast<QDialog*>(&models)}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        // F1 goes to the focused control, or to the dialog when nothing inside it has focus.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
        dialog->findChild<QPushButton*>("CommandHelp")->click();
        dialog->hide();
    }
    ASSERT_EQ(help.size(), 4u);
    EXPECT_EQ(help[0].owner, &colors);
    EXPECT_EQ(help[0].topic, "Color Settings.htm");
    EXPECT_EQ(help[1].owner, &colors);
    EXPECT_EQ(help[2].owner, &models);
    EXPECT_EQ(help[2].topic, "Select Drive Model.htm");
    EXPECT_EQ(help[3].topic, "Select Drive Model.htm");
}

TEST_F(DialogTest, DriveModelOkStoresTheCodeAndRatingsCancelNothing)
{
    // current: drive model code before opening; choose: combo index, or -1 to keep the
    // preselection; stored and rating: expected model code and rated current afterwards.
    struct Case { std::int32_t current; int choose; bool ok; std::int32_t stored; std::int32_t rating; };
    const Case cases[] = {
        {0, -1, true, 17, 36},    // preselected first item, OK unchanged
        {3, -1, true, 3, 107},
        {27, -1, true, 23, 256},  // the item of 23 stands for 27
        {3, 14, true, 5, 174},    // "QZR100-000 (174 Amps)"
        {3, 14, false, 3, 0},     // Cancel: nothing changes
    };
    for (const Case& c : cases) {
        // Each case resets the model code, the rated current, the motor current entry and the
        // title log, so no case sees what the previous one left behind.
        at(TagDriveModel).Value = c.current;
        at(TagRatedCurrent).Value = 0;
        at(TagMotorCurrent) = state.Presets[TagMotorCurrent];
        fakes.title.titles.clear();
        // Built without a help hook.
        FormSelectDriveModel dialog(model, nullptr);
        auto* combo = dialog.findChild<QComboBox*>("ComboModels");
        // The combo always lists 20 models, whatever code is current.
        ASSERT_EQ(combo->count(), 20);
        if (c.choose >= 0)
            combo->setCurrentIndex(c.choose);
        dialog.findChild<QPushButton*>(c.ok ? "CommandOK" : "CommandCancel")->click();
        EXPECT_EQ(at(TagDriveModel).Value, c.stored) << c.current;
        EXPECT_EQ(at(TagRatedCurrent).Value, c.rating) << c.current;
        // OK raises the motor current's maximum to the new rating; Cancel leaves the preset
        // maximum.
        EXPECT_EQ(at(TagMotorCurrent).Max, c.ok ? c.rating : state.Presets[TagMotorCurrent].Max);
        // Neither button marks a write as pending, flags the file or the drive as changed, or sets
        // a window title.
        EXPECT_EQ(at(TagDriveModel).WriteFlag, WriteFlagNone);
        EXPECT_FALSE(state.WritesPending);
        EXPECT_FALSE(state.FileChanged);
        EXPECT_FALSE(state.DriveChanged);
        EXPECT_TRUE(fakes.title.titles.empty());
    }
}

// Strips share the length and the last one takes the remainder: 100 split in 3 gives heights 33,
// 33 and 34 at y 0, 33 and 66. Qt::Vertical stacks rows, Qt::Horizontal gives columns (100 in 2: x
// 10 and 60), and a count of 0 gives no strips.
TEST(MdiArrange, EqualStripsMeetExactly)
{
    const std::vector<QRect> rows = equalStrips(QRect(0, 0, 300, 100), 3, Qt::Vertical);
    EXPECT_EQ(rows, (std::vector<QRect>{{0, 0, 300, 33}, {0, 33, 300, 33}, {0, 66, 300, 34}}));
    const std::vector<QRect> columns = equalStrips(QRect(10, 0, 100, 50), 2, Qt::Horizontal);
    EXPECT_EQ(columns, (std::vector<QRect>{{10, 0, 50, 50}, {60, 0, 50, 50}}));
    EXPECT_TRUE(equalStrips(QRect(0, 0, 10, 10), 0, Qt::Vertical).empty());
}

// Icons of 100x30 fill the bottom row of a 400-high rect at y 370; two fit in the width of 250, so
// the third wraps up one row to y 340 at x 0.
TEST(MdiArrange, IconsRunAlongTheBottomAndWrapUpwards)
{
    const std::vector<QPoint> corners = iconRow(QRect(0, 0, 250, 400), {{100, 30}, {100, 30}, {100, 30}});
    EXPECT_EQ(corners, (std::vector<QPoint>{{0, 370}, {100, 370}, {0, 340}}));
}

// Four sub-windows, one of them minimised: tiling must use three strips, move the fixed-size
// window to its strip's corner without resizing it, and leave the icon alone.
TEST(MdiArrange, TilingMovesFixedWindowsWithoutResizingAndSkipsMinimisedOnes)
{
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    auto add = [&](QSize fixed) {
        auto* w = new QWidget;
        if (fixed.isValid())
            w->setFixedSize(fixed);
        QMdiSubWindow* sub = area.addSubWindow(w);
        sub->show();
        return sub;
    };
    QMdiSubWindow* a = add({});
    QMdiSubWindow* fixed = add({120, 80});
    QMdiSubWindow* icon = add({});
    QMdiSubWindow* c = add({});
    icon->showMinimized();
    // Size including the frame, taken before tiling, so it can be compared with the size
    // afterwards.
    const QSize fixedSize = fixed->size();

    tileSubWindows(area, Qt::Horizontal);  // Tile Vertical: side by side
    // Three strips, because the minimised window takes none.
    const std::vector<QRect> strips = equalStrips(area.viewport()->rect(), 3, Qt::Horizontal);
    EXPECT_EQ(a->geometry(), strips[0]);
    EXPECT_EQ(fixed->pos(), strips[1].topLeft());
    EXPECT_EQ(fixed->size(), fixedSize);
    EXPECT_EQ(c->geometry(), strips[2]);
    EXPECT_TRUE(icon->isMinimized());

    // Arranging icons puts the minimised window on the bottom edge of the viewport at its left
    // side.
    arrangeIcons(area);
    EXPECT_EQ(icon->geometry().bottom(), area.viewport()->rect().bottom());
    EXPECT_EQ(icon->x(), 0);
}

}  // namespace
}  // namespace vantrel::test
