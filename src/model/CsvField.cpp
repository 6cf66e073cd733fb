/*
 * Quotes a field only when needed and doubles its inner quotes: a,"b becomes "a,""b", while abc
 * comes back unchanged.
 */
#include "model/CsvField.h"

namespace vantrel {

QString csvField(const QString& text)
{
    // Blanks at either end also force quotes.
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace vantrel
