/*
 * Walks text one Unicode character at a time, joining surrogate pairs and treating a lone
 * surrogate as U+FFFD, and asks the code page 1252 check whether each character can be stored. The
 * listing, the description and both rewrites share that one walk, so they agree on what counts as
 * a character. A kept character is copied as its original UTF-16 units, while a refused one
 * becomes a single "?" or is dropped.
 */
#include "model/StoredText.h"

#include "jet/Cp1252.h"

#include <QStringList>

#include <algorithm>

namespace vantrel {
namespace {

// Caps how many characters describeCharacters names; any beyond it are only counted.
constexpr int kShownAtMost = 10;

// Calls visit(c, first, length) for each character, its position and its length in UTF-16 units.
template <class Visit>
void forEachCharacter(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text[i];
        // A high surrogate is joined only when the next unit exists and is a low surrogate; at the
        // end of the text, or before any other unit, it falls to the lone case below.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text[i + 1]), i, 2);
            i += 2;
        } else {
            // First and length still point at the original units, so callers copy the exact units
            // with mid instead of re-encoding the code point.
            visit(unit.isSurrogate() ? char32_t{0xFFFD} : char32_t{unit.unicode()}, i, 1);
            ++i;
        }
    }
}

}  // namespace

bool fileHolds(char32_t c)
{
    return jet::cp1252Holds(c);
}

std::vector<char32_t> charactersOutsideFile(const QString& text)
{
    std::vector<char32_t> outside;
    forEachCharacter(text, [&](char32_t c, qsizetype, qsizetype) {
        // The linear search keeps each refused character once, in first-appearance order; "ΩaΩβ"
        // gives Ω then β.
        if (!fileHolds(c) && std::find(outside.begin(), outside.end(), c) == outside.end())
            outside.push_back(c);
    });
    return outside;
}

QString describeCharacters(const std::vector<char32_t>& characters)
{
    QStringList shown;
    for (std::size_t i = 0; i < characters.size() && i < kShownAtMost; ++i) {
        const char32_t c = characters[i];
        // Upper-case hex padded to at least four digits: 0x3A9 gives "03A9", 0x1F600 stays
        // "1F600".
        const QString code = QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        shown << QStringLiteral("\"%1\" (U+%2)").arg(QString::fromUcs4(&c, 1), code);
    }
    QString text = shown.join(QStringLiteral(", "));
    // With 13 characters, ten are named and " and 3 more" is appended.
    if (characters.size() > kShownAtMost)
        text += QStringLiteral(" and %1 more").arg(characters.size() - kShownAtMost);
    return text;
}

QString storableText(const QString& text)
{
    QString stored;
    stored.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype first, qsizetype length) {
        if (fileHolds(c))
            stored += text.mid(first, length);
        else
            stored += QLatin1Char('?');
    });
    return stored;
}

QString withoutUnstorable(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype first, qsizetype length) {
        if (fileHolds(c))
            kept += text.mid(first, length);
    });
    return kept;
}

}  // namespace vantrel
