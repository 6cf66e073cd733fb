// The value editor dialog offscreen: geometry, keys, focus and selection, the modal loop, and
// one edit from EditParameter through the real dialog into the table.
#include "model/ui/FormModifyParameterValue.h"

#include "model/ModelFixture.h"
#include "widgets/FixedFrame.h"
#include "shell/QtValueEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

// Gives gtest a readable form of QString for failed expectations: the text in quotes, not its raw
// bytes.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel::test {
namespace {

// These are the tags of the rows the tests open, one for each editor layout (list, two, three or
// four options, numeric). kTarget is the row Input A starts linked to, and kLastTag is the highest
// tag in the table.
constexpr int kLinkA = 1;
constexpr int kLinkB = 2;
constexpr int kPercent = 130;
constexpr int kPolarity = 131;
constexpr int kFeedback = 132;
constexpr int kEncoder = 133;
constexpr int kVolts = 134;
constexpr int kTarget = 140;
constexpr int kLastTag = 160;

// Every tag from 0 to kLastTag first gets a plain numeric row named "Param N". The tags under test
// are then given their own display type and their minimum, maximum and value, in that order. For
// example, Speed Limit is 0..1000 holding 500, and with one decimal it shows as 50.0.
std::vector<ParamRecord> dialogTable()
{
    PresetTableBuilder b;
    b.upTo(kLastTag);
    for (int tag = 0; tag <= kLastTag; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    // Input A starts at 140, so a later attempt to link Input B to Speed Ref meets a conflict.
    b.row(kLinkA, QStringLiteral("Input A"), Attr().type(DisplayTypeParameterNumber).link(), 0, kLastTag, kTarget);
    b.row(kLinkB, QStringLiteral("Input B"), Attr().type(DisplayTypeParameterNumber).link(), 0, kLastTag, 0);
    b.row(kPercent, QStringLiteral("Speed Limit"), Attr().type(DisplayTypePercent).decimals(1), 0, 1000, 500);
    b.row(kPolarity, QStringLiteral("Polarity"), Attr().type(DisplayTypePolarity), 0, 1, 1);
    b.row(kFeedback, QStringLiteral("Feedback"), Attr().type(DisplayTypeFeedback), 0, 2, 0);
    b.row(kEncoder, QStringLiteral("Encoder Lines"), Attr().type(DisplayTypeEncoderLines), 0, 3, 2);
    b.row(kVolts, QStringLiteral("Armature Volts"), Attr().type(DisplayTypeVolts).decimals(1), -5000, 5000, 2400);
    b.row(kTarget, QStringLiteral("Speed Ref"), Attr().type(DisplayTypeNumber), -100, 100, 0);
    return b.build();
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { f.start(dialogTable()); }

    // Fills in the model's edit state as the edit command would (tag, then its current value) and
    // builds the dialog over the model with no parent. The caller owns the dialog, so each one is
    // destroyed when its scope ends.
    std::unique_ptr<FormModifyParameterValue> open(int tag)
    {
        // Tags here go up to 160, which fits the 16-bit field.
        f.state.ModifyTag = static_cast<std::int16_t>(tag);
        f.state.ModifyValue = f.at(tag).Value;
        return std::make_unique<FormModifyParameterValue>(f.model, nullptr);
    }

    // Shows the dialog as the active window, so that it takes the focus.
    static void showActive(QWidget& dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // An ASSERT inside a helper only leaves the helper; the calling test carries on even if
        // activation failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Lets queued work run (the select-all after a focus change).
    static void settle() { QCoreApplication::processEvents(); }

    ModelFixture f;
};

// Collects the direct children that are not explicitly hidden. isHidden, unlike isVisible, does
// not depend on the dialog itself being shown. Children of children, such as the parts inside a
// combo box, are left out.
std::vector<QWidget*> shownControls(QWidget& dialog)
{
    std::vector<QWidget*> shown;
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden())
            shown.push_back(w);
    }
    return shown;
}

// Only labels and buttons have a caption here; anything else returns empty and so skips the
// caption checks.
QString captionOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return {};
}

