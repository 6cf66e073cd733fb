// The printed listing's page layout with fixed-pitch fake metrics: notes wrapping, the frame
// taken from the printable area, the title block and headings, page breaks, and the rows of
// table mode and list mode.
#include "model/ListingLayout.h"
#include "model/ListingRows.h"
#include "model/WrapLine.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text, not as code units.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

#include <algorithm>

namespace vantrel::test {
namespace {

// A fixed-pitch face: every character 0.1 inch wide per 10 points, lines 0.25 inch per
// 10 points, the ascent four fifths of the line.
class FixedPitch : public ListingMetrics {
public:
    // Text width is characters × 0.01 × points, so a 10-point "Page 1 of 1" (11 characters) is 1.1
    // inches wide.
    double textWidth(const QString& text, const ListingFont& font) const override
    {
        return static_cast<double>(text.size()) * 0.01 * font.pointSize;
    }
    // Line height is 0.25 at 10 points and 0.3 at 12 points, which gives kBodyLine and kTitleLine.
    // Ascent is 0.2 at 10 points.
    double lineHeight(const ListingFont& font) const override { return 0.025 * font.pointSize; }
    double ascent(const ListingFont& font) const override { return 0.02 * font.pointSize; }
};

constexpr double kBodyLine = 0.25;
constexpr double kTitleLine = 0.3;
// Tolerance for comparing layout positions, which are sums of inexact decimals.
constexpr double kEps = 1e-6;

// The printable area of a Letter page with quarter-inch margins.
ListingInput letterInput()
{
    // Paper is sheet width, sheet height, printable width and printable height in inches. (8.5 -
    // 8.0) / 2 gives quarter-inch margins. The notes fit on one line.
    ListingInput in;
    in.notes = QStringLiteral("Line 4 drive");
    in.versionText = QStringLiteral("Vantrel Version: 1.0.0");
    in.dateText = QStringLiteral("2/3/24");
    in.timeText = QStringLiteral("4:05:06 PM");
    in.paper = {8.5, 11.0, 8.0, 10.5};
    return in;
}

// Row i has tag text i, so the order of rows across pages can be checked by number.
ListingRowList numberedRows(int count)
{
    ListingRowList rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QString::number(i), QStringLiteral("Name %1").arg(i), QStringLiteral("0"), QStringLiteral("1")});
    return rows;
}

std::vector<DrawOp> layout(const ListingInput& in) { return layoutListing(in, FixedPitch()); }

// Keeps only the text operations of one page, in the order the layout emitted them.
std::vector<DrawOp> textsOnPage(const std::vector<DrawOp>& ops, int page)
{
    std::vector<DrawOp> out;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                 [page](const DrawOp& op) { return op.page == page && op.kind == DrawOp::Kind::Text; });
    return out;
}

// Returns the first text on the page equal to text, or nullptr if there is none.
const DrawOp* findText(const std::vector<DrawOp>& ops, const QString& text, int page = 1)
{
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Text && op.page == page && op.text == text)
            return &op;
    }
    return nullptr;
}

// The tops of the rows printed on a page: body texts in the tag column below the headings.
std::vector<double> rowTops(const std::vector<DrawOp>& ops, int page)
{
    // The "Tag" heading gives the tag column and the top of the row area. Texts above it, such as
    // source lines or notes, are excluded by the y test. Underlined headings are excluded by font.
    std::vector<double> tops;
    const DrawOp* heading = findText(ops, QStringLiteral("Tag"), page);
    if (!heading)
        return tops;
    for (const DrawOp& op : textsOnPage(ops, page)) {
        if (std::abs(op.x - heading->x) < kEps && op.y > heading->y + kEps && !op.font.underline)
            tops.push_back(op.y);
    }
    return tops;
}

// The last operation is taken to carry the highest page number.
int pageCount(const std::vector<DrawOp>& ops) { return ops.empty() ? 0 : ops.back().page; }

