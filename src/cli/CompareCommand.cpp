// compare A B: the tags whose values differ between two parameter sets.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Sources.h"

namespace vantrel::cli {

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
    "port:PATH (the drive on that serial device, read first).\n"
    "\n"
    "Options:\n"
    "  --all             list every tag; those that differ are marked with *\n"
    "  --format FORMAT   text (aligned columns, the default), csv or json; csv and json have\n"
    "                    the fields tag, name, value_a, value_b, differs, missing_on_a and\n"
    "                    missing_on_b (json: an array of objects)\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Exit codes: 0 no differences, 1 differences found, 2 usage error or a file that cannot\n"
    "be read, 3 link error.\n";

OutputTable compareOutput(const std::vector<compare::CompareRow>& rows, const QString& labelA, const QString& labelB,
                          bool all, OutputFormat format)
{
    OutputTable table;
    if (format == OutputFormat::Text) {
        const QString missing = QStringLiteral("(missing)");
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
    table.columns = {{QStringLiteral("tag"), {}, true},          {QStringLiteral("name"), {}, false},
                     {QStringLiteral("value_a"), {}, false},     {QStringLiteral("value_b"), {}, false},
                     {QStringLiteral("differs"), {}, false},     {QStringLiteral("missing_on_a"), {}, false},
                     {QStringLiteral("missing_on_b"), {}, false}};
    for (const compare::CompareRow& r : rows)
        table.rows.push_back({r.tag, r.name, r.textA, r.textB, r.differs, r.missingOnA, r.missingOnB});
    return table;
}

int runCompare(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("compare"));
    QCommandLineParser parser;
    parser.addOption(formatOption());
    parser.addOption(QCommandLineOption(QStringLiteral("all")));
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
    const SourceLoad a = loadSourceArgument(texts[0], self, cx);
    if (!a.table)
        return a.exitCode;
    const SourceLoad b = loadSourceArgument(texts[1], self, cx);
    if (!b.table)
        return b.exitCode;

    const bool all = parser.isSet(QStringLiteral("all"));
    const std::vector<compare::CompareRow> rows =
        compare::compareTables(a.table->model(), b.table->model(), all ? compare::CompareRows::All : compare::CompareRows::Differing);
    const bool differ = compare::anyDifference(rows);
    if (*format == OutputFormat::Text && rows.empty())
        cx.io.out(QStringLiteral("No differences between %1 and %2.\n").arg(texts[0], texts[1]));
    else
        cx.io.out(formatTable(compareOutput(rows, texts[0], texts[1], all, *format), *format));
    return differ ? ExitCode::Differences : ExitCode::Success;
}

}  // namespace vantrel::cli
