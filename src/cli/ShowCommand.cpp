// show SOURCE: every tag of a parameter set.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Sources.h"

#include "model/ValueText.h"

namespace vantrel::cli {

// The help text of the show command. Its column list, its csv and json fields and its exit codes
// describe what showOutput and runShow produce.
const char* const kShowHelp =
    "Lists every tag of a parameter set: the tag, its name, the preset and the value as the\n"
    "program shows them (units, enumerations, parameter numbers with the target's name), the\n"
    "raw value (the integer the drive holds) and the access kind (Read/Write, ICR-Read/Write,\n"
    "ICR-Read Only, Read Only, Destination-Read Only from the link that sets it). The text\n"
    "form fits 100 columns: a long name, value or access kind continues on the lines below.\n"
    "\n"
    "SOURCE is a parameter file, the word presets (the presets the program ships) or\n"
    "port:PORT (the drive on PORT, below, read first). A drive's values are those it\n"
    "sent: where the program's link rules would change one, the drive's value is listed and a\n"
    "warning on standard error names the tag and the rule.\n"
    "\n"
    "Options:\n"
    "  --format FORMAT   text (aligned columns, the default), csv or json. Each row has the\n"
    "                    fields tag, name, preset_text, raw_preset, value_text, raw_value,\n"
    "                    unit and access; json: an array of objects with the fields in this\n"
    "                    order\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Exit codes: 0 success, 2 usage error or a file that cannot be read, 3 link error.\n";

// The widest line of the text form: a terminal's usual width and a printed page's. Most names
// fit in 24 characters, and "Destination-Read Only" is the longest access kind, wrapped only
// where the link's source follows it; the preset and the value share what is left.
constexpr int kShowTextWidth = 100;
// This is passed as the Name column's fifth field, its narrowest width. The text form narrows
// wrapping columns to fit 100 characters but stops here at 24, so a longer name continues on the
// lines below.
constexpr int kNameWidth = 24;
// "Destination-Read Only" is 21 characters long, so narrowing stops before that label would split.
// Only the link source that follows it moves to a further line.
constexpr int kAccessWidth = 21;

// Builds one row for each tag from 0 to ParamsUB. The text form drops raw_preset and unit, while
// csv and json keep them. Each row's cells are pushed in the same order as the columns, so cell i
// falls under column i.
OutputTable showOutput(const ParameterModel& model, OutputFormat format)
{
    OutputTable table;
    const bool text = format == OutputFormat::Text;
    table.textWidth = kShowTextWidth;
    table.columns = {{QStringLiteral("tag"), QStringLiteral("Tag"), true},
                     {QStringLiteral("name"), QStringLiteral("Name"), false, true, kNameWidth},
                     {QStringLiteral("preset_text"), QStringLiteral("Preset"), false, true}};
    // This column has no title because it appears only outside the text form, and csv and json
    // print keys, not titles.
    if (!text)
        table.columns.push_back({QStringLiteral("raw_preset"), {}, true});
    table.columns.push_back({QStringLiteral("value_text"), QStringLiteral("Value"), false, true});
    table.columns.push_back({QStringLiteral("raw_value"), QStringLiteral("Raw"), true});
    if (!text)
        table.columns.push_back({QStringLiteral("unit"), {}, false});
    table.columns.push_back({QStringLiteral("access"), QStringLiteral("Access"), false, true, kAccessWidth});
    const int last = model.state().ParamsUB;
    // ParamsUB is -1 for a table with no tags. The max keeps the reserve from going negative, and
    // the loop then adds no rows.
    table.rows.reserve(static_cast<std::size_t>(std::max(last + 1, 0)));
    for (int tag = 0; tag <= last; ++tag) {
        const ParamRecord& r = model.record(tag);
        std::vector<QJsonValue> cells = {tag, r.Name, compare::ShownValueText(model, tag, r.Preset)};
        if (!text)
            cells.emplace_back(r.Preset);
        cells.emplace_back(compare::ShownValueText(model, tag, r.Value));
        cells.emplace_back(r.Value);
        if (!text)
            cells.emplace_back(GetUnitText(r.Attributes));
        // GetAccessKind chooses the kind, and GetAccessText turns it into the label shown in the
        // Access column.
        cells.emplace_back(model.GetAccessText(tag, model.GetAccessKind(tag)));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

int runShow(const QStringList& args, CliContext& cx)
{
    // The command table must hold "show", because the found entry is used without a check.
    const Command& self = *findCommand(QStringLiteral("show"));
    QCommandLineParser parser;
    parser.addOption(formatOption());
    // The source argument is required as the one positional argument. The format is checked before
    // the source is read, so a bad --format never opens a file or a port.
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const auto format = formatFrom(parser, self, cx);
    if (!format)
        return ExitCode::UsageOrFile;
    const SourceLoad loaded = loadSourceArgument(parser.positionalArguments().at(0), self, cx);
    // The loader has already printed the reason. Its exit code is UsageOrFile, or Link when a
    // drive could not be read.
    if (!loaded.table)
        return loaded.exitCode;
    cx.io.out(formatTable(showOutput(loaded.table->model(), *format), *format));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
