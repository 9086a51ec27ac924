// The whole "qormap-cli route" command as a process against the floor: a minimal C program
// (anchor_route) that reads the same systems and jumps with the SQLite C API into flat arrays,
// builds the graph and searches. Both run alternately on the generated universe at scale 1 and
// scale 10; wall time, CPU time (user + system of the child) and peak memory are compared.
#include "routing/uDijkstra.h"

#include "benchprocess.h"
#include "benchuniverse.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    BenchFail("bench_routecmd", message);
}

// The command's own peak memory, measured from a small process (peak_of).
double PeakMiB(const std::vector<std::string>& args)
{
    std::string command = QORMAP_PEAK_OF;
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

struct TCase {
    double Scale = 1;
    std::unique_ptr<TBenchUniverse> Universe;
    std::vector<std::string> RouteCommand;
    std::vector<std::string> AnchorCommand;
};

std::vector<TCase>* Cases = nullptr;

// A long route: from the first system to the farthest one it reaches.
void Prepare(TCase& c)
{
    c.Universe
        = std::make_unique<TBenchUniverse>(QStringLiteral(QORMAP_GENERATOR), "bench_routecmd", c.Scale);
    TGalaxy& galaxy = c.Universe->Galaxy();
    TSystem* first = galaxy.Systems[0];
    galaxy.Graph->Solve(first);
    QString to;
    int longest = 0;
    for (const auto& e : galaxy.Systems) {
        const int size = galaxy.Graph->PathSize(e.Object->VertexIndex);
        if (size > longest) {
            longest = size;
            to = e.Object->Name;
        }
    }
    std::printf("scale %g: %d systems, %d jumps; route from %s to %s, %d jumps by the shortest way\n",
        c.Scale, galaxy.Systems.Count(), galaxy.JumpCount.load(), qPrintable(first->Name), qPrintable(to),
        longest - 1);
    c.RouteCommand = { QORMAP_CLI, "--home", c.Universe->Home().toStdString(), "route",
        first->Name.toStdString(), to.toStdString(), "--prefer", "high" };
    c.AnchorCommand = { QORMAP_ANCHOR, c.Universe->File("map.db").toStdString(), first->Name.toStdString(),
        to.toStdString(), "high" };
    RunProcess(c.RouteCommand);
    RunProcess(c.AnchorCommand);
}


// The two processes alternately, so that drift in the machine's state (page cache, other load)
// falls on both alike; the counters give the medians and their ratios.
void BM_RouteVsAnchor(benchmark::State& state)
{
    const TCase& c = (*Cases)[std::size_t(state.range(0))];
    std::vector<double> routeWall, routeCpu, anchorWall, anchorCpu;
    double routePeak = 0, anchorPeak = 0;
    for (auto _ : state) {
        const TRun route = RunProcess(c.RouteCommand);
        const TRun anchor = RunProcess(c.AnchorCommand);
        routeWall.push_back(route.WallMs);
        routeCpu.push_back(route.CpuMs);
        anchorWall.push_back(anchor.WallMs);
        anchorCpu.push_back(anchor.CpuMs);
    }
    for (int i = 0; i < 3; ++i) {
        routePeak = std::max(routePeak, PeakMiB(c.RouteCommand));
        anchorPeak = std::max(anchorPeak, PeakMiB(c.AnchorCommand));
    }
    const double rw = Median(routeWall), rc = Median(routeCpu), aw = Median(anchorWall),
                 ac = Median(anchorCpu);
    state.counters["route_wall_ms"] = rw;
    state.counters["anchor_wall_ms"] = aw;
    state.counters["wall_ratio"] = aw > 0 ? rw / aw : 0;
    state.counters["cpu_ratio"] = ac > 0 ? rc / ac : 0;
    state.counters["route_peak_MiB"] = routePeak;
    std::printf(
        "scale %g, medians of %zu alternating runs: route %.1f ms wall / %.1f ms CPU, anchor %.1f ms wall "
        "/ %.1f ms CPU; route / anchor = %.2f wall, %.2f CPU (target <= 2.00); peak memory route %.1f MiB, "
        "anchor %.1f MiB%s\n",
        c.Scale, routeWall.size(), rw, rc, aw, ac, aw > 0 ? rw / aw : 0, ac > 0 ? rc / ac : 0, routePeak,
        anchorPeak, c.Scale >= 10 ? " (target <= 40 MiB)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<TCase> cases(2);
    cases[0].Scale = 1;
    cases[1].Scale = 10;
    for (TCase& c : cases)
        Prepare(c);
    Cases = &cases;
    // Whole processes are noisy: the ratios are taken between medians of alternating runs.
    benchmark::RegisterBenchmark("RouteCommandVsAnchor/scale1", BM_RouteVsAnchor)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(31);
    benchmark::RegisterBenchmark("RouteCommandVsAnchor/scale10", BM_RouteVsAnchor)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(11);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
