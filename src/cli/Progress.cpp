/*
 * Draws a text bar on standard error, returning to the start of the line with a carriage return
 * each time so it redraws in place. It draws only when standard error is a terminal and --quiet is
 * off, and update() writes only when the text changes. finish() writes the closing newline once,
 * and only after something was drawn; the destructor calls it too.
 */
#include "cli/Progress.h"

#include <algorithm>

namespace vantrel::cli {

Progress::Progress(CliContext& cx, QString label, int total)
    : cx_(cx), label_(std::move(label)), total_(std::max(total, 0)), shown_(cx.io.errIsTerminal() && !cx.quiet)
{
}

Progress::~Progress() { finish(); }

QString Progress::barText(const QString& label, int done, int total, int width)
{
    const int clamped = std::clamp(done, 0, std::max(total, 0));
    // The 64-bit product avoids overflow; e.g. 120 of 434 at width 30 gives 3600 / 434 = 8 '#'. A
    // total of 0 shows a full bar.
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(clamped) * width / total) : width;
    const QString totalText = QString::number(total);
    return label + QStringLiteral(" [") + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('.')) +
           QStringLiteral("] ") + QString::number(clamped).rightJustified(totalText.size()) + QLatin1Char('/') + totalText;
}

void Progress::update(int done)
{
    if (!shown_)
        return;
    const QString text = barText(label_, done, total_);
    if (text == last_)
        return;
    last_ = text;
    open_ = true;
    cx_.io.err(QLatin1Char('\r') + text);
}

void Progress::finish()
{
    if (!open_)
        return;
    open_ = false;
    cx_.io.err(QStringLiteral("\n"));
}

}  // namespace vantrel::cli
