// Word wrapping for the notes of the printed listing.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

struct WrappedLine {
    QString line;      // what goes on the next printed line
    qsizetype used;    // how many characters of the text it uses up, a blank it was cut at included
};

// The next line of at most width characters. A text that fits is returned whole. Otherwise
// the line ends before the last blank at positions 1 to width (counted from 1), which is used
// up but not printed. A word longer than the line has no such blank: it is cut after width
// characters, and a blank right after the cut is used up too, so only blanks are ever dropped.
// Only the blank separates words; line breaks count as ordinary characters.
WrappedLine WrapLine(QStringView text, int width);

}  // namespace vantrel
