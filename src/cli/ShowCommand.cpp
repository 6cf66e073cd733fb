// show SOURCE: every tag of a parameter set.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Sources.h"

namespace vantrel::cli {

const char* const kShowHelp =
    "Lists every tag of a parameter set: the tag, its name, the preset and the value as the\n"
    "program shows them (units, enumerations, parameter numbers with the target's name), the\n"
    "raw value (the integer the drive holds) and the access kind (Read/Write, ICR-Read/Write,\n"
    "ICR-Read Only, Read Only, Destination-Read Only from the link that sets it).\n"
    "\n"
    "SOURCE is a parameter file, the word presets (the presets the program ships) or\n"
    "port:PATH (the drive on that serial device, read first).\n"
    "\n"
    "Options:\n"
    "  --format FORMAT   text (aligned columns, the default), csv or json; csv and json have\n"
    "                    the fields tag, name, preset_text, value_text, raw_value and access\n"
    "                    (json: an array of objects)\n"
    "  --quiet           no progress on standard error\n"
    "\n"
    "Exit codes: 0 success, 2 usage error or a file that cannot be read, 3 link error.\n";

OutputTable showOutput(const ParameterModel& model)
{
    OutputTable table;
    table.columns = {{QStringLiteral("tag"), QStringLiteral("Tag"), true},
                     {QStringLiteral("name"), QStringLiteral("Name"), false},
                     {QStringLiteral("preset_text"), QStringLiteral("Preset"), false},
                     {QStringLiteral("value_text"), QStringLiteral("Value"), false},
                     {QStringLiteral("raw_value"), QStringLiteral("Raw"), true},
                     {QStringLiteral("access"), QStringLiteral("Access"), false}};
    const int last = model.state().ParamsUB;
    table.rows.reserve(static_cast<std::size_t>(std::max(last + 1, 0)));
    for (int tag = 0; tag <= last; ++tag) {
        const ParamRecord& r = model.record(tag);
        table.rows.push_back({tag, r.Name, compare::ShownValueText(model, tag, r.Preset),
                              compare::ShownValueText(model, tag, r.Value), r.Value,
                              model.GetAccessText(tag, model.GetAccessKind(tag))});
    }
    return table;
}

int runShow(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("show"));
    QCommandLineParser parser;
    parser.addOption(formatOption());
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const auto format = formatFrom(parser, self, cx);
    if (!format)
        return ExitCode::UsageOrFile;
    const SourceLoad loaded = loadSourceArgument(parser.positionalArguments().at(0), self, cx);
    if (!loaded.table)
        return loaded.exitCode;
    cx.io.out(formatTable(showOutput(loaded.table->model()), *format));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
