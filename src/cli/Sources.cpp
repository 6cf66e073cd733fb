/*
 * Turns a command's SOURCE text into a loaded SourceTable. parseSource sorts the text into a file,
 * the shipped presets or a port. loadSource then reads a parameter file, initialises the presets
 * from the program's folder, or calls the drive reader, and loadSourceArgument chains the two,
 * treating text that names no source as a usage error. CliMessages is the table's message sink: it
 * prints each message to standard error and answers any question with the choice that does
 * nothing.
 */
#include "cli/Sources.h"

#include "cli/Arguments.h"
#include "cli/DriveSession.h"

#include "compare/ParameterCompare.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"

namespace vantrel::cli {
namespace {

const QString kPresetsWord = QStringLiteral("presets");
const QString kPortPrefix = QStringLiteral("port:");

SourceLoad loadFile(const QString& path, CliContext& cx)
{
    // The reader behind File > Open, with its checks and its message.
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        printError(cx, readFailureText(path, read.Error));
        return {nullptr, ExitCode::UsageOrFile};
    }
    auto table = std::make_unique<SourceTable>(path, cx);
    table->setRecords(read.Content->Settings);
    // Notes are optional in a file; without them the table keeps the state's default notes.
    if (read.Content->Notes)
        table->state().Notes = *read.Content->Notes;
    return {std::move(table), ExitCode::Success};
}

SourceLoad loadPresets(CliContext& cx)
{
    // As the program starts: Presets.fil from its own folder, then the table reset to it.
    auto table = std::make_unique<SourceTable>(kPresetsWord, cx);
    FilePresetSource presets(cx.programDir);
    // A failed preset load returns UsageOrFile with no message printed by this function.
    if (!table->model().InitGlobals(presets))
        return {nullptr, ExitCode::UsageOrFile};
    return {std::move(table), ExitCode::Success};
}

}  // namespace

SourceParse parseSource(const QString& text)
{
    // This is checked first and matched exactly, so the bare word never reads as a file name.
    if (text == kPresetsWord)
        return {SourceSpec{SourceSpec::Kind::Presets, {}}, {}};
    if (text.startsWith(kPortPrefix)) {
        // "port:/dev/ttyUSB0" gives "/dev/ttyUSB0", while "port:" alone gives an empty port and
        // the error below.
        const QString port = text.mid(kPortPrefix.size());
        if (port.isEmpty())
            return {std::nullopt, QStringLiteral("'%1' names no port: write port:PORT, e.g. port:/dev/ttyUSB0").arg(text)};
        return {SourceSpec{SourceSpec::Kind::Port, port}, {}};
    }
    if (text.isEmpty())
        return {std::nullopt, QStringLiteral("an empty text names no file")};
    return {SourceSpec{SourceSpec::Kind::File, text}, {}};
}

MessageResult CliMessages::message(const QString&, const QString& text, MessageIcon, MessageButtons buttons)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A command has no online state to leave: it ends, and says what it wrote.
    line.remove(QStringLiteral(" Switching OffLine."));
    // With the subject "/dev/ttyUSB0", the message "Drive not Responding!" prints as
    // "/dev/ttyUSB0: Drive not Responding!".
    printError(cx_, subject_.isEmpty() ? line : subject_ + QStringLiteral(": ") + line);
    switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: return MessageResult::Cancel;
    case MessageButtons::AbortRetryIgnore: return MessageResult::Abort;
    }
    // This is reached only for a button value outside the listed enumerators.
    return MessageResult::Cancel;
}

SourceTable::SourceTable(QString label, CliContext& cx)
    : label_(std::move(label)), messages_(cx), seam_{&messages_, &title_, nullptr, nullptr}, model_(state_, seam_)
{
}

void SourceTable::setRecords(std::vector<ParamRecord> records) { compare::setTableRecords(state_, std::move(records)); }

SourceLoad loadSource(const SourceSpec& spec, CliContext& cx)
{
    switch (spec.kind) {
    case SourceSpec::Kind::File: return loadFile(spec.path, cx);
    case SourceSpec::Kind::Presets: return loadPresets(cx);
    case SourceSpec::Kind::Port: {
        // A reader set in the context takes the place of the default driveReader.
        const DriveReader reader = cx.readDrive ? cx.readDrive : driveReader();
        return reader(spec.path, cx);
    }
    }
    // This is reached only for a kind outside the three enumerators.
    return {nullptr, ExitCode::UsageOrFile};
}

SourceLoad loadSourceArgument(const QString& text, const Command& command, CliContext& cx)
{
    const SourceParse source = parseSource(text);
    if (!source.spec) {
        usageError(cx, command, source.error);
        return {nullptr, ExitCode::UsageOrFile};
    }
    return loadSource(*source.spec, cx);
}

}  // namespace vantrel::cli
