#include "model/ListingLayout.h"

#include "model/WrapLine.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>

namespace vantrel {
namespace {

constexpr double kRightMargin = 0.5;
constexpr double kBottomMargin = 1.0;

const ListingFont kBody{10, false, false};
const ListingFont kUnderlined{10, false, true};
const ListingFont kTitle{12, true, false};

// The printer object's model: a current position and font; printing a text either stays on
// the line or ends it, which moves down by the current font's line height.
class Pen {
public:
    Pen(const ListingMetrics& metrics, std::vector<DrawOp>& ops) : metrics_(metrics), ops_(ops) {}

    double x = 0;
    double y = 0;
    ListingFont font = kBody;

    void print(const QString& text)
    {
        if (text.isEmpty())
            return;
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.page = page_;
        op.x = x;
        op.y = y;
        op.baseline = y + metrics_.ascent(font);
        op.text = text;
        op.font = font;
        ops_.push_back(std::move(op));
        x += metrics_.textWidth(text, font);
    }

    void printLine(const QString& text)
    {
        print(text);
        endLine();
    }

    void endLine()
    {
        x = 0;
        y += metrics_.lineHeight(font);
    }

    void line(double x1, double y1, double x2, double y2)
    {
        DrawOp op;
        op.kind = DrawOp::Kind::Line;
        op.page = page_;
        op.x = x1;
        op.y = y1;
        op.x2 = x2;
        op.y2 = y2;
        ops_.push_back(std::move(op));
    }

    void newPage()
    {
        DrawOp op;
        op.kind = DrawOp::Kind::NewPage;
        op.page = ++page_;
        ops_.push_back(std::move(op));
        x = 0;
        y = 0;
    }

    double width(const QString& text) const { return metrics_.textWidth(text, font); }

private:
    const ListingMetrics& metrics_;
    std::vector<DrawOp>& ops_;
    int page_ = 1;
};

// Where each column starts and how wide its texts may be.
struct Columns {
    std::vector<double> x;
    std::vector<double> room;  // infinite in the listing's own columns, whose texts never wrap

    qsizetype count() const { return static_cast<qsizetype>(x.size()); }
};

const QStringList kOwnHeadings = {QStringLiteral("Tag"), QStringLiteral("Parameter Name"), QStringLiteral("Preset"),
                                  QStringLiteral("Value")};

Columns fixedColumns(const ListingFrame& frame)
{
    Columns c;
    c.x.assign(std::begin(frame.columns), std::end(frame.columns));
    c.room.assign(c.x.size(), std::numeric_limits<double>::infinity());
    return c;
}

// Each column as wide as its widest text; where they do not all fit, the narrow ones keep
// their width and the wider ones share the rest equally (never narrower than a short word).
std::vector<double> shareRoom(const std::vector<double>& natural, double room, double narrowest)
{
    double total = 0;
    for (const double w : natural)
        total += w;
    if (total <= room)
        return natural;
    std::vector<double> sorted = natural;
    std::sort(sorted.begin(), sorted.end());
    double left = room;
    double cap = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const double share = left / static_cast<double>(sorted.size() - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
    }
    cap = std::max(cap, narrowest);
    std::vector<double> widths;
    for (const double w : natural)
        widths.push_back(std::min(w, cap));
    return widths;
}

Columns measuredColumns(const ListingInput& in, const ListingFrame& frame, const ListingMetrics& metrics)
{
    const qsizetype count = in.headings.size();
    std::vector<double> natural(static_cast<std::size_t>(count), 0.0);
    for (qsizetype k = 0; k < count; ++k)
        natural[static_cast<std::size_t>(k)] = metrics.textWidth(in.headings[k], kUnderlined);
    for (const QStringList& row : in.rows) {
        for (qsizetype k = 0; k < std::min(count, row.size()); ++k) {
            double& w = natural[static_cast<std::size_t>(k)];
            w = std::max(w, metrics.textWidth(row[k], kBody));
        }
    }
    const double gap = metrics.textWidth(QStringLiteral("  "), kBody);
    const double room = (frame.rightEdge - frame.left) - gap * static_cast<double>(count - 1);
    Columns c;
    c.room = shareRoom(natural, room, metrics.textWidth(QStringLiteral("00000000"), kBody));
    double x = frame.left;
    for (const double w : c.room) {
        c.x.push_back(x);
        x += w + gap;
    }
    return c;
}

class ListingWriter {
public:
    // pageCount: the pages of the whole listing, for "Page N of M"; 0 while it is not known.
    ListingWriter(const ListingInput& input, const ListingMetrics& metrics, std::vector<DrawOp>& ops, int pageCount)
        : in_(input), frame_(ListingFrame::fromPaper(input.paper)),
          columns_(input.headings.isEmpty() ? fixedColumns(frame_) : measuredColumns(input, frame_, metrics)),
          pen_(metrics, ops), pageCount_(pageCount)
    {
    }

