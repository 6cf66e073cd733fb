#include "cli/TableOutput.h"

#include "compare/ParameterCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    std::vector<qsizetype> widths(columns, 0);
    for (const QStringList& line : lines)
        for (std::size_t i = 0; i < columns; ++i)
            widths[i] = std::max(widths[i], line.value(static_cast<qsizetype>(i)).size());

    QString out;
    for (const QStringList& line : lines) {
        QString text;
        for (std::size_t i = 0; i < columns; ++i) {
            const QString cell = line.value(static_cast<qsizetype>(i));
            if (i > 0)
                text += QStringLiteral("  ");
            text += table.columns[i].rightAligned ? cell.rightJustified(widths[i]) : cell.leftJustified(widths[i]);
        }
        // No blanks at the end of a line: the last column is not padded.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out += text + QLatin1Char('\n');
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

QString asJson(const OutputTable& table)
{
    QJsonArray array;
    for (const auto& row : table.rows) {
        QJsonObject object;
        for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i)
            object.insert(table.columns[i].key, row[i]);
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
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
