// One field of a CSV line, as the command line's listings and the recorder's files write it.
#pragma once

#include <QString>

namespace vantrel {

// Quoted when it holds a comma, a double quote, a line break or blanks at either end, with inner
// double quotes doubled.
QString csvField(const QString& text);

}  // namespace vantrel
