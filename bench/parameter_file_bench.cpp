// Time and peak memory of reading the worst parameter files that can be made, each as large as
// the reader takes: every one must be read or refused within 0.5 s and 64 MiB. Each file is read
// by a fresh process of this program (the peak memory is that process's), through the program's
// own readParameterFile. Prints a table and exits with 1 when a file misses either figure.
//
//   parameter_file_bench            build the files in a temporary folder, read each, report
//   parameter_file_bench --read F   (the child) read F and print the outcome and the time

#include "CraftedFiles.h"
#include "JetFixtures.h"

#include "jet/Format.h"
#include "model/ParameterFileFormat.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace vantrel;
namespace fixtures = jet::fixtures;
using jet::format::MaxFileSize;
using jet::format::PageSize;

// This bounds the child's own timing of readParameterFile.
constexpr double kMaxSeconds = 0.5;
// This bounds ru_maxrss, in KiB, of the child process.
constexpr long kMaxKiB = 64 * 1024;
// kLimitPages is the number of pages in a file of the largest size.
constexpr std::size_t kLimitPages = MaxFileSize / PageSize;

// The child prints "read" or "refused", a tab, the seconds, a tab and the error. It exits with 0
// either way, so any other status means the reading process itself failed.
int readOne(const char* path)
{
    const auto start = std::chrono::steady_clock::now();
    const ParameterFileRead read = readParameterFile(QString::fromLocal8Bit(path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\t%.6f\t%s\n", read.ok() ? "read" : "refused", seconds,
                read.ok() ? "" : read.Error.toStdString().c_str());
    return 0;
}

struct Outcome {
    std::string result;
    double seconds = 0;
    long peakKiB = 0;
};

// Runs this program on the file and collects what it printed and its peak memory.
Outcome readInChild(const std::string& self, const std::filesystem::path& file)
{
    int out[2];
    if (::pipe(out) != 0)
        return {"pipe failed", 0, 0};
    const pid_t pid = ::fork();
    // The child's stdout goes into the pipe, and it runs this same program with --read. If exec
    // fails it exits with 127.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(self.c_str(), self.c_str(), "--read", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    // Reading continues until the child closes its stdout.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Outcome outcome;
    outcome.peakKiB = usage.ru_maxrss;
    const auto tab1 = text.find('\t');
    const auto tab2 = text.find('\t', tab1 + 1);
    // A failed child gets 1e9 seconds, so report always marks it missed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || tab2 == std::string::npos) {
        outcome.result = "the reading process failed (status " + std::to_string(status) + ")";
        outcome.seconds = 1e9;
        return outcome;
    }
    outcome.seconds = std::stod(text.substr(tab1 + 1, tab2 - tab1 - 1));
    std::string message = text.substr(tab2 + 1);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    // A refusal reads, for example, "refused: " followed by the error, while a successful read
    // stays "read".
    outcome.result = text.substr(0, tab1) + (message.empty() ? "" : ": " + message);
    return outcome;
}

// The largest n for which make(n) fits the size limit, found from how the size grows with n.
std::vector<std::uint8_t> largestFitting(const std::function<std::vector<std::uint8_t>(std::size_t)>& make)
{
    // The size is measured in pages for n = 1 and n = 2, and the growth per step is taken as
    // constant.
    const std::size_t one = make(1).size() / PageSize;
    const std::size_t perStep = make(2).size() / PageSize - one;
    // If one were 3 pages, perStep 2 and kLimitPages 1000, the search would start at n = 499 and
    // step down until the file fits. n = 1 is returned even when it does not fit.
    for (std::size_t n = 1 + (kLimitPages - one) / perStep;; --n) {
        auto bytes = make(n);
        if (bytes.size() <= MaxFileSize || n == 1)
            return bytes;
    }
}

struct Kind {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
};

}  // namespace

