#include "cli/TableOutput.h"

#include "compare/ParameterCompare.h"
#include "model/WrapLine.h"


#include <algorithm>

namespace vantrel::cli {
namespace {

QString cellText(const QJsonValue& cell, const QString& trueText, const QString& falseText)
{
    switch (cell.type()) {
    case QJsonValue::Bool: return cell.toBool() ? trueText : falseText;
    case QJsonValue::Double: return QString::number(cell.toInteger());
    case QJsonValue::String: return cell.toString();
    default: return {};
    }
}

constexpr qsizetype kColumnGap = 2;

// The widths of the text form's columns: each its widest cell, then the widest wrapping column
// narrowed one character at a time until the lines fit the table's width (or none can narrow).
std::vector<qsizetype> textWidths(const OutputTable& table, const std::vector<QStringList>& lines)
{
    const std::size_t columns = table.columns.size();
    std::vector<qsizetype> widths(columns, 0);
    for (const QStringList& line : lines)
        for (std::size_t i = 0; i < columns; ++i)
            widths[i] = std::max(widths[i], line.value(static_cast<qsizetype>(i)).size());
    if (table.textWidth <= 0 || columns == 0)
        return widths;
    auto total = [&] {
        qsizetype sum = kColumnGap * static_cast<qsizetype>(columns - 1);
        for (const qsizetype w : widths)
            sum += w;
        return sum;
    };
    while (total() > table.textWidth) {
        std::size_t widest = columns;
        for (std::size_t i = 0; i < columns; ++i) {
            if (table.columns[i].wraps && widths[i] > table.columns[i].narrowest &&
                (widest == columns || widths[i] > widths[widest]))
                widest = i;
        }
        if (widest == columns)
            break;
        --widths[widest];
    }
    return widths;
}

// A cell as the lines of its column: whole when it fits, else wrapped at blanks.
QStringList cellLines(const QString& cell, qsizetype width)
{
    if (cell.size() <= width)
        return {cell};
    QStringList lines;
    QStringView rest(cell);
    while (!rest.isEmpty()) {
        // A blank right after a full line ends it there: the words before it fill the column.
        WrappedLine next = WrapLine(rest, static_cast<int>(width) + 1);
        if (next.line.size() > width)
            next = WrapLine(rest, static_cast<int>(width));
        lines << next.line;
        rest = rest.mid(next.used);
    }
    return lines;
}

QString asText(const OutputTable& table)
{
    const std::size_t columns = table.columns.size();
    std::vector<QStringList> lines;
    lines.reserve(table.rows.size() + 1);
    QStringList header;
    for (const OutputColumn& c : table.columns)
        header << c.title;
    lines.push_back(header);
    for (const auto& row : table.rows) {
        QStringList line;
        for (const QJsonValue& cell : row)
            line << cellText(cell, QStringLiteral("*"), QString());
        lines.push_back(line);
    }
    const std::vector<qsizetype> widths = textWidths(table, lines);

    QString out;
    for (const QStringList& line : lines) {
        std::vector<QStringList> cells(columns);
        qsizetype height = 1;
        for (std::size_t i = 0; i < columns; ++i) {
            cells[i] = cellLines(line.value(static_cast<qsizetype>(i)), widths[i]);
            height = std::max(height, cells[i].size());
        }
        for (qsizetype k = 0; k < height; ++k) {
            QString text;
            for (std::size_t i = 0; i < columns; ++i) {
                const QString cell = cells[i].value(k);
                if (i > 0)
                    text += QString(kColumnGap, QLatin1Char(' '));
                text += table.columns[i].rightAligned ? cell.rightJustified(widths[i]) : cell.leftJustified(widths[i]);
            }
            // No blanks at the end of a line: the last column is not padded.
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            out += text + QLatin1Char('\n');
        }
    }
    return out;
}

QString asCsv(const OutputTable& table)
{
    QStringList header;
    for (const OutputColumn& c : table.columns)
        header << csvField(c.key);
    QString out = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const auto& row : table.rows) {
        QStringList fields;
        for (const QJsonValue& cell : row)
            fields << csvField(cellText(cell, QStringLiteral("true"), QStringLiteral("false")));
        out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// A string as JSON text: quotes, backslashes and control characters escaped, the rest as it is
// (the output is UTF-8).
QString jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString jsonText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QString::number(value.toInteger());
    case QJsonValue::String: return jsonString(value.toString());
    default: return QStringLiteral("null");
    }
}

// Written by hand, not through QJsonObject, which sorts the keys: a reader of the file finds
// the tag and the name first, then the sides, as the columns stand.
QString asJson(const OutputTable& table)
{
    if (table.rows.empty())
        return QStringLiteral("[\n]\n");
    QStringList keys;
    for (const OutputColumn& c : table.columns)
        keys << jsonText(c.key);
    QStringList objects;
    for (const auto& row : table.rows) {
        QStringList fields;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const QJsonValue cell = i < row.size() ? row[i] : QJsonValue();
            fields << QStringLiteral("        ") + keys[static_cast<qsizetype>(i)] + QStringLiteral(": ") + jsonText(cell);
        }
        objects << QStringLiteral("    {\n") + fields.join(QStringLiteral(",\n")) + QStringLiteral("\n    }");
    }
    return QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
}

}  // namespace

QString formatTable(const OutputTable& table, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Text: return asText(table);
    case OutputFormat::Csv: return asCsv(table);
    case OutputFormat::Json: return asJson(table);
    }
    return {};
}

}  // namespace vantrel::cli