// The notes as printed: one entry per line between "Notes:" and the rule, empty lines kept.
QStringList printedNotes(const std::vector<DrawOp>& ops)
{
    // The rule is the first line operation, which lies on page 1 under the notes.
    const DrawOp* heading = findText(ops, QStringLiteral("Notes:"));
    const auto rule = std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawOp::Kind::Line; });
    if (!heading || rule == ops.end())
        return {QStringLiteral("<no notes block>")};
    QStringList lines;
    // Walks body lines from under "Notes:" to the rule, taking the text found at each y. A line
    // with no text gives an empty entry, so printed blank lines are kept.
    for (double y = heading->y + kBodyLine; y < rule->y - kEps; y += kBodyLine) {
        QString line;
        for (const DrawOp& op : ops) {
            if (op.kind == DrawOp::Kind::Text && std::abs(op.y - y) < kEps)
                line = op.text;
        }
        lines << line;
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// WrapLine

TEST(WrapLineTest, BreaksAtTheLastBlankWithinTheWidth)
{
    // used counts the characters WrapLine consumed, including a blank dropped at the break. The
    // width is 77. A blank at index 76 ends a76 and is consumed (used 77). In a76 + "b cc", the
    // cut after 77 characters is followed by a blank at index 77, so that blank is consumed too
    // (used 78). A leading blank alone gives an empty line with used 1.
    struct Case {
        const char* what;
        QString text;
        QString line;
        qsizetype used;
    };
    const QString a76 = QString(76, QLatin1Char('a'));
    const QString z77 = QString(77, QLatin1Char('z'));
    const Case cases[] = {
        {"short text whole", QStringLiteral("two words"), QStringLiteral("two words"), 9},
        {"exactly the width", z77, z77, 77},
        {"empty", QString(), QString(), 0},
        {"last blank before the width", QStringLiteral("aa bb ") + QString(80, QLatin1Char('c')), QStringLiteral("aa bb"), 6},
        {"blank exactly at 77", a76 + QStringLiteral(" bbbb"), a76, 77},
        {"blank at 78 goes with the cut", a76 + QStringLiteral("b cc"), a76 + QStringLiteral("b"), 78},
        {"long word cut at the width", QString(100, QLatin1Char('z')), z77, 77},
        {"long word, blank right after the cut", z77 + QStringLiteral(" tail"), z77, 78},
        {"leading blank only", QStringLiteral(" ") + QString(80, QLatin1Char('w')), QString(), 1},
        {"line breaks count as characters", QStringLiteral("ab\r\ncd ") + QString(80, QLatin1Char('e')),
         QStringLiteral("ab\r\ncd"), 7},
    };
    for (const Case& c : cases) {
        const WrappedLine w = WrapLine(c.text, kNotesWidth);
        EXPECT_EQ(w.line, c.line) << c.what;
        EXPECT_EQ(w.used, c.used) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Notes

TEST(ListingNotesTest, NotesWrapIntoLinesAndEveryWordIsPrintedOnce)
{
    // Each case lists the lines printed between "Notes:" and the rule. Line breaks (CR LF, LF or
    // CR) end lines on their own. The rest wraps at 77 characters. Example: x70 + " " + y10 is 81
    // characters, and the only blank is at index 70, so it prints x70 and then y10.
    struct Case {
        const char* what;
        QString notes;
        QStringList lines;
    };
    const QString a76 = QString(76, QLatin1Char('a'));
    const QString x70 = QString(70, QLatin1Char('x'));
    const QString z77 = QString(77, QLatin1Char('z'));
    const Case cases[] = {
        {"empty notes print one empty line", QString(), {QString()}},
        {"a stored empty note", QStringLiteral(" "), {QStringLiteral(" ")}},
        {"one short line", QStringLiteral("Line 4 drive"), {QStringLiteral("Line 4 drive")}},
        {"break at the blank at 77, not printed again", a76 + QStringLiteral(" next words"),
         {a76, QStringLiteral("next words")}},
        {"last word past column 77 goes alone to the next line", x70 + QStringLiteral(" ") + QString(10, QLatin1Char('y')),
         {x70, QString(10, QLatin1Char('y'))}},
        {"three lines", x70 + QStringLiteral(" ") + x70 + QStringLiteral(" ") + x70, {x70, x70, x70}},
        {"long word is cut and continues", QString(100, QLatin1Char('z')), {z77, QString(23, QLatin1Char('z'))}},
        {"long word with a blank after the cut", z77 + QStringLiteral(" tail"), {z77, QStringLiteral("tail")}},
        {"long word ending in a blank adds no empty line", z77 + QStringLiteral(" "), {z77}},
        {"long word cut in two words' middle", QString(79, QLatin1Char('z')) + QStringLiteral(" tail"),
         {z77, QStringLiteral("zz tail")}},
        {"leading blank before a long word", QStringLiteral(" ") + QString(80, QLatin1Char('w')),
         {QString(), QString(77, QLatin1Char('w')), QStringLiteral("www")}},
        {"line breaks start new lines", QStringLiteral("one\r\ntwo\nthree\rfour"),
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}},
        // The cut of a long word at 77 lands between the CR and the LF of one line break.
        {"a cut inside CR LF is one break", a76 + QStringLiteral("\r\n") + QString(10, QLatin1Char('b')),
         {a76, QString(10, QLatin1Char('b'))}},
        {"a cut inside a closing CR LF", a76 + QStringLiteral("\r\n"), {a76, QString()}},
        {"a cut right after CR LF", QString(75, QLatin1Char('a')) + QStringLiteral("\r\n") + QString(10, QLatin1Char('b')),
         {QString(75, QLatin1Char('a')), QString(10, QLatin1Char('b'))}},
        {"a break before the blank of a cut ends that line only",
         QStringLiteral("xxx\r\n ") + QString(80, QLatin1Char('w')),
         {QStringLiteral("xxx"), QString(77, QLatin1Char('w')), QStringLiteral("www")}},
        {"an empty line before the blank of a cut stays",
         QStringLiteral("xxx\r\n\r\n ") + QString(80, QLatin1Char('w')),
         {QStringLiteral("xxx"), QString(), QString(77, QLatin1Char('w')), QStringLiteral("www")}},
    };
    // Each case is laid out in full, so the notes also pass through the page's frame and the rule
    // placement.
    for (const Case& c : cases) {
        ListingInput in = letterInput();
        in.notes = c.notes;
        EXPECT_EQ(printedNotes(layout(in)), c.lines) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame and first page

TEST(ListingFrameTest, OffsetsAndColumnsFollowTheSheetAndItsPrintableArea)
{
    // left = (sheet width - printable width) / 2 + 0.01, and top uses the heights in the same way.
    // For example, (8.5 - 7.9) / 2 + 0.01 = 0.31 and (11 - 10) / 2 + 0.01 = 0.51. rightEdge =
    // sheet width - left - 0.5, and bottomLimit = sheet height - top - 1. For A4 with quarter-inch
    // margins that gives 8.27 - 0.26 - 0.5 = 7.51 and 11.69 - 0.26 - 1 = 10.43.
    struct Case {
        const char* what;
        ListingPaper paper;
        double left;
        double top;
        double rightEdge;
        double bottomLimit;
    };
    const Case cases[] = {
        // Letter, the sheet the layout was drawn for: the frame it always had.
        {"Letter, quarter-inch margins", {8.5, 11.0, 8.0, 10.5}, 0.26, 0.26, 7.74, 9.74},
        {"Letter, no margins", {8.5, 11.0, 8.5, 11.0}, 0.01, 0.01, 7.99, 9.99},
        {"Letter, uneven margins", {8.5, 11.0, 7.9, 10.0}, 0.31, 0.51, 7.69, 9.49},
        // Other sheets keep the same offsets into their printable area.
        {"A4, quarter-inch margins", {8.27, 11.69, 7.77, 11.19}, 0.26, 0.26, 7.51, 10.43},
        {"A4, no margins", {8.27, 11.69, 8.27, 11.69}, 0.01, 0.01, 7.76, 10.68},
        {"Legal", {8.5, 14.0, 8.0, 13.5}, 0.26, 0.26, 7.74, 12.74},
        {"Letter landscape", {11.0, 8.5, 10.5, 8.0}, 0.26, 0.26, 10.24, 7.24},
        {"A5", {5.83, 8.27, 5.33, 7.77}, 0.26, 0.26, 5.07, 7.01},
    };
    for (const Case& c : cases) {
        const ListingFrame f = ListingFrame::fromPaper(c.paper);
        EXPECT_NEAR(f.left, c.left, kEps) << c.what;
        EXPECT_NEAR(f.top, c.top, kEps) << c.what;
        EXPECT_NEAR(f.columns[0], c.left, kEps) << c.what;
        EXPECT_NEAR(f.columns[1], c.left + 1, kEps) << c.what;
        EXPECT_NEAR(f.columns[2], c.left + 5, kEps) << c.what;
        EXPECT_NEAR(f.columns[3], c.left + 6, kEps) << c.what;
        EXPECT_NEAR(f.rightEdge, c.rightEdge, kEps) << c.what;
        EXPECT_NEAR(f.bottomLimit, c.bottomLimit, kEps) << c.what;
    }
}

// Checks every text on page 1 in emission order: the page number, the four 12-point bold title
// lines, the underlined "Notes:" with one line of notes, the underlined headings in columns L,
// L+1, L+5 and L+6, and then the single row. Each baseline is y plus the fake ascent.
TEST(ListingLayoutTest, FirstPageHasPageNumberTitleBlockNotesRuleAndHeadings)
{
    ListingInput in = letterInput();
    in.rows = {{QStringLiteral("0"), QStringLiteral("Unassigned"), QStringLiteral("0"), QStringLiteral("5")}};
    const std::vector<DrawOp> ops = layout(in);

    const double L = 0.26;
    const double T = 0.26;
    const ListingFont body{10, false, false};
    const ListingFont underlined{10, false, true};
    const ListingFont title{12, true, false};
    struct Expected {
        const char* text;
        double x;
        double y;
        ListingFont font;
    };
    // Four title lines give notesY = 0.26 + 1.2 = 1.46. "Notes:" and one note line give headY =
    // 1.46 + 0.5 = 1.96.
    const double notesY = T + 4 * kTitleLine;
    const double headY = notesY + 2 * kBodyLine;
    const Expected expected[] = {
        // "Page 1 of 1" ends half an inch short of 8.5 - L, on the title's line.
        {"Page 1 of 1", 8.5 - L - 0.5 - 1.1, T, body},
        {"Zolte Qel Parameters", L, T, title},
        {"Vantrel Version: 1.0.0", L, T + kTitleLine, title},
        {"2/3/24", L, T + 2 * kTitleLine, title},
        {"4:05:06 PM", L, T + 3 * kTitleLine, title},
        {"Notes:", L, notesY, underlined},
        {"Line 4 drive", L, notesY + kBodyLine, body},
        {"Tag", L, headY, underlined},
        {"Parameter Name", L + 1, headY, underlined},
        {"Preset", L + 5, headY, underlined},
        {"Value", L + 6, headY, underlined},
        {"0", L, headY + kBodyLine, body},
        {"Unassigned", L + 1, headY + kBodyLine, body},
        {"0", L + 5, headY + kBodyLine, body},
        {"5", L + 6, headY + kBodyLine, body},
    };
    const std::vector<DrawOp> texts = textsOnPage(ops, 1);
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(texts[i].text, QString::fromLatin1(e.text)) << i;
        EXPECT_NEAR(texts[i].x, e.x, kEps) << e.text;
        EXPECT_NEAR(texts[i].y, e.y, kEps) << e.text;
        EXPECT_NEAR(texts[i].baseline, e.y + e.font.pointSize * 0.02, kEps) << e.text;
        EXPECT_EQ(texts[i].font, e.font) << e.text;
    }

    // The rule lies under the notes, from L to where the page number ends.
    const auto rule = std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawOp::Kind::Line; });
    ASSERT_NE(rule, ops.end());
    EXPECT_NEAR(rule->x, L, kEps);
    EXPECT_NEAR(rule->x2, 8.5 - L - 0.5, kEps);
    // The rule is drawn at the top of the headings' line rather than under the last note.
    EXPECT_NEAR(rule->y, headY, kEps);
    EXPECT_NEAR(rule->y2, headY, kEps);
    EXPECT_EQ(pageCount(ops), 1);
}

// ---------------------------------------------------------------------------------------------
// Pages

TEST(ListingLayoutTest, LaterPagesHaveOnlyPageNumberHeadingsAndRows)
{
    // 120 rows need at least three pages. Every page starts with "Page n of N", right-aligned to
    // end at rightEdge 7.74. Only page 1 has the title, the notes and the rule. Later pages put
    // the page number at T and the headings one body line below it.
    ListingInput in = letterInput();
    in.rows = numberedRows(120);
    const std::vector<DrawOp> ops = layout(in);
    const int pages = pageCount(ops);
    ASSERT_GE(pages, 3);

    int rowsSeen = 0;
    for (int page = 1; page <= pages; ++page) {
        const std::vector<DrawOp> texts = textsOnPage(ops, page);
        ASSERT_FALSE(texts.empty()) << page;
        const QString pageText = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
        EXPECT_EQ(texts.front().text, pageText);
        EXPECT_NEAR(texts.front().x + 0.1 * pageText.size(), 8.5 - 0.26 - 0.5, kEps);
        EXPECT_EQ(findText(ops, kListingTitle, page) != nullptr, page == 1) << page;
        EXPECT_EQ(findText(ops, QStringLiteral("Notes:"), page) != nullptr, page == 1) << page;
        const DrawOp* tag = findText(ops, QStringLiteral("Tag"), page);
        ASSERT_NE(tag, nullptr) << page;
        if (page > 1) {
            EXPECT_NEAR(texts.front().y, 0.26, kEps);
            EXPECT_NEAR(tag->y, 0.26 + kBodyLine, kEps);
        }
        const auto lines = std::count_if(ops.begin(), ops.end(), [page](const DrawOp& op) {
            return op.page == page && op.kind == DrawOp::Kind::Line;
        });
        EXPECT_EQ(lines, page == 1 ? 1 : 0) << page;

        // Rows follow the headings in order, each a line lower than the one before.
        double y = tag->y;
        for (const DrawOp& op : texts) {
            if (std::abs(op.x - tag->x) < kEps && !op.font.underline && op.y > tag->y + kEps) {
                EXPECT_EQ(op.text, QString::number(rowsSeen)) << page;
                EXPECT_NEAR(op.y, y + kBodyLine, kEps);
                y = op.y;
                ++rowsSeen;
            }
        }
    }
    EXPECT_EQ(rowsSeen, 120);
}

// The break comes after the first row whose bottom passes the limit 11 - 0.26 - 1 = 9.74. That row
// stays on its page, and the row before it ends within the limit.
TEST(ListingLayoutTest, NewPageFollowsTheFirstRowThatEndsBelowTheLimit)
{
    ListingInput in = letterInput();
    in.rows = numberedRows(200);
    const std::vector<DrawOp> ops = layout(in);
    const double limit = 11 - 0.26 - 1;
    ASSERT_GE(pageCount(ops), 3);
    for (int page = 1; page < pageCount(ops); ++page) {
        const std::vector<double> tops = rowTops(ops, page);
        ASSERT_GE(tops.size(), 2u) << page;
        // The last row on the page ends past the limit; the one before it does not.
        EXPECT_GT(tops.back() + kBodyLine, limit) << page;
        EXPECT_LE(tops[tops.size() - 2] + kBodyLine, limit) << page;
    }
}

// With exactly the rows that fill page 1, the last row still crosses the limit and triggers a
// break, so page 2 holds only the page number and headings. One row fewer ends within the limit
// and needs no break.
TEST(ListingLayoutTest, LastRowEndingBelowTheLimitLeavesATrailingPage)
{
    // Find how many rows fill the first page, then print exactly that many, and one less.
    ListingInput in = letterInput();
    in.rows = numberedRows(200);
    const int filling = static_cast<int>(rowTops(layout(in), 1).size());
    ASSERT_GT(filling, 10);

    in.rows = numberedRows(filling);
    const std::vector<DrawOp> exact = layout(in);
    ASSERT_EQ(pageCount(exact), 2);
    QStringList page2;
    for (const DrawOp& op : textsOnPage(exact, 2))
        page2 << op.text;
    EXPECT_EQ(page2, (QStringList{QStringLiteral("Page 2 of 2"), QStringLiteral("Tag"), QStringLiteral("Parameter Name"),
                                  QStringLiteral("Preset"), QStringLiteral("Value")}));

    in.rows = numberedRows(filling - 1);
    EXPECT_EQ(pageCount(layout(in)), 1);
}

// Line heights that are sums of halves and quarters, so that every position is exact and a row
// can end exactly on the page limit.
class BinaryPitch : public FixedPitch {
public:
    // Returns 0.375 at 12 points and 0.25 otherwise. Both are exact in binary, so positions can be
    // compared with == and a row can end exactly at the limit.
    double lineHeight(const ListingFont& font) const override { return font.pointSize == 12 ? 0.375 : 0.25; }
};

TEST(ListingLayoutTest, ARowEndingExactlyOnTheLimitStaysOnItsPageWithoutABreak)
{
    ListingInput in = letterInput();
    // (11 - 10.52) / 2 + 0.01 = 0.25.
    in.paper.printableHeight = 10.52;  // T = 0.25 exactly, so the limit is 11 - 0.25 - 1 = 9.75
    const ListingFrame frame = ListingFrame::fromPaper(in.paper);
    ASSERT_EQ(frame.top, 0.25);
    ASSERT_EQ(frame.bottomLimit, 9.75);
    // The first row starts at 0.25 + 4 title lines + "Notes:" + one line of notes + headings
    // = 2.5 and row k ends at 2.75 + 0.25 k: row 28 (the 29th) ends exactly on the limit.
    in.rows = numberedRows(29);
    std::vector<DrawOp> ops = layoutListing(in, BinaryPitch());
    ASSERT_EQ(rowTops(ops, 1).size(), 29u);
    EXPECT_EQ(rowTops(ops, 1).back() + 0.25, 9.75);
    EXPECT_EQ(pageCount(ops), 1);

    // The next row ends below the limit: the break follows it.
    in.rows = numberedRows(31);
    ops = layoutListing(in, BinaryPitch());
    EXPECT_EQ(rowTops(ops, 1).size(), 30u);
    EXPECT_EQ(rowTops(ops, 2).size(), 1u);
    EXPECT_EQ(pageCount(ops), 2);
}

// ---------------------------------------------------------------------------------------------
// Rows

// A window that prints other columns (Compare) names them; a row's fifth text goes on the line
// under it, from the name's column, and the next row follows below that.
TEST(ListingLayoutTest, OwnHeadingsAndANoteUnderItsRow)
{
    // These headings replace the default four, so "Preset" never appears. The first row's note is
    // printed under its name. The empty fifth texts of the other rows add no line, so 428 sits one
    // line below 100.
    ListingInput in = letterInput();
    in.headings = {QStringLiteral("Tag"), QStringLiteral("Parameter Name"), QStringLiteral("Program"),
                   QStringLiteral("site.prm")};
    in.rows = {{QStringLiteral("40"), QStringLiteral("Analog Input 3 0% Calibration"), QStringLiteral("0"),
                QStringLiteral("5000"), QStringLiteral("outside this model's limits (0 to 4095)")},
               {QStringLiteral("100"), QStringLiteral("Negative Current Limit"), QStringLiteral("-150.00 %"),
                QStringLiteral("-100.00 %"), QString()},
               {QStringLiteral("428"), QStringLiteral("Timer Value"), QStringLiteral("0.0 Sec"),
                QStringLiteral("12.5 Sec"), QString()}};
    const std::vector<DrawOp> ops = layout(in);
    EXPECT_EQ(findText(ops, QStringLiteral("Preset")), nullptr);
    const DrawOp* second = findText(ops, QStringLiteral("site.prm"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->font.underline);
    const DrawOp* name = findText(ops, QStringLiteral("Analog Input 3 0% Calibration"));
    const DrawOp* note = findText(ops, QStringLiteral("outside this model's limits (0 to 4095)"));
    const DrawOp* next = findText(ops, QStringLiteral("100"));
    ASSERT_TRUE(name && note && next);
    EXPECT_NEAR(note->x, name->x, kEps);
    EXPECT_NEAR(note->y, name->y + kBodyLine, kEps);
    EXPECT_NEAR(next->y, note->y + kBodyLine, kEps);
    EXPECT_NEAR(findText(ops, QStringLiteral("428"))->y, next->y + kBodyLine, kEps);
}

// What the rows come from stands on every page: under the title block on the first, under the
// page number on the others, with what followed it moved down; a line too wide loses its middle.
TEST(ListingLayoutTest, TheSourceStandsOnEveryPageAndAWideOneLosesItsMiddle)
{
    // The source path is far wider than the page. On page 1 the source lines take the place of
    // "Notes:", which moves down. On later pages they sit one line under the page number, above
    // "Tag".
    ListingInput in = letterInput();
    const QString path = QStringLiteral("/home/site/") + QString(100, QLatin1Char('d')) + QStringLiteral("/line4.Qel");
    in.sourceLines = {QStringLiteral("Source: ") + path, QStringLiteral("4 differ of 434")};
    in.rows = numberedRows(120);
    const std::vector<DrawOp> ops = layout(in);
    const int pages = pageCount(ops);
    ASSERT_GE(pages, 3);
    const double L = 0.26;
    const double T = 0.26;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const double sourceY = page == 1 ? T + 4 * kTitleLine : T + kBodyLine;
        const DrawOp* source = nullptr;
        const auto texts = textsOnPage(ops, page);
        for (const DrawOp& op : texts)
            if (std::abs(op.y - sourceY) < kEps && std::abs(op.x - L) < kEps)
                source = &op;
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->text.startsWith(QStringLiteral("Source: /home/site/ddd"))) << source->text.toStdString();
        EXPECT_TRUE(source->text.endsWith(QStringLiteral("ddd/line4.Qel"))) << source->text.toStdString();
        EXPECT_TRUE(source->text.contains(QStringLiteral("...")));
        // The shortened line must fit between L and rightEdge (7.48 inches) and lose no more than
        // one character: at 0.1 inch per character, that is 74 characters.
        EXPECT_LE(0.1 * static_cast<double>(source->text.size()), (8.5 - L - 0.5) - L + kEps);
        EXPECT_GE(0.1 * static_cast<double>(source->text.size()), (8.5 - L - 0.5) - L - 0.1 - kEps);
        const DrawOp* count = findText(ops, QStringLiteral("4 differ of 434"), page);
        ASSERT_NE(count, nullptr);
        EXPECT_NEAR(count->y, sourceY + kBodyLine, kEps);
        const DrawOp* next = findText(ops, page == 1 ? QStringLiteral("Notes:") : QStringLiteral("Tag"), page);
        ASSERT_NE(next, nullptr);
        EXPECT_NEAR(next->y, count->y + kBodyLine, kEps);
        EXPECT_NE(findText(ops, QStringLiteral("Page %1 of %2").arg(page).arg(pages), page), nullptr);
    }
}

