// Text a parameter file cannot store: which characters, how the user is shown them, and what a
// save stores in their place; and the save that meets them, which asks before anything is saved.
#include "FileFixture.h"

#include "model/StoredText.h"
#include "support/presets_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::FileFixture;

// The code page's specials, every Latin-1 letter kind, and an undefined byte's C1 control.
const QString kStorable = QStringLiteral("Motor 7.5 kW \u20AC \u201Cquoted\u201D \u2018x\u2019 \u2013 \u2014 \u2026 "
                                         "\u2122 \u0152 \u0160 \u0178 \u00E9 \u00DF \u00FF \u00A0 \u0081");

// Each distinct character that cannot be stored is named once, in order of first use, as "c"
// (U+XXXX). After ten of them comes "and N more", so the 12 Greek letters give 10 names and "and 2
// more". A surrogate pair counts as one character and one '?', and a lone surrogate is reported as
// U+FFFD.
TEST(StoredText, WhatAFileCannotStoreIsNamedOnceAndBecomesOneQuestionMark)
{
    const struct {
        const char* what;
        QString text;
        QString named;   // empty: everything can be stored
        QString stored;
    } cases[] = {
        {"plain", QStringLiteral("Motor 7.5 kW"), {}, QStringLiteral("Motor 7.5 kW")},
        {"code page specials", kStorable, {}, kStorable},
        {"outside the code page", QStringLiteral("\u03A9 \u2264 \U0001F600 \u4E2D"),
         QStringLiteral("\"\u03A9\" (U+03A9), \"\u2264\" (U+2264), \"\U0001F600\" (U+1F600), \"\u4E2D\" (U+4E2D)"),
         QStringLiteral("? ? ? ?")},
        {"an emoji twice, as surrogate pairs", QStringLiteral("a\U0001F600\U0001F600b"),
         QStringLiteral("\"\U0001F600\" (U+1F600)"), QStringLiteral("a??b")},
        {"a lone surrogate", QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y"), QStringLiteral("\"\uFFFD\" (U+FFFD)"),
         QStringLiteral("x?y")},
        {"C1 control 0x80, which has no byte", QStringLiteral("\u0080"), QStringLiteral("\"\u0080\" (U+0080)"),
         QStringLiteral("?")},
        {"twelve different characters", QStringLiteral("\u0391\u0392\u0393\u0394\u0395\u0396\u0397\u0398\u0399\u039A\u039B\u039C"),
         QStringLiteral("\"\u0391\" (U+0391), \"\u0392\" (U+0392), \"\u0393\" (U+0393), \"\u0394\" (U+0394), "
                        "\"\u0395\" (U+0395), \"\u0396\" (U+0396), \"\u0397\" (U+0397), \"\u0398\" (U+0398), "
                        "\"\u0399\" (U+0399), \"\u039A\" (U+039A) and 2 more"),
         QString(12, QLatin1Char('?'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeCharacters(charactersOutsideFile(c.text)).toStdString(), c.named.toStdString());
        EXPECT_EQ(storableText(c.text).toStdString(), c.stored.toStdString());
        // withoutUnstorable drops those characters instead of replacing them, so its result is the
        // stored text with each '?' removed; none of the inputs contains a '?' of its own.
        EXPECT_EQ(withoutUnstorable(c.text).toStdString(), QString(c.stored).remove(QLatin1Char('?')).toStdString());
    }
}

// The file is named and marked changed, but nothing exists on disk yet, so a file present
// afterwards proves that the save wrote it.
struct TextSaveFixture : FileFixture {
    TextSaveFixture()
    {
        start(test::shippedPresets());
        state.FileName = path("pump.Qel");
        state.FileChanged = true;
        model.UpdateTitle();
    }
    // Returns nullopt when the file is missing or cannot be read.
    std::optional<ParameterFileContent> readBack()
    {
        ParameterFileRead read = readParameterFile(path("pump.Qel"));
        if (!read.ok())
            return std::nullopt;
        return *read.Content;
    }
};

// Characters from code page 1252 in the notes and in a name are saved with no question and read
// back unchanged.
TEST(SaveText, StorableTextIsSavedWithoutAQuestion)
{
    TextSaveFixture f;
    f.state.Notes = kStorable;
    f.state.Params[7].Name = QStringLiteral("Fr\u00E9quence \u20AC");

    f.commands.mnuFileSave_Click(0);

    EXPECT_TRUE(f.fakes.messages.shown().empty());
    const auto file = f.readBack();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Notes, std::optional<QString>(kStorable));
    EXPECT_EQ(file->Settings.at(7).Name, QStringLiteral("Fr\u00E9quence \u20AC"));
    EXPECT_FALSE(f.state.FileChanged);
}

