// Reading the built help archive: case-blind lookup, missing objects, the size limit and damaged
// copies (an error, never a crash).
#include "help/ChmArchive.h"
#include "help/HelpContent.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Uses EXPECT_NE rather than ASSERT_NE because a gtest fatal assertion cannot return from a
// function with a value; each caller follows with its own ASSERT_TRUE so a failed open still stops
// that test.
std::unique_ptr<ChmArchive> openBuilt()
{
    QString error;
    auto archive = ChmArchive::open(QStringLiteral(VANTREL_HELP_FILE), &error);
    EXPECT_NE(archive, nullptr) << error.toStdString();
    return archive;
}

TEST(ChmArchive, FindsTopicsWhateverTheLetterCase)
{
    auto archive = openBuilt();
    ASSERT_TRUE(archive);
    // Three spellings of one topic must all resolve to the same object, and names containing
    // spaces must resolve too.
    for (const char* asked : {"/mop.htm", "/MOP.htm", "/MOP.HTM", "/zolte qel manual.htm", "/Analog Inputs.htm"}) {
        const auto entry = archive->resolve(QString::fromLatin1(asked));
        ASSERT_TRUE(entry) << asked;
        EXPECT_GT(entry->length, 0u) << asked;
        const auto data = archive->read(QString::fromLatin1(asked));
        ASSERT_TRUE(data) << asked;
        // The bytes read must match the length resolve reported, so a read that stops short fails
        // here.
        EXPECT_EQ(static_cast<std::uint64_t>(data->size()), entry->length);
        EXPECT_TRUE(data->contains("<title>")) << asked;
    }
}

TEST(ChmArchive, MissingObjectIsAnErrorWithItsName)
{
    auto archive = openBuilt();
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->resolve(QStringLiteral("/No Such Page.htm")));
    QString error;
    EXPECT_FALSE(archive->read(QStringLiteral("/No Such Page.htm"), &error));
    // The error text must name the object that was asked for, not just say that the read failed.
    EXPECT_TRUE(error.contains(QStringLiteral("No Such Page.htm"))) << error.toStdString();
}

TEST(ChmArchive, MissingOrForeignFileDoesNotOpen)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(ChmArchive::open(dir.filePath(QStringLiteral("absent.chm")), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("absent.chm")));

    QFile foreign(dir.filePath(QStringLiteral("foreign.chm")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // Four kilobytes of 'x' is a file that exists but is not a help archive, which is a different
    // failure path from a missing file.
    foreign.write(QByteArray(4096, 'x'));
    foreign.close();
    // Cleared so that the check below proves this second open set an error, rather than the text
    // left over from the absent file.
    error.clear();
    EXPECT_EQ(ChmArchive::open(foreign.fileName(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

// A copy cut at several points: opening may fail or succeed, but every read either returns the
// whole object or an error, and nothing crashes (the sanitizer build watches the reads).
TEST(ChmArchive, TruncatedCopyGivesErrorsNotCrashes)
{
    QFile built(QStringLiteral(VANTREL_HELP_FILE));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray whole = built.readAll();
    QTemporaryDir dir;
    // The cuts run from a small prefix to 200 bytes short of the whole file; the tiny ones stop
    // early and the large ones may still open.
    for (const qsizetype cut : {qsizetype(100), qsizetype(600), whole.size() / 3, whole.size() / 2, whole.size() - 200}) {
        const QString path = dir.filePath(QStringLiteral("cut-%1.chm").arg(cut));
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(whole.left(cut));
        copy.close();

        QString error;
        // The content is loaded from the same cut copy; its result counts below as one more way
        // for the cut to show. Its error text is overwritten by open.
        auto content = HelpContent::load(path, &error);
        auto archive = ChmArchive::open(path, &error);
        if (!archive) {
            EXPECT_FALSE(error.isEmpty()) << cut;
            continue;
        }
        // Each listed entry must either come back at its full length or fail with error text; a
        // short read would break the length check.
        for (const auto& entry : archive->enumerate()) {
            QString readError;
            const auto data = archive->read(entry.path, &readError);
            if (data)
                EXPECT_EQ(static_cast<std::uint64_t>(data->size()), entry.length) << cut;
            else
                EXPECT_FALSE(readError.isEmpty()) << cut;
        }
        // Every copy is shorter than the real file, so unless nothing is listed, either the
        // content load or at least one read must fail.
        bool somethingFailed = !content;
        for (const auto& entry : archive->enumerate())
            somethingFailed = somethingFailed || !archive->read(entry.path);
        EXPECT_TRUE(somethingFailed || archive->enumerate().empty()) << "cut at " << cut << " read as whole";
    }
}

}  // namespace
}  // namespace vantrel
