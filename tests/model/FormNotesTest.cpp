// The Notes window offscreen: marking the file, keeping the text whichever way it closes, the
// length of its column, line breaks, help.
#include "ModelFixture.h"

#include "model/ui/FormNotes.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Makes gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel {
namespace {

using test::ModelFixture;

struct NotesFixture : ModelFixture {
    NotesFixture()
    {
        // The named file and the refreshed title give later checks a known title, "pump.Qel", with
        // a star added once the file is marked changed.
        start(test::driveLikeTable(40));
        state.FileName = "/sets/pump.Qel";
        model.UpdateTitle();
    }
    std::unique_ptr<FormNotes> open()
    {
        // The help callback records each topic asked for, so tests read them from topics.
        auto form = std::make_unique<FormNotes>(model, [this](QWidget*, const QString& topic) { topics.push_back(topic); });
        form->show();
        return form;
    }
    std::vector<QString> topics;
};

TEST(FormNotes, DesignedGeometry)
{
    NotesFixture f;
    auto form = f.open();
    EXPECT_EQ(form->windowTitle(), "Notes");
    EXPECT_EQ(form->size(), QSize(368, 150));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->textBox()->geometry(), QRect(8, 8, 353, 105));
    EXPECT_EQ(form->findChild<QPushButton*>("CommandClose")->geometry(), QRect(176, 120, 89, 25));
    EXPECT_EQ(form->findChild<QPushButton*>("CommandHelp")->geometry(), QRect(272, 120, 89, 25));
    EXPECT_EQ(form->textBox()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(form->textBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST(FormNotes, OpeningAndClosingWithoutTypingLeavesTheFileAlone)
{
    NotesFixture f;
    // The stored notes use "\r\n"; the box shows "\n". Closing without typing leaves both the
    // stored text and the change mark alone.
    f.state.Notes = "Line 1\r\nLine 2";
    auto form = f.open();
    EXPECT_EQ(form->textBox()->toPlainText(), "Line 1\nLine 2");
    form->accept();
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [pump.Qel]");
    EXPECT_EQ(f.state.Notes, "Line 1\r\nLine 2");
}

TEST(FormNotes, TypingMarksTheFileAtOnceAndEveryWayOutKeepsTheText)
{
    const std::pair<const char*, std::function<void(FormNotes&)>> ways[] = {
        {"Close", [](FormNotes& form) { QTest::mouseClick(form.findChild<QPushButton*>("CommandClose"), Qt::LeftButton); }},
        {"Esc", [](FormNotes& form) { QTest::keyClick(form.textBox(), Qt::Key_Escape); }},
        {"title bar", [](FormNotes& form) { form.close(); }},
    };
    for (const auto& [what, closeIt] : ways) {
        SCOPED_TRACE(what);
        NotesFixture f;
        f.state.Notes = "ab";
        auto form = f.open();
        form->textBox()->moveCursor(QTextCursor::End);
        QTest::keyClick(form->textBox(), Qt::Key_C);
        EXPECT_TRUE(f.state.FileChanged);
        EXPECT_EQ(f.fakes.title.last(), "Vantrel - [pump.Qel*]");
        // Typing marks the file at once, but the stored notes are updated only when the window
        // closes.
        EXPECT_EQ(f.state.Notes, "ab") << "the notes change when the window closes";
        // Return adds a line break, which is stored as "\r\n", giving "abc\r\nd".
        QTest::keyClick(form->textBox(), Qt::Key_Return);
        QTest::keyClick(form->textBox(), Qt::Key_D);

        closeIt(*form);

        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(f.state.Notes, "abc\r\nd");
    }
}

TEST(FormNotes, StoredLengthStopsAt255WhenTypingAndWhenPasting)
{
    NotesFixture f;
    // The box shows 251 characters, but storage counts the line break as two, so only 3 more fit:
    // 252 + "bcd" = 255.
    f.state.Notes = QString(250, 'a') + "\r\n";  // 252 stored
    auto form = f.open();
    QPlainTextEdit* box = form->textBox();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "bcdef");
    EXPECT_EQ(notesForStorage(box->toPlainText()), QString(250, 'a') + "\r\nbcd");

    // Once the stored length is 255, a paste at the start adds nothing.
    box->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->setText("XYZ\nW");
    box->paste();
    EXPECT_EQ(notesForStorage(box->toPlainText()), QString(250, 'a') + "\r\nbcd");

    box->moveCursor(QTextCursor::End);
    // Two backspaces leave "b", which is 253 stored, so the pasted "XYZ\nW" gives up only "XY" to
    // reach 255.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    box->moveCursor(QTextCursor::Start);
    box->paste();  // two characters left: "XY"
    form->accept();
    EXPECT_EQ(f.state.Notes, "XY" + QString(250, 'a') + "\r\nb");
    EXPECT_EQ(f.state.Notes.size(), 255);
}

// Types as a keyboard does: keyClicks for what it can send, one key event carrying the text for
// a character no key code names (as an input method or a compose key delivers it).
void type(QWidget* box, const QString& text)
{
    // ASCII characters go through keyClicks; any other character is sent as one key event carrying
    // its text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(box, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The fixed start of the warning that lists characters that were left out.
const QString kLeftOut = QStringLiteral("These characters cannot be stored in a parameter file and were left out: ");

// The check waits for the window to close: a message in the middle of typing took the keyboard,
// and every key typed after it was lost.
TEST(FormNotes, TypingPastACharacterTheFileCannotHoldLosesNothing)
{
    NotesFixture f;
    f.state.Notes.clear();
    auto form = f.open();
    // The arrow is outside what the file can store, but typing must carry on past it without a
    // message.
    const QString typed = QStringLiteral("Commissioned line 2 \u2192 motor A");
    type(form->textBox(), typed);
    EXPECT_EQ(form->textBox()->toPlainText().toStdString(), typed.toStdString());
    EXPECT_TRUE(f.fakes.messages.shown().empty()) << "no message while typing";
    EXPECT_TRUE(f.state.FileChanged);

    QTest::mouseClick(form->findChild<QPushButton*>("CommandClose"), Qt::LeftButton);
    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    EXPECT_EQ(f.fakes.messages.shown()[0].text.toStdString(),
              (kLeftOut + QStringLiteral("\"\u2192\" (U+2192).")).toStdString());
    EXPECT_EQ(f.fakes.messages.shown()[0].title, "Vantrel");
    EXPECT_EQ(f.fakes.messages.shown()[0].icon, MessageIcon::Exclamation);
    // The arrow is dropped when the window closes, leaving the two spaces around it.
    EXPECT_EQ(f.state.Notes.toStdString(), "Commissioned line 2  motor A");
}

TEST(FormNotes, CharactersTheFileCannotStoreAreLeftOutWhenTheWindowClosesAndNamed)
{
    // The first case holds only storable characters and expects no message; the other two list
    // each dropped character once, with an emoji named once although it is two UTF-16 units.
    const struct {
        const char* what;
        QString inserted;
        QString kept;     // what the notes hold after "ab", the insertion and "z"
        QString message;  // empty: none
    } cases[] = {
        {"code page specials", QStringLiteral("\u20AC \u201Cq\u201D \u2026 \u2122 \u0152 \u00E9 \u00FF"),
         QStringLiteral("ab\u20AC \u201Cq\u201D \u2026 \u2122 \u0152 \u00E9 \u00FFz"), {}},
        {"outside the code page", QStringLiteral("\u03A9 \u2264 \U0001F600 \u4E2D"), QStringLiteral("ab   z"),
         kLeftOut + QStringLiteral("\"\u03A9\" (U+03A9), \"\u2264\" (U+2264), \"\U0001F600\" (U+1F600), "
                                   "\"\u4E2D\" (U+4E2D).")},
        {"emoji as surrogate pairs", QStringLiteral("x\U0001F600\U0001F600y"), QStringLiteral("abxyz"),
         kLeftOut + QStringLiteral("\"\U0001F600\" (U+1F600).")},
    };
    for (const auto& c : cases) {
        for (bool paste : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (paste ? ", pasted" : ", typed"));
            NotesFixture f;
            f.state.Notes = "ab";
            auto form = f.open();
            QPlainTextEdit* box = form->textBox();
            box->moveCursor(QTextCursor::End);
            if (paste) {
                QApplication::clipboard()->setText(c.inserted);
                box->paste();
            } else {
                box->insertPlainText(c.inserted);
            }
            // Typing goes on after all of it.
            QTest::keyClick(box, Qt::Key_Z);
            EXPECT_EQ(box->toPlainText().toStdString(), ("ab" + c.inserted + "z").toStdString());
            EXPECT_TRUE(f.state.FileChanged);
            // No message appears before the window closes, whether the text was typed or pasted.
            EXPECT_TRUE(f.fakes.messages.shown().empty());

            form->accept();
            if (c.message.isEmpty()) {
                EXPECT_TRUE(f.fakes.messages.shown().empty());
            } else {
                ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
                EXPECT_EQ(f.fakes.messages.shown()[0].text.toStdString(), c.message.toStdString());
            }
            EXPECT_EQ(f.state.Notes.toStdString(), c.kept.toStdString());
        }
    }
}

TEST(FormNotes, UnstorableCharactersGoBeforeTheLengthIsCut)
{
    NotesFixture f;
    f.state.Notes = QString(250, 'a') + "\r\n";  // 252 stored
    auto form = f.open();
    form->textBox()->moveCursor(QTextCursor::End);
    // The Omega is removed first, leaving "€€€x". 252 + 4 = 256 exceeds the limit, so the cut to
    // 255 drops only the "x".
    form->textBox()->insertPlainText(QStringLiteral("\u20AC\u03A9\u20AC\u20ACx"));
    form->accept();
    EXPECT_EQ(f.state.Notes, QString(250, 'a') + "\r\n\u20AC\u20AC\u20AC");
    ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
    // The warning still names the dropped Omega by its code point.
    EXPECT_NE(f.fakes.messages.shown()[0].text.indexOf("(U+03A9)"), -1);
}

TEST(FormNotes, HelpButtonAndF1AskForTheNotesTopic)
{
    NotesFixture f;
    auto form = f.open();
    QTest::mouseClick(form->findChild<QPushButton*>("CommandHelp"), Qt::LeftButton);
    QTest::keyClick(form->textBox(), Qt::Key_F1);
    // The button and F1 each ask for "Notes.htm" once, and asking for help leaves the file
    // unmarked.
    EXPECT_EQ(f.topics, (std::vector<QString>{"Notes.htm", "Notes.htm"}));
    EXPECT_FALSE(f.state.FileChanged);
}

}  // namespace
}  // namespace vantrel