// The question lists the characters from the notes first and then from the names. It names up to
// five tags before "and N more", so tags 1 to 5 and 40 give "and 1 more". Each case is run once
// with No, which saves nothing, and once with Yes, which writes '?' into both the file and the
// model.
TEST(SaveText, TextTheFileCannotStoreIsNamedBeforeAnythingIsSaved)
{
    const struct {
        const char* what;
        QString notes;
        std::vector<std::pair<int, QString>> names;
        QString question;  // before the blank line
        QString storedNotes;
        std::vector<std::pair<int, QString>> storedNames;
    } cases[] = {
        {"notes", QStringLiteral("\u03A9 \u2264 \U0001F600 \u4E2D"), {},
         QStringLiteral("These characters cannot be stored in a parameter file: \"\u03A9\" (U+03A9), \"\u2264\" "
                        "(U+2264), \"\U0001F600\" (U+1F600), \"\u4E2D\" (U+4E2D). They are in the notes."),
         QStringLiteral("? ? ? ?"), {}},
        {"a name", QStringLiteral("fine"), {{12, QStringLiteral("Speed \u03A9")}},
         QStringLiteral("These characters cannot be stored in a parameter file: \"\u03A9\" (U+03A9). They are in "
                        "the name of tag 12."),
         QStringLiteral("fine"), {{12, QStringLiteral("Speed ?")}}},
        {"notes and names",
         QStringLiteral("a\U0001F600\U0001F600b"),
         {{1, QStringLiteral("\u03A9")}, {2, QStringLiteral("\U0001F600")}, {3, QStringLiteral("x\u03A9")},
          {4, QStringLiteral("\u03A9")}, {5, QStringLiteral("\u03A9")}, {40, QStringLiteral("\u03A9")}},
         QStringLiteral("These characters cannot be stored in a parameter file: \"\U0001F600\" (U+1F600), \"\u03A9\" "
                        "(U+03A9). They are in the notes and in the names of tags 1, 2, 3, 4, 5 and 1 more."),
         QStringLiteral("a??b"),
         {{1, QStringLiteral("?")}, {2, QStringLiteral("?")}, {3, QStringLiteral("x?")}, {40, QStringLiteral("?")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
            SCOPED_TRACE(answer == MessageResult::Yes ? "Yes" : "No");
            TextSaveFixture f;
            f.state.Notes = c.notes;
            for (const auto& [tag, name] : c.names)
                f.state.Params[static_cast<std::size_t>(tag)].Name = name;
            const ModelState before = f.state;
            f.fakes.messages.answer(answer);

            f.commands.mnuFileSave_Click(0);

            ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
            const test::RecordedMessage& asked = f.fakes.messages.shown()[0];
            EXPECT_EQ(asked.text.toStdString(),
                      (c.question + "\r\n\r\nSave with \"?\" in their place?").toStdString());
            EXPECT_EQ(asked.icon, MessageIcon::Question);
            EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
            // No leaves no file and an unchanged model.
            if (answer == MessageResult::No) {
                EXPECT_FALSE(QFile::exists(f.path("pump.Qel"))) << "nothing is saved";
                test::expectSameState(before, f.state);
                continue;
            }
            const auto file = f.readBack();
            ASSERT_TRUE(file);
            EXPECT_EQ(file->Notes, std::optional<QString>(c.storedNotes));
            for (const auto& [tag, name] : c.storedNames)
                EXPECT_EQ(file->Settings.at(static_cast<std::size_t>(tag)).Name, name) << tag;
            // The table and the notes hold what the file holds.
            EXPECT_EQ(f.state.Notes, c.storedNotes);
            for (const auto& [tag, name] : c.storedNames)
                EXPECT_EQ(f.state.Params[static_cast<std::size_t>(tag)].Name, name) << tag;
            EXPECT_FALSE(f.state.FileChanged);
        }
    }
}

// Yes to "Save changes?" starts the save, and No to the second question stops it, so
// PromptSaveChanges returns true, the file stays changed and nothing is written.
TEST(SaveText, DecliningInTheSaveQuestionKeepsTheChangedFile)
{
    TextSaveFixture f;
    f.state.Notes = QStringLiteral("\u03A9");
    f.fakes.messages.answer(MessageResult::Yes);  // Save changes?
    f.fakes.messages.answer(MessageResult::No);   // Save with "?"?

    EXPECT_TRUE(f.commands.PromptSaveChanges());

    EXPECT_EQ(f.fakes.messages.shown().size(), 2u);
    EXPECT_TRUE(f.state.FileChanged);
    EXPECT_FALSE(QFile::exists(f.path("pump.Qel")));
}

}  // namespace
}  // namespace vantrel