// Rows stop at ParamsUB, so only tags 0 to 2 are listed although the presets run to 10. Preset and
// value are formatted by display type: 500 and 455 with one decimal in percent give "50.0 %" and
// "45.5 %".
TEST(ListingRowsTest, TableRowsStopAtParamsUbWithFormattedPresetAndValue)
{
    ModelFixture f;
    PresetTableBuilder b;
    b.number(0, QStringLiteral("Unassigned"));
    b.row(1, QStringLiteral("Speed Limit"), Attr().type(DisplayTypePercent).decimals(1), 0, 1000, 500);
    b.row(2, QStringLiteral("Stop Mode"), Attr().type(DisplayTypeStopMode), 0, 2, 2);
    b.upTo(10);
    f.start(b.build());
    f.at(1).Value = 455;
    f.state.ParamsUB = 2;  // online, a drive with fewer tags than the presets

    const ListingRowList rows = tableListingRows(f.model);
    const ListingRowList expected = {
        {QStringLiteral("0"), QStringLiteral("Unassigned"), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("1"), QStringLiteral("Speed Limit"), QStringLiteral("50.0 %"), QStringLiteral("45.5 %")},
        {QStringLiteral("2"), QStringLiteral("Stop Mode"), QStringLiteral("Coast"), QStringLiteral("Coast")},
    };
    EXPECT_EQ(rows, expected);
}

