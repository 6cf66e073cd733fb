// The SOURCE of a command: a parameter file, the presets the program ships, or the drive on a
// port, each turned into a parameter table with the model routines over it (value texts,
// access kinds, link sources).
#pragma once

#include "cli/CliContext.h"
#include "model/ModelState.h"
#include "model/ParameterModel.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vantrel {
class ParameterFiles;
}

namespace vantrel::cli {

struct Command;

struct SourceSpec {
    enum class Kind { File, Presets, Port };
    Kind kind = Kind::File;
    QString path;  // the file, or the port's device; empty for the presets

    friend bool operator==(const SourceSpec&, const SourceSpec&) = default;
};

struct SourceParse {
    std::optional<SourceSpec> spec;
    QString error;  // why the text names no source
};

// "presets", "port:PATH" or the path of a parameter file. A file named "presets" is given as
// "./presets".
SourceParse parseSource(const QString& text);

// Writes the program's messages to standard error. Nobody is there to answer a question, so a
// question gets the answer that does nothing: No, Cancel or Abort.
class CliMessages : public MessagePrompt {
public:
    explicit CliMessages(CliContext& cx) : cx_(cx) {}
    MessageResult message(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons) override;

    // What the messages are about when their text does not say (the port of a drive); it then
    // leads each message: "vantrel-cli: /dev/ttyUSB0: Drive not Responding! ...".
    void setSubject(const QString& subject) { subject_ = subject; }

private:
    CliContext& cx_;
    QString subject_;
};

// One source's table: tags 0 to ParamsUB are the tags it has. Fixed in memory (the model holds
// references to its state), so it is handed around by pointer.
class SourceTable {
public:
    SourceTable(QString label, CliContext& cx);
    SourceTable(const SourceTable&) = delete;
    SourceTable& operator=(const SourceTable&) = delete;

    const QString& label() const { return label_; }  // the file's path, "presets" or "port:PATH"
    ModelState& state() { return state_; }
    const ModelState& state() const { return state_; }
    ParameterModel& model() { return model_; }
    const ParameterModel& model() const { return model_; }
    CliMessages& messages() { return messages_; }
    // The answer to the model's "are we online?": the drive link while a command talks to a drive.
    void setOnline(OnlineState* online) { seam_.online = online; }
    int tagCount() const { return state_.ParamsUB + 1; }

    // The table holds exactly these records, as the program's table holds a file's rows once
    // the file is open: its own limits, attributes, names and values.
    void setRecords(std::vector<ParamRecord> records);

private:
    // A command has no window whose title the table could name.
    class NoTitle : public TitleSink {
    public:
        void setTitle(const QString&) override {}
    };

    QString label_;
    ModelState state_;
    CliMessages messages_;
    NoTitle title_;
    UiSeam seam_;
    ParameterModel model_;
};

struct SourceLoad {
    std::unique_ptr<SourceTable> table;  // null when the source could not be read
    int exitCode = ExitCode::Success;    // UsageOrFile or Link when there is no table
};


// Reads the source; on failure the reason is already on standard error, naming the file or port.
SourceLoad loadSource(const SourceSpec& spec, CliContext& cx);

// The SOURCE argument of a command parsed and read: a text that names no source is a usage
// error of the command; a source that cannot be read has told why.
SourceLoad loadSourceArgument(const QString& text, const Command& command, CliContext& cx);

}  // namespace vantrel::cli
