// Cold start to an idle main window: the program against a minimal Qt Widgets program and against
// the same showing a line of text (which loads the fonts, as the program does), run in turns, each run in fresh XDG folders on the offscreen platform. The program finds a stored
// port (so no dialog waits), reads Presets.fil and opens a parameter file from its command line.
// Time runs from the spawn to the child's ready line; peak memory is the child's ru_maxrss.
//
// Usage: startup_bench [runs] [--also PATH]...   (default 15 runs, after one warm-up run of each)
// --also times another build's startup_ready_vantrel (an earlier version, say) in the same turns,
// with the same file, against the same yardsticks; its Presets.fil and help file are the ones
// beside it.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The parent's environment, which environmentFor copies into each child minus the entries it
// replaces.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// One child's result: milliseconds from spawn to its ready line, and its peak resident set as
// wait4 reports it in ru_maxrss, which on Linux is in kilobytes.
struct Run {
    double ms = 0;
    long maxRssKb = 0;
};

fs::path executableDir()
{
    // Resolving /proc/self/exe gives this benchmark's own binary, so the yardstick programs and
    // Presets.fil are found beside it whatever the working directory.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Fresh home and XDG folders for one run; the program's store already names a port.
fs::path freshHome(const fs::path& root, int number)
{
    const fs::path base = root / ("run-" + std::to_string(number));
    // Clearing first means a folder left over with the same number starts empty.
    fs::remove_all(base);
    for (const char* sub : {"home", "config/Vantrel", "data", "runtime"})
        fs::create_directories(base / sub);
    // Owner-only access (0700) is the mode the XDG base directory specification requires of a
    // runtime directory.
    fs::permissions(base / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The temporary stream is destroyed at the end of this statement, so the INI file is flushed
    // and closed before the child is spawned.
    std::ofstream(base / "config/Vantrel/Vantrel.ini") << "[Options]\nCommPort=1\n";
    return base;
}

std::vector<std::string> environmentFor(const fs::path& home)
{
    std::vector<std::string> env;
    // Inherited entries with these prefixes are dropped, so each variable appears once and points
    // into this run's folders; everything else, such as PATH or DISPLAY, passes through unchanged.
    const std::string_view replaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=",
                                         "QT_QPA_PLATFORM="};
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (std::none_of(std::begin(replaced), std::end(replaced), [&](std::string_view p) { return entry.starts_with(p); }))
            env.emplace_back(entry);
    }
    env.push_back("HOME=" + (home / "home").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// Spawns the child, reads its stdout to EOF, notes the time of the first ready line and then reaps
// it; any failure ends the whole benchmark with exit code 2 instead of returning a figure.
Run runOnce(const std::vector<std::string>& args, const fs::path& home)
{
    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and it closes its copy of the read end, so
    // EOF comes only once the child exits.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The child's stderr goes to /dev/null, keeping its warnings out of this program's output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = environmentFor(home);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The clock starts before the spawn, so the time includes the cost of creating the process.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::perror("posix_spawn");
        std::exit(2);
    }
    ::close(out[1]);
    // The parent closed its write end just above; without that, the read loop would never see EOF.
    posix_spawn_file_actions_destroy(&actions);

    std::string seen;
    char buffer[256];
    Run run;
    bool ready = false;
    // Reading continues after the ready line until EOF or an error, so the child can finish and
    // wait4 can collect its resource usage.
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
        // The search runs over all output gathered so far, because "ready\n" can be split across
        // two reads; only the first match sets the time.
        if (!ready && seen.find("ready\n") != std::string::npos) {
            run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ready = true;
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A run counts only if the ready line arrived and the child exited normally with status 0.
    if (!ready || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not reach its ready line (status %d)\n", args[0].c_str(), status);
        std::exit(2);
    }
    // ru_maxrss is the child's peak, so the figure holds memory that was freed before exit.
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

// Sorts a copy and takes the middle value, or the mean of the two middle values for an even count:
// {4,1,3,2} gives (2+3)/2 = 2.5 as double but 2 as long. The vector must not be empty; runs >= 1
// ensures that.
template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds with one decimal, without the C library's locale.
std::string fixed1(double value)
{
    char text[32];
    // to_chars ignores the locale; 12.345 becomes "12.3".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, result.ptr);
}

// As fixed1 with two decimals, used for ratios: 1.5 becomes "1.50".
std::string fixed2(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

}  // namespace

int main(int argc, char* argv[])
{
    // The first argument that is not --also sets the run count; a second such argument, a trailing
    // --also with no path, or a count below 1 leads to the usage line and exit code 2.
    int runs = 15;
    std::vector<fs::path> also;
    bool runsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        bool usable = false;
        if (arg == "--also" && i + 1 < argc) {
            also.push_back(fs::absolute(argv[++i]));
            // A path that is not executable is rejected now rather than failing later inside
            // posix_spawn.
            usable = ::access(also.back().c_str(), X_OK) == 0;
            if (!usable)
                std::fprintf(stderr, "%s: %s is not an executable file\n", argv[0], also.back().c_str());
        } else if (!runsGiven) {
            runsGiven = true;
            usable = std::from_chars(arg.data(), arg.data() + arg.size(), runs).ec == std::errc() && runs >= 1;
        }
        if (!usable) {
            std::fprintf(stderr, "usage: %s [runs] [--also PATH]...\n", argv[0]);
            return 2;
        }
    }

    const fs::path dir = executableDir();
    // The process id in the name keeps two benchmarks running at once from sharing a folder.
    const fs::path root = fs::temp_directory_path() / ("vantrel-startup-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // A parameter file with a blank in its name, as a launcher hands it over.
    const fs::path file = root / "bench drive.Qel";
    // root was just cleared, so copy_file, which throws if the target exists, finds no earlier
    // copy.
    fs::copy_file(dir / "Presets.fil", file);

    // Only the program, and any --also builds, get the parameter file; the yardsticks take no
    // arguments.
    const std::vector<std::string> program{(dir / "startup_ready_vantrel").string(), file.string()};
    const std::vector<std::string> minimal{(dir / "startup_ready_minimal").string()};
    const std::vector<std::string> text{(dir / "startup_ready_text").string()};

    std::vector<std::vector<std::string>> others;
    for (const fs::path& path : also)
        others.push_back({path.string(), file.string()});

    int number = 0;
    // Each run gets a fresh folder numbered by a counter that keeps rising across warm-ups and
    // measured runs, and the folder is removed after the run.
    auto once = [&](const std::vector<std::string>& args) {
        const fs::path home = freshHome(root, number++);
        const Run run = runOnce(args, home);
        fs::remove_all(home);
        return run;
    };
    // Warm-up results are thrown away.
    once(program);  // warm-up: the file cache, the dynamic loader
    once(minimal);
    once(text);
    for (const auto& other : others)
        once(other);

    std::vector<double> programMs, minimalMs, textMs;
    std::vector<long> programKb, minimalKb, textKb;
    std::vector<std::vector<double>> otherMs(others.size());
    std::vector<std::vector<long>> otherKb(others.size());
    // Each round runs program, minimal, text and then the others in turn, so a drift in the
    // machine's load falls on all of them alike.
    for (int i = 0; i < runs; ++i) {
        const Run p = once(program);
        const Run m = once(minimal);
        const Run t = once(text);
        for (std::size_t k = 0; k < others.size(); ++k) {
            const Run o = once(others[k]);
            otherMs[k].push_back(o.ms);
            otherKb[k].push_back(o.maxRssKb);
        }
        programMs.push_back(p.ms);
        programKb.push_back(p.maxRssKb);
        minimalMs.push_back(m.ms);
        minimalKb.push_back(m.maxRssKb);
        textMs.push_back(t.ms);
        textKb.push_back(t.maxRssKb);
    }
    fs::remove_all(root);

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The core count is the size of this process's CPU affinity mask, or 0 if the call fails.
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;

    const double pm = median(programMs);
    const double mm = median(minimalMs);
    const double tm = median(textMs);
    std::printf("runs each: %d (after one warm-up), cores: %d, platform: offscreen\n", runs, cores);
    std::printf("vantrel  median %s ms  (min %s, max %s)  peak memory median %ld KiB\n", fixed1(pm).c_str(),
                fixed1(*std::min_element(programMs.begin(), programMs.end())).c_str(),
                fixed1(*std::max_element(programMs.begin(), programMs.end())).c_str(), median(programKb));
    std::printf("minimal  median %s ms  (min %s, max %s)  peak memory median %ld KiB\n", fixed1(mm).c_str(),
                fixed1(*std::min_element(minimalMs.begin(), minimalMs.end())).c_str(),
                fixed1(*std::max_element(minimalMs.begin(), minimalMs.end())).c_str(), median(minimalKb));
    std::printf("text     median %s ms  (min %s, max %s)  peak memory median %ld KiB\n", fixed1(tm).c_str(),
                fixed1(*std::min_element(textMs.begin(), textMs.end())).c_str(),
                fixed1(*std::max_element(textMs.begin(), textMs.end())).c_str(), median(textKb));
    // The targets are only printed; main returns 0 whatever the ratios are.
    std::printf("ratio    %s against minimal (target at most 1.50), %s against text (target at most 0.80)\n",
                fixed2(pm / mm).c_str(), fixed2(pm / tm).c_str());
    for (std::size_t k = 0; k < others.size(); ++k) {
        const double om = median(otherMs[k]);
        std::printf("also %zu   median %s ms  (min %s, max %s)  peak memory median %ld KiB  %s\n", k + 1,
                    fixed1(om).c_str(), fixed1(*std::min_element(otherMs[k].begin(), otherMs[k].end())).c_str(),
                    fixed1(*std::max_element(otherMs[k].begin(), otherMs[k].end())).c_str(), median(otherKb[k]),
                    also[k].c_str());
        // Each other build is divided by the same yardstick medians as the program, so its ratios
        // can be compared directly with the program's.
        std::printf("ratio    %s against minimal, %s against text\n", fixed2(om / mm).c_str(), fixed2(om / tm).c_str());
    }
    return 0;
}