// Rows keep their given order and exact texts, leading blanks included. The empty name of the
// third row emits no text, so 11 texts remain. Each row still takes one line in the four column
// positions.
TEST(ListingRowsTest, ListRowsPrintAsGivenInTheirOrderWithPaddedTags)
{
    ListingInput in = letterInput();
    in.rows = {
        {QStringLiteral("300"), QStringLiteral("Zeta"), QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("  7"), QStringLiteral("Alpha"), QStringLiteral("0.0 %"), QStringLiteral("5.0 %")},
        {QStringLiteral(" 42"), QString(), QStringLiteral("Off"), QStringLiteral("On")},
    };
    const std::vector<DrawOp> ops = layout(in);
    const DrawOp* heading = findText(ops, QStringLiteral("Tag"));
    ASSERT_NE(heading, nullptr);
    std::vector<DrawOp> rowTexts;
    for (const DrawOp& op : textsOnPage(ops, 1)) {
        if (op.y > heading->y + kEps)
            rowTexts.push_back(op);
    }
    struct Expected {
        QString text;
        int column;
        int line;
    };
    const Expected expected[] = {
        {QStringLiteral("300"), 0, 1},  {QStringLiteral("Zeta"), 1, 1},  {QStringLiteral("1"), 2, 1},
        {QStringLiteral("2"), 3, 1},    {QStringLiteral("  7"), 0, 2},   {QStringLiteral("Alpha"), 1, 2},
        {QStringLiteral("0.0 %"), 2, 2}, {QStringLiteral("5.0 %"), 3, 2}, {QStringLiteral(" 42"), 0, 3},
        {QStringLiteral("Off"), 2, 3},  {QStringLiteral("On"), 3, 3},
    };
    const double columns[] = {0.26, 1.26, 5.26, 6.26};
    ASSERT_EQ(rowTexts.size(), std::size(expected));
    for (std::size_t i = 0; i < rowTexts.size(); ++i) {
        EXPECT_EQ(rowTexts[i].text, expected[i].text) << i;
        EXPECT_NEAR(rowTexts[i].x, columns[expected[i].column], kEps) << i;
        EXPECT_NEAR(rowTexts[i].y, heading->y + expected[i].line * kBodyLine, kEps) << i;
    }
}

}  // namespace
}  // namespace vantrel::test
