// compare A B: the tags whose values differ between two parameter sets.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Sources.h"

#include "model/ValueText.h"

#include <algorithm>

namespace vantrel::cli {

// Printed by commandHelp after the synopsis and before the ports text.
const char* const kCompareHelp =
    "Compares two parameter sets tag by tag and lists the tags whose values differ: the tag,\n"
    "its name, and the value on each side as the program shows it (units, enumerations,\n"
    "parameter numbers with the target's name). Tags that one side lacks are listed as\n"
    "missing there. A differing drive model (tag 411) is listed first. A tag differs when its\n"
    "raw values (what the drive holds) differ. Each side's values are shown with its own\n"
    "attributes and names, as the program shows a file it opens, so the same value may read\n"
    "differently on the two sides without counting as a difference.\n"
    "\n"
    "A and B are each a parameter file, the word presets (the presets the program ships) or\n"
    "port:PORT (the drive on PORT, below, read first). A drive's values are those it\n"
    "sent: where the program's link rules would change one, the drive's value is compared and\n"
    "a warning on standard error names the tag and the rule.\n"
    "\n"
    "Options:\n"
    "  --all             list every tag; those that differ are marked with *\n"
    "  --writable        compare only the tags that write A would send to B: not B's read-only\n"
    "                    tags, the drive clock (256-262), the drive commands (406-408, 420),\n"
    "                    tags above B's highest tag or tags A lacks. After write PORT FILE,\n"
    "                    compare FILE port:PORT --writable exits 0 when the drive took it all.\n"
    "  --format FORMAT   text (aligned columns, the default), csv or json. Each row has the\n"
    "                    fields tag, name, value_a, raw_a, value_b, raw_b (the integer each\n"
    "                    side holds; empty, or null in json, where a side lacks the tag), unit\n"
    "                    and access (the access kind, from A's table, B's where A lacks the\n"
    "                    tag), with --all differs (true or false), then missing_on_a and\n"
    "                    missing_on_b; json: an array of objects with the fields in this order\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Exit codes: 0 no differences, 1 differences found, 2 usage error or a file that cannot\n"
    "be read, 3 link error.\n";

namespace {

// The unit and the access kind of the tag, from the table that names it.
QString unitOf(const ParameterModel& model, int tag) { return GetUnitText(model.record(tag).Attributes); }
// The access text is derived from the access kind the same table reports for the tag.
QString accessOf(const ParameterModel& model, int tag) { return model.GetAccessText(tag, model.GetAccessKind(tag)); }

}  // namespace

// Builds one of two shapes. The text form has five columns at most, with the value headers labelA
// and labelB. The csv and json forms use fixed field names, add the raw integers, unit and access,
// and put each missing side in its own boolean column. The third member of a column is true only
// for the integer columns: tag, raw_a and raw_b.
OutputTable compareOutput(const std::vector<compare::CompareRow>& rows, const ParameterModel& a, const ParameterModel& b,
                          const QString& labelA, const QString& labelB, bool all, OutputFormat format)
{
    OutputTable table;
    if (format == OutputFormat::Text) {
        // In the text form this label replaces the value of the side that lacks the tag, because
        // that form has no missing_on_* columns.
        const QString missing = QStringLiteral("(missing)");
        // With --all, the text form puts the differs column first, under an empty header. The csv
        // and json forms put it after access, as the help's field order requires.
        if (all)
            table.columns.push_back({QStringLiteral("differs"), QString(), false});
        table.columns.push_back({QStringLiteral("tag"), QStringLiteral("Tag"), true});
        table.columns.push_back({QStringLiteral("name"), QStringLiteral("Name"), false});
        table.columns.push_back({QStringLiteral("value_a"), labelA, false});
        table.columns.push_back({QStringLiteral("value_b"), labelB, false});
        for (const compare::CompareRow& r : rows) {
            std::vector<QJsonValue> cells;
            if (all)
                cells.emplace_back(r.differs);
            cells.emplace_back(r.tag);
            cells.emplace_back(r.name);
            cells.emplace_back(r.missingOnA ? missing : r.textA);
            cells.emplace_back(r.missingOnB ? missing : r.textB);
            table.rows.push_back(std::move(cells));
        }
        return table;
    }
    table.columns = {{QStringLiteral("tag"), {}, true},      {QStringLiteral("name"), {}, false},
                     {QStringLiteral("value_a"), {}, false}, {QStringLiteral("raw_a"), {}, true},
                     {QStringLiteral("value_b"), {}, false}, {QStringLiteral("raw_b"), {}, true},
                     {QStringLiteral("unit"), {}, false},    {QStringLiteral("access"), {}, false}};
    if (all)
        table.columns.push_back({QStringLiteral("differs"), {}, false});
    table.columns.push_back({QStringLiteral("missing_on_a"), {}, false});
    table.columns.push_back({QStringLiteral("missing_on_b"), {}, false});
    for (const compare::CompareRow& r : rows) {
        // Unit and access come from A's table, or from B's when A lacks the tag, as the help
        // promises.
        const ParameterModel& named = r.missingOnA ? b : a;
        // The order of these cells must match the column order above. A raw value of a missing
        // side becomes a null QJsonValue: null in json, empty in csv.
        std::vector<QJsonValue> cells = {r.tag,
                                         r.name,
                                         r.textA,
                                         r.missingOnA ? QJsonValue() : QJsonValue(r.rawA),
                                         r.textB,
                                         r.missingOnB ? QJsonValue() : QJsonValue(r.rawB),
                                         unitOf(named, r.tag),
                                         accessOf(named, r.tag)};
        if (all)
            cells.emplace_back(r.differs);
        cells.emplace_back(r.missingOnA);
        cells.emplace_back(r.missingOnB);
        table.rows.push_back(std::move(cells));
    }
    return table;
}

// Runs compare in order: options and exactly two sources, the format, a parse of both source
// texts, then loading A and B. It then compares them, optionally narrows the rows to --writable,
// prints, and chooses the exit code.
int runCompare(const QStringList& args, CliContext& cx)
{
    // The table has a compare row, so this lookup is not null.
    const Command& self = *findCommand(QStringLiteral("compare"));
    QCommandLineParser parser;
    parser.addOption(formatOption());
    parser.addOption(QCommandLineOption(QStringLiteral("all")));
    parser.addOption(QCommandLineOption(QStringLiteral("writable")));
    // texts[0] and texts[1] below rely on this call having accepted two positional arguments.
    if (!parseCommandLine(parser, args, self, 2, 2, cx))
        return ExitCode::UsageOrFile;
    const auto format = formatFrom(parser, self, cx);
    if (!format)
        return ExitCode::UsageOrFile;
    const QStringList texts = parser.positionalArguments();
    // Both texts are checked before either source is read: a typo in B should not cost a read
    // of the drive in A.
    for (const QString& text : texts) {
        if (const SourceParse source = parseSource(text); !source.spec) {
            usageError(cx, self, source.error);
            return ExitCode::UsageOrFile;
        }
    }
    // A is loaded before B. A failed load returns that source's own exit code, for example Link
    // for a port: source.
    const SourceLoad a = loadSourceArgument(texts[0], self, cx);
    if (!a.table)
        return a.exitCode;
    const SourceLoad b = loadSourceArgument(texts[1], self, cx);
    if (!b.table)
        return b.exitCode;

    const bool all = parser.isSet(QStringLiteral("all"));
    // --all asks for every row, including equal ones. Without it, only differing and missing rows
    // come back.
    std::vector<compare::CompareRow> rows = compare::compareTables(
        a.table->model(), b.table->model(), all ? compare::CompareRows::All : compare::CompareRows::Differing);
    if (parser.isSet(QStringLiteral("writable"))) {
        // The tags a write of A sends; those A lacks get the drive's own value and cannot differ.
        const std::vector<int> sent = tagsAWriteSends(b.table->state(), a.table->tagCount());
        // Drops rows A lacks and rows for tags a write would not send, such as the drive clock 256
        // to 262. binary_search relies on sent being ascending, which tagsAWriteSends promises.
        std::erase_if(rows, [&](const compare::CompareRow& r) {
            return r.missingOnA || !std::binary_search(sent.begin(), sent.end(), r.tag);
        });
    }
    // Computed after the --writable filter, so only sent tags decide the exit code. With --all,
    // equal rows are present, so emptiness alone would not tell.
    const bool differ = compare::anyDifference(rows);
    // The sentence is only for text output; csv and json always go through formatTable, even with
    // no rows.
    if (*format == OutputFormat::Text && rows.empty())
        cx.io.out(QStringLiteral("No differences between %1 and %2.\n").arg(texts[0], texts[1]));
    else
        cx.io.out(formatTable(compareOutput(rows, a.table->model(), b.table->model(), texts[0], texts[1], all, *format), *format));
    return differ ? ExitCode::Differences : ExitCode::Success;
}

}  // namespace vantrel::cli
