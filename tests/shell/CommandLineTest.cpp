// The command-line path: blanks and the quotes a launcher or a shell leaves around it.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantrel {
namespace {

TEST(CommandLine, TrimsAndRemovesOneQuoteAtEachEnd)
{
    struct Case { QStringList arguments; std::optional<QString> path; };
    const Case cases[] = {
        {{}, std::nullopt},
        {{""}, std::nullopt},
        {{"   "}, std::nullopt},                               // blanks only count as empty
        {{"/home/u/drive.Qel"}, "/home/u/drive.Qel"},
        {{"\"/home/u/my drive.Qel\""}, "/home/u/my drive.Qel"},  // launcher: one quoted argument
        {{"  \"/a/b.Qel\"  "}, "/a/b.Qel"},                     // blanks go before the quotes
        {{"\"/a/b.Qel"}, "/a/b.Qel"},                           // leading quote only
        {{"/a/b.Qel\""}, "/a/b.Qel"},                           // trailing quote only
        {{"\"/a/\"b\".Qel\""}, "/a/\"b\".Qel"},                 // inner quotes stay
        {{"\""}, ""},                                          // quotes alone: a path, though an empty one
        {{"\"\""}, ""},
        {{"/home/u/my", "drive.Qel"}, "/home/u/my drive.Qel"},  // a path the shell split
        {{"\"/x/a", "b\""}, "/x/a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLinePath(c.arguments), c.path) << c.arguments.join('|').toStdString();
}

}  // namespace
}  // namespace vantrel