// Where a control draws its caption: an option button beside its indicator, a push button
// inside its bevel, a label in its contents.
QRect captionRoom(QWidget* w)
{
    QStyleOptionButton option;
    // initFrom copies the widget's rect, font and state, so subElementRect measures within the
    // widget's own size.
    option.initFrom(w);
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        option.text = radio->text();
        return w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        option.text = button->text();
        return w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
    }
    // A label draws its text in its contents rect, which excludes any frame or margins.
    return w->contentsRect();
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(DialogTest, FixedGeometryFromTheTwipsWithNothingClippedOrOverlapping)
{
    // client is the expected client size in pixels, and shownCount is the number of visible direct
    // children in that layout.
    struct Case {
        const char* what;
        int tag;
        QSize client;
        int shownCount;
    };
    // The pixel sizes are the twips divided by 15. For example, 3960 / 15 = 264 and 1395 / 15 =
    // 93, while 1595 / 15 = 106.33 becomes 106.
    const Case cases[] = {
        {"list", kLinkA, {264, 93}, 3},            // (4080 - 120) x (1800 - 405) twips
        {"two options", kPolarity, {176, 106}, 4},  // 2640 x 1595
        {"three options", kFeedback, {192, 106}, 5},
        {"four options", kEncoder, {192, 106}, 6},
        {"numeric", kVolts, {264, 137}, 11},  // 3960 x 2055
    };
    for (const Case& c : cases) {
        auto dialog = open(c.tag);
        dialog->show();
        // The design's size, wider where the title bar needs more for the caption.
        const QSize client(std::max(c.client.width(), captionFitWidth(dialog->windowTitle())), c.client.height());
        // A size equal to both the minimum and the maximum means the user cannot resize the
        // dialog.
        EXPECT_EQ(dialog->size(), client) << c.what;
        EXPECT_EQ(dialog->minimumSize(), client) << c.what;
        EXPECT_EQ(dialog->maximumSize(), client) << c.what;
        const Qt::WindowFlags flags = dialog->windowFlags();
        // Only the close box may appear in the title bar.
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << c.what;
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << c.what;
        EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint) << c.what;
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << c.what;

        const std::vector<QWidget*> shown = shownControls(*dialog);
        EXPECT_EQ(static_cast<int>(shown.size()), c.shownCount) << c.what;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            QWidget* w = shown[i];
            // Child geometry is in the dialog's coordinates, so dialog->rect() is the area a
            // control must stay inside.
            EXPECT_TRUE(dialog->rect().contains(w->geometry())) << c.what << ": " << w->metaObject()->className();
            const QString caption = captionOf(w);
            // A caption must fit its room both ways: its advance within the width, and the font's
            // line height within the height.
            if (!caption.isEmpty()) {
                const QRect room = captionRoom(w);
                const QFontMetrics fm(w->font());
                EXPECT_LE(fm.horizontalAdvance(caption), room.width()) << c.what << ": \"" << caption.toStdString() << "\"";
                EXPECT_LE(fm.height(), room.height()) << c.what << ": \"" << caption.toStdString() << "\"";
            }
            // Starting j after i tests each pair once; the eleven numeric controls make 55 pairs.
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(w->geometry().intersects(shown[j]->geometry()))
                    << c.what << ": " << captionOf(w).toStdString() << " and " << captionOf(shown[j]).toStdString();
            }
        }
    }
}

