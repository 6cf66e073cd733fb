// The command-line path: blanks and the quotes a launcher or a shell leaves around it.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(CommandLine, TrimsAndRemovesOneQuoteAtEachEnd)
{
    struct Case { QStringList arguments; QString path; };
    const Case cases[] = {
        {{}, ""},
        {{""}, ""},
        {{"   "}, ""},                                         // blanks only count as empty
        {{"/home/u/drive.Qel"}, "/home/u/drive.Qel"},
        {{"\"/home/u/my drive.Qel\""}, "/home/u/my drive.Qel"},  // launcher: one quoted argument
        {{"  \"/a/b.Qel\"  "}, "/a/b.Qel"},                     // blanks go before the quotes
        {{"\"/a/b.Qel"}, "/a/b.Qel"},                           // leading quote only
        {{"/a/b.Qel\""}, "/a/b.Qel"},                           // trailing quote only
        {{"\"/a/\"b\".Qel\""}, "/a/\"b\".Qel"},                 // inner quotes stay
        {{"\""}, ""},
        {{"/home/u/my", "drive.Qel"}, "/home/u/my drive.Qel"},  // a path the shell split
        {{"\"/x/a", "b\""}, "/x/a b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLinePath(c.arguments), c.path) << c.arguments.join('|').toStdString();
}

}  // namespace
}  // namespace vantrel
