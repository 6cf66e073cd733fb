// The parsers every command shares (tag lists, formats, sources), the command table's usage
// errors and help, and the progress bar.
#include "cli/Arguments.h"
#include "cli/Progress.h"
#include "cli/Sources.h"

#include "cli/CliFixture.h"

#include "Version.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel::test {
namespace {

using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

// One row of the parse table: the text given to parseTagList, the tags it must return, and the
// error it must give. Every error row expects an empty tag list, so a list with one bad item
// yields no tags at all rather than the good ones before it.
struct TagListCase {
    const char* text;
    std::vector<int> tags;
    const char* error;  // empty when the list is good
};

// Both fields are checked on every row. "9,3,9,2-4" gives 9,3,2,4: tags keep the order they first
// appear in, and the second 9 and the 3 inside 2-4 are dropped. Spaces around numbers and the dash
// are accepted. A leading minus, a decimal point, hex or a second dash makes the item malformed. A
// number too large for an int is still reported as an out-of-range tag.
TEST(CliTagListTest, ParsesTagsAndRangesAndNamesWhatIsWrong)
{
    const TagListCase cases[] = {
        {"101,230-233,305", {101, 230, 231, 232, 233, 305}, ""},
        {"0", {0}, ""},
        {"32767", {32767}, ""},
        {" 5 , 7 - 8 ", {5, 7, 8}, ""},
        {"9,3,9,2-4", {9, 3, 2, 4}, ""},  // order kept, each tag once
        {"7-7", {7}, ""},
        {"", {}, "the tag list is empty"},
        {"  ", {}, "the tag list is empty"},
        {"abc", {}, "'abc' is not a tag or a range of tags"},
        {"101,,305", {}, "'' is not a tag or a range of tags"},
        {"101,", {}, "'' is not a tag or a range of tags"},
        {"-5", {}, "'-5' is not a tag or a range of tags"},
        {"1.5", {}, "'1.5' is not a tag or a range of tags"},
        {"3-", {}, "'3-' is not a tag or a range of tags"},
        {"1-2-3", {}, "'1-2-3' is not a tag or a range of tags"},
        {"0x10", {}, "'0x10' is not a tag or a range of tags"},
        {"233-230", {}, "the range '233-230' runs backwards: write 230-233"},
        {"32768", {}, "tag 32768 is out of range: tags are 0 to 32767"},
        {"1-99999999999999999999", {}, "tag 99999999999999999999 is out of range: tags are 0 to 32767"},
    };
    // The case text is streamed into each check, so a failure names its row.
    for (const TagListCase& c : cases) {
        const cli::TagListParse parsed = cli::parseTagList(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.error, QString::fromUtf8(c.error)) << c.text;
        EXPECT_EQ(parsed.tags, c.tags) << c.text;
    }
}

// formatTagList sorts the tags, drops repeats and writes each run of consecutive tags as a range.
// {233,5,232,4,5,6} becomes 4-6 and 232-233, so a run of only two tags is also a range. Gaps, as
// in 0,2,4, leave single tags.
TEST(CliTagListTest, WritesTagsAsTheListReadsThem)
{
    const std::pair<std::vector<int>, const char*> cases[] = {
        {{}, ""},
        {{7}, "7"},
        {{101, 230, 231, 232, 233, 305}, "101,230-233,305"},
        {{233, 5, 232, 4, 5, 6}, "4-6,232-233"},  // sorted, each tag once
        {{0, 2, 4}, "0,2,4"},
    };
    for (const auto& [tags, text] : cases) {
        EXPECT_EQ(cli::formatTagList(tags), QString::fromUtf8(text)) << text;
        // The written text must parse back to the input sorted and without repeats. The empty case
        // is skipped because parsing "" is an error, not an empty list.
        if (!tags.empty()) {
            std::vector<int> sorted = cli::parseTagList(QString::fromUtf8(text)).tags;
            std::vector<int> expected = tags;
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            EXPECT_EQ(sorted, expected) << text;
        }
    }
}

// Only the exact lowercase names are accepted, with no trimming: "JSON" and "csv " are refused, as
// is the empty string.
TEST(CliFormatTest, KnowsTheThreeFormatsOnly)
{
    EXPECT_EQ(cli::parseFormat(QStringLiteral("text")), cli::OutputFormat::Text);
    EXPECT_EQ(cli::parseFormat(QStringLiteral("csv")), cli::OutputFormat::Csv);
    EXPECT_EQ(cli::parseFormat(QStringLiteral("json")), cli::OutputFormat::Json);
    for (const char* bad : {"", "JSON", "xml", "csv "})
        EXPECT_FALSE(cli::parseFormat(QString::fromUtf8(bad))) << bad;
}

// Only the exact lowercase word "presets" means the presets. "./presets" and "Presets" are file
// paths, as is any text without the port: prefix. "port:" with nothing after it and the empty
// string give no source.
TEST(CliSourceTest, PresetsPortOrFile)
{
    using Kind = cli::SourceSpec::Kind;
    struct Case {
        const char* text;
        std::optional<cli::SourceSpec> spec;
    };
    const Case cases[] = {
        {"presets", cli::SourceSpec{Kind::Presets, {}}},
        {"./presets", cli::SourceSpec{Kind::File, QStringLiteral("./presets")}},
        {"Presets", cli::SourceSpec{Kind::File, QStringLiteral("Presets")}},
        {"port:/dev/ttyUSB0", cli::SourceSpec{Kind::Port, QStringLiteral("/dev/ttyUSB0")}},
        {"port:", std::nullopt},
        {"line4.Qel", cli::SourceSpec{Kind::File, QStringLiteral("line4.Qel")}},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const cli::SourceParse parsed = cli::parseSource(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.spec, c.spec) << c.text;
        // The error is empty exactly when a source was parsed, so every refused text must say why.
        EXPECT_EQ(parsed.error.isEmpty(), c.spec.has_value()) << c.text;
    }
}

// A port that cannot be opened ends with the link exit code, not the usage one. The message is the
// port path followed by the system's reason, and nothing reaches standard output.
TEST(CliSourceTest, ADriveOnAPortThatDoesNotExistIsALinkError)
{
    const CliRun run = runCliInProcess({QStringLiteral("show"), QStringLiteral("port:/dev/vantrel-no-such-port")});
    EXPECT_EQ(run.exitCode, cli::ExitCode::Link);
    EXPECT_EQ(run.err, QStringLiteral("vantrel-cli: /dev/vantrel-no-such-port: No such file or directory\n"));
    EXPECT_TRUE(run.out.isEmpty());
}

// Unknown options are worded two ways. Before a command, the command table says "unknown option
// '--frobnicate'". After one, the option parser's wording "Unknown option 'colour'." comes
// through. The last row shows that both sources are parsed before either drive is opened.
TEST(CliCommandTableTest, UsageErrorsGoToStderrWithExitTwo)
{
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{}, "vantrel-cli: no command given\n"},
        {{QStringLiteral("frobnicate")}, "vantrel-cli: unknown command 'frobnicate'\n"},
        {{QStringLiteral("--frobnicate")}, "vantrel-cli: unknown option '--frobnicate'\n"},
        {{QStringLiteral("show"), QStringLiteral("presets"), QStringLiteral("--colour")},
         "vantrel-cli: Unknown option 'colour'.\n"},
        {{QStringLiteral("show")}, "vantrel-cli: show: too few arguments\n"},
        {{QStringLiteral("show"), QStringLiteral("a"), QStringLiteral("b")}, "vantrel-cli: show: unexpected argument 'b'\n"},
        {{QStringLiteral("show"), QStringLiteral("presets"), QStringLiteral("--format"), QStringLiteral("xml")},
         "vantrel-cli: unknown format 'xml': use text, csv or json\n"},
        {{QStringLiteral("compare"), QStringLiteral("presets")}, "vantrel-cli: compare: too few arguments\n"},
        // B's text is checked before A's drive is read.
        {{QStringLiteral("compare"), QStringLiteral("port:/dev/ttyUSB7"), QStringLiteral("port:")},
         "vantrel-cli: 'port:' names no port: write port:PORT, e.g. port:/dev/ttyUSB0\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCliInProcess(c.args);
        EXPECT_EQ(run.exitCode, UsageOrFile) << c.args.join(QLatin1Char(' ')).toStdString();
        // Only the start is compared, because the usage text follows the message on standard
        // error.
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: vantrel-cli "))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

// With no one to answer, each question gets the answer that takes no action: YesNo gets No, and
// YesNoCancel and RetryCancel get Cancel, while Ok stays Ok. Each text goes to standard error with
// the program prefix, and CRLF pairs become plain newlines.
TEST(CliSourceTest, TheProgramsQuestionsGetTheAnswerThatDoesNothing)
{
    CapturedIo io;
    cli::CliContext cx{io, {}, false, {}};
    cli::CliMessages messages(cx);
    EXPECT_EQ(messages.message(kAppTitle, QStringLiteral("Save?\r\n\r\nReally?"), MessageIcon::Question, MessageButtons::YesNo),
              MessageResult::No);
    EXPECT_EQ(messages.message(kAppTitle, QStringLiteral("a"), MessageIcon::Question, MessageButtons::YesNoCancel),
              MessageResult::Cancel);
    EXPECT_EQ(messages.message(kAppTitle, QStringLiteral("b"), MessageIcon::None, MessageButtons::RetryCancel),
              MessageResult::Cancel);
    EXPECT_EQ(messages.message(kAppTitle, QStringLiteral("c"), MessageIcon::None, MessageButtons::Ok), MessageResult::Ok);
    EXPECT_EQ(io.errText, QStringLiteral("vantrel-cli: Save?\n\nReally?\nvantrel-cli: a\nvantrel-cli: b\nvantrel-cli: c\n"));
    EXPECT_TRUE(io.outText.isEmpty());
}

TEST(CliCommandTableTest, HelpAndVersionGoToStdout)
{
    const CliRun help = runCliInProcess({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, Success);
    // Every command's exit cases, record's among them.
    for (const char* exitCase : {"record: also when ended by Ctrl+C", "write and record: tags the",
                                 "record: the link was lost during the recording"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(exitCase))) << exitCase;
    // Every form a port takes, in the program's help and in each command's: every command
    // reaches a drive, through PORT or a source port:PORT.
    const auto expectEveryPortForm = [](const QString& text, const char* where) {
        // The exact spacing in the bare-name line is part of the check, so reflowing the help
        // table breaks it.
        for (const char* form : {"/dev/ttyUSB0 ", "ttyUSB0               a bare name: the device of that name under /dev",
                                 "Com1 to Com16", "socket://HOST:PORT ", "rfc2217://HOST:PORT ",
                                 "IPv6 address in brackets"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(form))) << where << ": " << form;
        // Older wordings for ports must be gone from every help text, not just joined by the new
        // ones.
        EXPECT_FALSE(text.contains(QStringLiteral("serial device path or Com1"))) << where;
        EXPECT_FALSE(text.contains(QStringLiteral("port:PATH"))) << where;
    };
    expectEveryPortForm(help.out, "--help");
    // Each command's summary appears in the program's help. Its own --help exits with success,
    // starts with the usage line built from its synopsis, contains its help text and writes
    // nothing to standard error.
    for (const cli::Command& c : cli::commands()) {
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(c.summary))) << c.name;
        const CliRun own = runCliInProcess({QString::fromUtf8(c.name), QStringLiteral("--help")});
        EXPECT_EQ(own.exitCode, Success) << c.name;
        EXPECT_TRUE(own.out.startsWith(QStringLiteral("Usage: vantrel-cli ") + QString::fromUtf8(c.synopsis) + QLatin1Char('\n')))
            << own.out.toStdString();
        EXPECT_TRUE(own.out.contains(QString::fromUtf8(c.help))) << c.name;
        expectEveryPortForm(own.out, c.name);
        EXPECT_TRUE(own.err.isEmpty()) << c.name;
    }
    // The version line is the fixed number followed by the build suffix, which may be empty.
    const CliRun version = runCliInProcess({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, Success);
    // A build from a tree with local changes says so.
    EXPECT_EQ(version.out, QStringLiteral("vantrel-cli 1.0.0%1\n").arg(QLatin1String(version::kSuffix)));
}

// The bar has the given number of cells, filled in proportion to done/total: 217 of 434 over 10
// cells fills 5. The count is padded to the width of the total, so 3 is written as "  3". A count
// past the total is clamped, so 500 of 434 shows a full bar and 434/434.
TEST(CliProgressTest, BarOnATerminalOnlyAndNotWhenQuiet)
{
    EXPECT_EQ(cli::Progress::barText(QStringLiteral("Reading /dev/ttyS0"), 217, 434, 10),
              QStringLiteral("Reading /dev/ttyS0 [#####.....] 217/434"));
    EXPECT_EQ(cli::Progress::barText(QStringLiteral("R"), 3, 434, 10), QStringLiteral("R [..........]   3/434"));
    EXPECT_EQ(cli::Progress::barText(QStringLiteral("R"), 500, 434, 4), QStringLiteral("R [####] 434/434"));

    // All four combinations are run. The bar may appear only on a terminal and only when not
    // quiet, and never on standard output.
    for (const bool terminal : {false, true}) {
        for (const bool quiet : {false, true}) {
            CapturedIo io;
            io.terminal = terminal;
            cli::CliContext cx{io, {}, quiet, {}};
            {
                cli::Progress progress(cx, QStringLiteral("Reading"), 4);
                for (int done = 0; done <= 4; ++done)
                    progress.update(done);
                // Repeating the last value draws nothing, so a shown bar has exactly five redraws,
                // one each for 0 through 4.
                progress.update(4);  // unchanged: not drawn again
            }
            const bool shown = terminal && !quiet;
            // Each redraw starts with a carriage return, and a shown bar ends with a newline once
            // the progress object has gone out of scope at the closing brace.
            EXPECT_EQ(io.errText.count(QLatin1Char('\r')), shown ? 5 : 0) << terminal << quiet;
            EXPECT_EQ(io.errText.endsWith(QLatin1Char('\n')), shown);
            EXPECT_TRUE(io.outText.isEmpty());
        }
    }
}

}  // namespace
}  // namespace vantrel::test
