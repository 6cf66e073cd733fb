// The page layout of the printed parameter listing, free of any paint device: it turns the
// rows and the texts of the title block into draw operations in inches, measured from the top
// left of the printable area. The renderer replays them on a printer or a PDF file; tests read
// them with fixed-pitch metrics.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vantrel {

struct ListingFont {
    int pointSize = 10;
    bool bold = false;
    bool underline = false;

    friend bool operator==(const ListingFont&, const ListingFont&) = default;
};

// Text measures of the listing's font (always the same fixed-pitch face) in inches.
class ListingMetrics {
public:
    virtual ~ListingMetrics() = default;
    virtual double textWidth(const QString& text, const ListingFont& font) const = 0;
    virtual double lineHeight(const ListingFont& font) const = 0;
    virtual double ascent(const ListingFont& font) const = 0;
};

struct DrawOp {
    enum class Kind { Text, Line, NewPage };

    Kind kind = Kind::Text;
    int page = 1;         // the page the operation lands on, counted from 1
    double x = 0;         // text: left edge; line: start
    double y = 0;         // text: top of its line; line: start
    double baseline = 0;  // text only: where the glyphs stand, y plus the font's ascent
    double x2 = 0;        // line only: end
    double y2 = 0;
    QString text;
    ListingFont font;
};

// The paper as the printer reports it, in inches: the whole sheet and the part it prints on.
struct ListingPaper {
    double sheetWidth = 8.5;
    double sheetHeight = 11.0;
    double printableWidth = 8.5;
    double printableHeight = 11.0;
};

struct ListingInput {
    // Each row its column texts, one per heading (tag, name, preset, value for the listing's own
    // headings). One text more, where there is one, is a note on the row and goes under it, from
    // the name's column, wrapped within the page.
    std::vector<QStringList> rows;
    // The column headings; empty for "Tag", "Parameter Name", "Preset", "Value" at the listing's
    // fixed columns. A window's own headings (Compare) get columns measured with the font: each
    // as wide as its widest text where the page has room, else the widest ones share what is
    // left and their texts wrap within them, so that no text runs into the next column.
    QStringList headings;
    QString notes;
    // What the rows come from, a line each ("Source: /home/site/line4.Qel"; Compare's two
    // sources and its count), on every page: under the title block on the first, under the page
    // number on the others. A line too wide for the page loses its middle.
    QStringList sourceLines;
    QString documentTitle;  // the document's title for the printer's queue and the PDF's properties
    QString versionText;  // "Vantrel Version: 1.0.0"
    QString dateText;
    QString timeText;
    ListingPaper paper;
};

inline constexpr int kNotesWidth = 77;
inline const QString kListingTitle = QStringLiteral("Zolte Qel Parameters");

// The listing's frame. The layout was drawn for Letter paper: its offsets into the printable
// area are half the sheet's unprintable border and a hundredth of an inch, its right edge and
// page limit measured back from the sheet's far edges. Taken from the sheet the printer has,
// the first line stays on the page on any paper, and Letter prints as it always did.
struct ListingFrame {
    double left;              // L
    double top;               // T
    double columns[4];        // tag, name, preset, value
    double rightEdge;         // where the page number and the rule end
    double bottomLimit;       // a row ending below this starts a new page

    static ListingFrame fromPaper(const ListingPaper& paper);
};

std::vector<DrawOp> layoutListing(const ListingInput& input, const ListingMetrics& metrics);

}  // namespace vantrel