    void write()
    {
        pen_.font = kBody;
        pen_.y = frame_.top;
        pageNumber();
        titleBlock();
        sources();
        notes();
        pen_.line(frame_.left, pen_.y, frame_.rightEdge, pen_.y);
        headings();
        for (const QStringList& row : in_.rows) {
            printRow(row);
            if (pen_.y > frame_.bottomLimit) {
                pen_.newPage();
                pen_.y = frame_.top;
                pageNumber();
                sources();
                headings();
            }
        }
    }

private:
    void pageNumber()
    {
        QString text = QStringLiteral("Page ") + QString::number(++pageCounter_);
        if (pageCount_ > 0)
            text += QStringLiteral(" of ") + QString::number(pageCount_);
        pen_.x = frame_.rightEdge - pen_.width(text);
        pen_.printLine(text);
    }

    void sources()
    {
        pen_.font = kBody;
        for (const QString& line : in_.sourceLines) {
            pen_.x = frame_.left;
            pen_.printLine(fitted(line, frame_.rightEdge - frame_.left));
        }
    }

    // A path keeps its beginning and its file name: the middle goes.
    QString fitted(const QString& text, double width) const
    {
        static const QString gap = QStringLiteral("...");
        if (pen_.width(text) <= width)
            return text;
        QString head = text.left(text.size() / 2);
        QString tail = text.mid(text.size() / 2);
        while ((!head.isEmpty() || !tail.isEmpty()) && pen_.width(head + gap + tail) > width) {
            if (head.size() >= tail.size())
                head.chop(1);
            else
                tail.remove(0, 1);
        }
        return head + gap + tail;
    }

    void titleBlock()
    {
        pen_.font = kTitle;
        pen_.x = frame_.left;
        pen_.y = frame_.top;  // beside the page number, on the page's first line
        for (const QString& text : {kListingTitle, in_.versionText, in_.dateText, in_.timeText}) {
            pen_.x = frame_.left;
            pen_.printLine(text);
        }
    }

    void notes()
    {
        pen_.font = kUnderlined;
        pen_.x = frame_.left;
        pen_.printLine(QStringLiteral("Notes:"));
        pen_.font = kBody;
        QString rest = in_.notes;
        bool restStartsInsideBreak = false;
        for (;;) {
            const WrappedLine next = WrapLine(rest, kNotesWidth);
            const bool last = next.line == rest;
            QString line = next.line;
            // The LF of a CR LF that the previous cut divided: that break has ended its line.
            if (restStartsInsideBreak && line.startsWith(QLatin1Char('\n')))
                line.remove(0, 1);
            notesLine(line, last);
            if (last)
                break;
            restStartsInsideBreak = next.used == next.line.size() && next.line.endsWith(QLatin1Char('\r')) &&
                                    next.used < rest.size() && rest[next.used] == QLatin1Char('\n');
            rest.remove(0, next.used);
            // Only a long word's cut can use the rest up; the notes then end with that word.
            if (rest.isEmpty())
                break;
        }
    }