int main(int argc, char** argv)
{
    // This is the child mode started by readInChild.
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return readOne(argv[2]);

    // /proc/self/exe lets the child run this same binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::vector<Kind> kinds{
        {"434-row parameter file, as the program writes it", [] { return fixtures::parameterFileBytes(); }},
        {"32,768-row parameter file, the largest the program writes",
         [] { return fixtures::parameterFileBytes(32768); }},
        {"parameter file padded to the limit", [] { return fixtures::paddedParameterFile(kLimitPages); }},
        {"encrypted parameter file padded to the limit",
         [] { return fixtures::paddedParameterFile(kLimitPages, 0x5EED1234); }},
        {"65,535 zero-length columns, rows on every other page",
         [] { return largestFitting([](std::size_t n) { return fixtures::wideTable(65535, n); }); }},
        {"255 columns, rows on every other page, all counted (too many)",
         [] { return largestFitting([](std::size_t n) { return fixtures::wideTable(255, n); }); }},
        {"rows on every page, 32,768 counted",
         [] { return largestFitting([](std::size_t n) { return fixtures::rowsPastTheCount(32768, n); }); }},
        {"rows on every page, all counted",
         [] {
             return largestFitting([](std::size_t n) {
                 return fixtures::rowsPastTheCount(static_cast<std::uint32_t>(n * 255), n);
             });
         }},
        {"8-hop row chains on every page, 32,768 counted",
         [] { return largestFitting([](std::size_t n) { return fixtures::chainedRows(n, 8, 32768); }); }},
        {"32,768 pointers to one row of 255 characters, counted", [] {
             auto bytes = fixtures::sharedLongText(32768);
             // The file is padded with zeros to exactly MaxFileSize.
             bytes.resize(MaxFileSize, 0);
             return bytes;
         }},
        {"a definition running over every other page",
         [] { return largestFitting([](std::size_t n) { return fixtures::longDefinition(n); }); }},
        {"a catalog of 61,673 tables (the most it may read)", [] {
             auto bytes = fixtures::largeCatalog(61673);
             bytes.resize(MaxFileSize, 0);
             return bytes;
         }},
        {"a catalog on every page", [] { return largestFitting([](std::size_t n) { return fixtures::largeCatalog(n * 39); }); }},
    };

    fixtures::TempFolder folder;
    bool allMet = true;
    std::printf("Each file read by a fresh process; limits %.1f s and %ld MiB (peak resident memory of the "
                "whole process).\n\n",
                kMaxSeconds, kMaxKiB / 1024);
    std::printf("%-62s %9s %9s %9s  %s\n", "file", "MiB", "read ms", "peak MiB", "outcome");
    auto report = [&](const std::string& name, std::uintmax_t size, const Outcome& o) {
        const bool met = o.seconds <= kMaxSeconds && o.peakKiB <= kMaxKiB;
        allMet = allMet && met;
        std::printf("%-62s %9.2f %9.1f %9.1f  %s%s\n", name.c_str(), static_cast<double>(size) / (1 << 20),
                    o.seconds * 1000, static_cast<double>(o.peakKiB) / 1024, met ? "" : "MISSED: ",
                    o.result.c_str());
    };

    for (const Kind& kind : kinds) {
        // Every kind reuses one path. The block frees the bytes before the child reads the file.
        const auto path = folder / "crafted.Qel";
        std::uintmax_t size = 0;
        {
            const auto bytes = kind.make();
            size = bytes.size();
            fixtures::writeFile(path, bytes);
        }
        report(kind.name, size, readInChild(self, path));
    }
    const auto sparse = folder / "sparse.Qel";
    fixtures::writeFile(sparse, fixtures::parameterFileBytes());
    // Resizing leaves the 434-row file followed by zeros up to 1 GiB, which is sparse on disk.
    std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
    report("a parameter file at the start of a sparse 1 GiB file", std::uintmax_t{1} << 30, readInChild(self, sparse));

    const auto idle = folder / "empty.Qel";
    fixtures::writeFile(idle, {});
    // Reading an empty file gives the time and memory of the reading process alone, as a baseline
    // for the rows above.
    report("(an empty file: the reading process itself)", 0, readInChild(self, idle));
    return allMet ? 0 : 1;
}
