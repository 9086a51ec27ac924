#pragma once
// Whole commands as child processes: wall and CPU time of one run, the peak memory of a command
// measured from a small process, and the median of repeated runs. Any failure aborts.
#include "benchuniverse.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace benchprocess {

[[noreturn]] inline void Fail(const std::string& message)
{
    BenchFail("bench", message);
}

// One child's cost.
struct TRun {
    double WallMs = 0;
    double CpuMs = 0;
};

// Runs argv with its output (and with quiet its messages too) sent to /dev/null; fails unless it
// exits with 0.
inline TRun RunProcess(const std::vector<std::string>& args, bool quiet = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        Fail("cannot start " + args[0]);
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(args[0] + " failed");
    TRun run;
    run.WallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    run.CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return run;
}

// The command's own peak memory, measured from a small process (peak_of).
// peakOf: the peak_of program.
inline double PeakMiB(const char* peakOf, const std::vector<std::string>& args)
{
    std::string command = peakOf;
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        Fail("cannot start peak_of");
    long kib = 0;
    char line[256] = {};
    while (fgets(line, sizeof line, pipe))
        kib = std::atol(line); // the last line: the command's output goes first
    if (pclose(pipe) != 0)
        Fail("peak_of failed on " + args[0]);
    return kib / 1024.0;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace benchprocess