    // A line break inside the notes starts a new line. A line that ends in a break before a
    // cut needs no empty line after it: the cut ends the line anyway.
    void notesLine(const QString& line, bool last)
    {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        QStringList parts = line.split(lineBreak);
        if (!last && parts.size() > 1 && parts.back().isEmpty())
            parts.removeLast();
        for (const QString& part : parts) {
            pen_.x = frame_.left;
            pen_.printLine(part);
        }
    }

    void headings()
    {
        pen_.font = kUnderlined;
        printCells(in_.headings.isEmpty() ? kOwnHeadings : in_.headings);
        pen_.font = kBody;
    }

    // A text in lines no wider than room: cut at blanks, and a word wider than the room where
    // the room ends.
    QStringList wrapped(const QString& text, double room) const
    {
        if (pen_.width(text) <= room)
            return {text};
        QStringList lines;
        QString line;
        for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (pen_.width(longer) <= room) {
                line = longer;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            while (word.size() > 1 && pen_.width(word) > room) {
                qsizetype fits = 1;
                while (fits + 1 < word.size() && pen_.width(word.left(fits + 1)) <= room)
                    ++fits;
                lines << word.left(fits);
                word.remove(0, fits);
            }
            line = word;
        }
        if (!line.isEmpty())
            lines << line;
        return lines;
    }

    // One text per column, each wrapped within its column; the row is as many lines high as
    // its longest text.
    void printCells(const QStringList& texts)
    {
        const qsizetype count = std::min(texts.size(), columns_.count());
        std::vector<QStringList> cells;
        qsizetype lines = 1;
        for (qsizetype k = 0; k < count; ++k) {
            cells.push_back(wrapped(texts[k], columns_.room[static_cast<std::size_t>(k)]));
            lines = std::max(lines, cells.back().size());
        }
        for (qsizetype line = 0; line < lines; ++line) {
            for (qsizetype k = 0; k < count; ++k) {
                const QStringList& cell = cells[static_cast<std::size_t>(k)];
                if (line < cell.size()) {
                    pen_.x = columns_.x[static_cast<std::size_t>(k)];
                    pen_.print(cell[line]);
                }
            }
            pen_.endLine();
        }
    }

    void printRow(const QStringList& row)
    {
        printCells(row);
        const qsizetype note = columns_.count();
        if (row.size() > note && !row[note].isEmpty()) {
            const double x = columns_.x[1];
            for (const QString& line : wrapped(row[note], frame_.rightEdge - x)) {
                pen_.x = x;
                pen_.printLine(line);
            }
        }
    }

    const ListingInput& in_;
    const ListingFrame frame_;
    const Columns columns_;
    Pen pen_;
    const int pageCount_;
    int pageCounter_ = 0;
};

}  // namespace

ListingFrame ListingFrame::fromPaper(const ListingPaper& paper)
{
    ListingFrame f{};
    f.left = (paper.sheetWidth - paper.printableWidth) / 2 + 0.01;
    // The top offset and the column positions are single-precision numbers.
    f.top = static_cast<float>((paper.sheetHeight - paper.printableHeight) / 2 + 0.01);
    f.columns[0] = static_cast<float>(f.left);
    f.columns[1] = static_cast<float>(f.left + 1);
    f.columns[2] = static_cast<float>(f.left + 5);
    f.columns[3] = static_cast<float>(f.left + 6);
    f.rightEdge = (paper.sheetWidth - f.left) - kRightMargin;
    f.bottomLimit = paper.sheetHeight - f.top - kBottomMargin;
    return f;
}

std::vector<DrawOp> layoutListing(const ListingInput& input, const ListingMetrics& metrics)
{
    // The page breaks do not depend on the page number's width: a first pass counts the pages.
    std::vector<DrawOp> ops;
    ListingWriter(input, metrics, ops, 0).write();
    const int pages = ops.empty() ? 1 : ops.back().page;
    ops.clear();
    ListingWriter(input, metrics, ops, pages).write();
    return ops;
}

}  // namespace vantrel