TEST_F(DialogTest, ShowsThePresentersStateInItsControls)
{
    auto numeric = open(kPercent);
    EXPECT_EQ(numeric->windowTitle(), QStringLiteral("Enter New Value"));
    // For a 0..1000 row with one decimal, the maximum shows as 100.0, the minimum as 0.0, and the
    // value 500 as 50.0 in the new value box (index 2).
    EXPECT_EQ(numeric->textValue(0)->text(), QStringLiteral("100.0"));
    EXPECT_EQ(numeric->textValue(1)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(numeric->textValue(2)->text(), QStringLiteral("50.0"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(numeric->labelUnits(i)->text(), QStringLiteral("%"));

    auto options = open(kPolarity);
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Select Polarity"));
    EXPECT_EQ(options->option(0)->text(), QStringLiteral("Unipolar"));
    // A Polarity value of 1 checks the option with index 1.
    EXPECT_TRUE(options->option(1)->isChecked());
    EXPECT_FALSE(options->option(0)->isChecked());

    // A value whose option is hidden checks that option, unseen.
    f.at(kPolarity).Value = 3;
    auto hidden = open(kPolarity);
    EXPECT_TRUE(hidden->option(3)->isChecked());
    EXPECT_TRUE(hidden->option(3)->isHidden());

    // A value with no option at all leaves every option unchecked, rather than falling back to the
    // first.
    f.at(kPolarity).Value = 7;
    auto none = open(kPolarity);
    for (int i = 0; i < EditorOptionCount; ++i)
        EXPECT_FALSE(none->option(i)->isChecked()) << i;

    auto list = open(kLinkA);
    // List entries read as the tag followed by the name. Because the list is not editable, only
    // listed tags can be chosen.
    EXPECT_EQ(list->comboParameterSelect()->currentText(), QStringLiteral("140 Speed Ref"));
    EXPECT_FALSE(list->comboParameterSelect()->isEditable());
    f.at(kLinkB).Value = -1;  // no item for it: nothing selected, not the first item
    auto unselected = open(kLinkB);
    EXPECT_EQ(unselected->comboParameterSelect()->currentIndex(), -1);
}

TEST_F(DialogTest, SelectionsMadeFromCodeFeedTheCandidate)
{
    auto options = open(kFeedback);
    // These changes are made without user input, and the presenter must still see them.
    options->option(2)->setChecked(true);
    EXPECT_EQ(options->presenter().candidate(), QStringLiteral("2"));

    auto list = open(kLinkB);
    list->comboParameterSelect()->setCurrentIndex(list->comboParameterSelect()->findText(QStringLiteral("7 Param 7")));
    EXPECT_EQ(list->presenter().candidate(), QStringLiteral("7"));

    auto numeric = open(kPercent);
    numeric->textValue(2)->setText(QStringLiteral("12.5"));
    // The candidate stays as the typed text; scaling to the stored integer happens only when the
    // value is accepted.
    EXPECT_EQ(numeric->presenter().candidate(), QStringLiteral("12.5"));
}

// ---------------------------------------------------------------------------------------------
// Keys and closing

TEST_F(DialogTest, EnterAcceptsEscAndCloseBoxCancel)
{
    {
        auto dialog = open(kPercent);
        showActive(*dialog);
        dialog->textValue(2)->setFocus();
        dialog->textValue(2)->setText(QStringLiteral("45.5"));
        QTest::keyClick(dialog->textValue(2), Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // 45.5 at one decimal is stored as 455.
        EXPECT_EQ(dialog->acceptedValue(), 455);
    }
    {
        auto dialog = open(kPercent);
        showActive(*dialog);
        dialog->textValue(2)->setText(QStringLiteral("45.5"));
        QTest::keyClick(dialog->textValue(2), Qt::Key_Escape);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // A rejected dialog yields no value at all, not the old one.
        EXPECT_FALSE(dialog->acceptedValue());
    }
    {
        auto dialog = open(kPercent);
        showActive(*dialog);
        dialog->textValue(2)->setText(QStringLiteral("45.5"));
        // Closing the window counts as a rejection, the same as Esc.
        dialog->close();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->acceptedValue());
    }
    // None of the three ways of closing raises a message box.
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

TEST_F(DialogTest, MaxAndMinCannotBeEditedAndNewValueComesFirst)
{
    auto dialog = open(kVolts);
    showActive(*dialog);
    // The new value box holds the focus from the start.
    EXPECT_EQ(QApplication::focusWidget(), dialog->textValue(2));
    for (int i : {0, 1}) {
        EXPECT_FALSE(dialog->textValue(i)->isEnabled()) << i;
        // A disabled line edit ignores keys, so the limits keep 500.0 and -500.0, the Armature
        // Volts range of -5000..5000 shown with one decimal.
        QTest::keyClicks(dialog->textValue(i), QStringLiteral("9"));
        EXPECT_EQ(dialog->textValue(i)->text(), i == 0 ? QStringLiteral("500.0") : QStringLiteral("-500.0"));
    }
    // Tab from New Value reaches OK; the limits are not on the way.
    QTest::keyClick(dialog->textValue(2), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->commandOK());
}

// ---------------------------------------------------------------------------------------------
// Focus and selection

TEST_F(DialogTest, NewValueSelectsItsWholeTextWhenItGetsTheFocus)
{
    auto dialog = open(kVolts);
    showActive(*dialog);
    QLineEdit* box = dialog->textValue(2);
    // 240.0 is the stored 2400 at one decimal.
    settle();
    EXPECT_EQ(box->selectedText(), QStringLiteral("240.0")) << "on opening";

    dialog->commandOK()->setFocus();
    // Clearing the selection first means that only the focus change can select the text again.
    box->deselect();
    QTest::keyClick(dialog->commandOK(), Qt::Key_Backtab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("240.0")) << "by Tab";

    dialog->commandOK()->setFocus();
    box->deselect();
    // A click in the middle also places the cursor there. A whole selection afterwards shows that
    // the select-all runs after the click has been handled.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("240.0")) << "by a mouse click";
}

TEST_F(DialogTest, RefusedOkPutsTheFocusWhereTheUserCanCorrect)
{
    struct Case {
        const char* what;
        const char* typed;
    };
    // The cases are text that is not a number, 999 above the 500.0 maximum, and a number past the
    // range of a 32-bit int.
    for (const Case c : {Case{"not a number", "abc"}, Case{"out of range", "999"}, Case{"too large", "99999999999"}}) {
        auto dialog = open(kVolts);
        showActive(*dialog);
        dialog->textValue(2)->setText(QString::fromLatin1(c.typed));
        QTest::mouseClick(dialog->commandOK(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(dialog->isVisible()) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), dialog->textValue(2)) << c.what;
        // The refused text comes back selected, so typing replaces it.
        EXPECT_EQ(dialog->textValue(2)->selectedText(), QString::fromLatin1(c.typed)) << c.what;
    }

    // A declined link conflict points at the list.
    auto dialog = open(kLinkB);
    showActive(*dialog);
    dialog->comboParameterSelect()->setCurrentIndex(
        dialog->comboParameterSelect()->findText(QStringLiteral("140 Speed Ref")));
    // The answer is set before the click because the question appears within the OK click's
    // handling.
    f.fakes.messages.answer(MessageResult::No);
    QTest::mouseClick(dialog->commandOK(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog->comboParameterSelect());
    // Declining leaves the existing link of Input A to Speed Ref untouched.
    EXPECT_EQ(f.at(kLinkA).Value, kTarget);
}

// ---------------------------------------------------------------------------------------------
// Run modally through the seam

class SeamTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Points the model's editor seam at the real editor, so EditParameter opens the actual
        // dialog and waits in its modal loop.
        f.fakes.seam.editor = &editor;
    }

    // Runs the action on the modal dialog once it is open.
    static void whenOpen(std::function<void(FormModifyParameterValue&)> action)
    {
        // A zero-delay timer fires only once an event loop runs, which here is the dialog's modal
        // loop inside EditParameter. An ASSERT in this lambda only ends the lambda.
        QTimer::singleShot(0, [action] {
            auto* dialog = qobject_cast<FormModifyParameterValue*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(*dialog);
        });
    }

    // The seam holds a pointer to this editor, which lives as long as the test.
    QtValueEditor editor;
};

TEST_F(SeamTest, TimersKeepRunningWhileTheEditorIsOpen)
{
    // The dialog closes once the program's timer has ticked five times while it is open; a
    // stopped timer leaves it to the deadline. No fixed wait: a busy machine ticks late.
    int ticks = 0;
    int ticksWhileOpen = 0;
    QTimer timer;
    timer.setInterval(10);
    // QPointer clears itself when the dialog is destroyed, so ticks after closing touch nothing.
    QPointer<FormModifyParameterValue> open;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Ticks are counted as "while open" only after the dialog has been recorded, so exactly
        // five of them must fall inside the modal loop.
        if (open && ++ticksWhileOpen == 5)
            open->reject();
    });
    timer.start();
    whenOpen([&open](FormModifyParameterValue& dialog) {
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        open = &dialog;
        // This fallback is parented to the dialog, so it is dropped if the dialog goes first.
        QTimer::singleShot(10000, &dialog, &QDialog::reject);
    });
    f.model.EditParameter(AccessKindReadWrite, kPercent);
    EXPECT_EQ(ticksWhileOpen, 5);
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(f.state.ModifyOK);
    // The rejected edit queues no write for the row.
    EXPECT_EQ(f.at(kPercent).WriteFlag, WriteFlagNone);
}

TEST_F(SeamTest, EditParameterWithTheRealDialogChangesTheTable)
{
    whenOpen([](FormModifyParameterValue& dialog) {
        QLineEdit* box = dialog.textValue(2);
        box->setFocus();
        // Selecting everything first makes the typed 45.5 replace 50.0 instead of being added to
        // it.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("45.5"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    f.model.EditParameter(AccessKindReadWrite, kPercent);
    EXPECT_TRUE(f.state.ModifyOK);
    EXPECT_EQ(f.state.ModifyValue, 455);
    EXPECT_EQ(f.at(kPercent).Value, 455);
    // An accepted change is stored as 455 and the row is queued for writing to the drive.
    EXPECT_EQ(f.at(kPercent).WriteFlag, WriteFlagQueued);
    EXPECT_TRUE(f.state.WritesPending);
    // The window title ends with "*]" once writes are pending.
    EXPECT_TRUE(f.fakes.title.last().endsWith(QStringLiteral("*]")));
}

TEST_F(SeamTest, CancelledEditLeavesTheTableAlone)
{
    whenOpen([](FormModifyParameterValue& dialog) {
        dialog.textValue(2)->setText(QStringLiteral("12"));
        QTest::keyClick(dialog.textValue(2), Qt::Key_Escape);
    });
    f.model.EditParameter(AccessKindReadWrite, kPercent);
    EXPECT_FALSE(f.state.ModifyOK);
    // The row keeps 500, and the file is not marked as changed.
    EXPECT_EQ(f.at(kPercent).Value, 500);
    EXPECT_FALSE(f.state.FileChanged);
}

}  // namespace
}  // namespace vantrel::test
