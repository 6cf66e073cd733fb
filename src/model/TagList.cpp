/*
 * Splits a comma-separated list into single tags and inclusive ranges, checks each number with a
 * digits-only parser, and collects the tags in first-seen order without repeats. The first bad
 * item ends the parse with an empty tag list and a message that quotes that item.
 */
#include "model/TagList.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace vantrel {

namespace {

// A whole decimal number of digits only; nothing for anything else or a number past kHighestTag.
std::optional<int> tagNumber(QStringView text, QString& error, const QString& item)
{
    // Catches the empty items left by ",," or a trailing comma, and an empty side such as the
    // right side of "5-".
    if (text.isEmpty()) {
        error = QStringLiteral("'%1' is not a tag or a range of tags").arg(item);
        return std::nullopt;
    }
    for (QChar c : text) {
        // Digits only: signs, blanks and hex are refused, so "-3" never becomes a negative tag; it
        // is split as a range whose empty first side fails.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            error = QStringLiteral("'%1' is not a tag or a range of tags").arg(item);
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // toLongLong fails only on digit strings too long for 64 bits; shorter numbers above
    // kHighestTag are caught by the comparison.
    if (!ok || value > kHighestTag) {
        error = QStringLiteral("tag %1 is out of range: tags are 0 to %2").arg(text.toString()).arg(kHighestTag);
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

TagListParse parseTagList(const QString& text)
{
    TagListParse result;
    if (text.trimmed().isEmpty()) {
        result.error = QStringLiteral("the tag list is empty");
        return result;
    }
    // One flag per possible tag (32768 of them) makes the duplicate check constant time; "5,3-6"
    // yields 5, 3, 4, 6.
    std::vector<bool> seen(kHighestTag + 1, false);
    const auto add = [&](int tag) {
        if (!seen[static_cast<std::size_t>(tag)]) {
            seen[static_cast<std::size_t>(tag)] = true;
            result.tags.push_back(tag);
        }
    };
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        // Only the first dash splits, so in "1-2-3" the right side "2-3" fails the digits check.
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            const auto tag = tagNumber(item, result.error, item);
            if (!tag)
                return {{}, result.error};
            add(*tag);
            continue;
        }
        const auto first = tagNumber(QStringView(item).left(dash).trimmed(), result.error, item);
        if (!first)
            return {{}, result.error};
        const auto last = tagNumber(QStringView(item).mid(dash + 1).trimmed(), result.error, item);
        if (!last)
            return {{}, result.error};
        // Equal ends are allowed: "7-7" adds tag 7 alone.
        if (*last < *first)
            return {{}, QStringLiteral("the range '%1' runs backwards: write %2-%3").arg(item).arg(*last).arg(*first)};
        for (int tag = *first; tag <= *last; ++tag)
            add(tag);
    }
    return result;
}

}  // namespace vantrel
