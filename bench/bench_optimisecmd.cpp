// The whole "qormap-cli optimise" command as a process against one "qormap-cli route" process on
// the same generated universe (scale 1), run alternately: a start, N unchecked waypoints drawn at
// random from the systems the start reaches, and a checked destination. Wall and CPU time (user +
// system of the child) are compared as medians; the ratios carry the targets.
#include "routing/uDijkstra.h"

#include "benchprocess.h"
#include "benchuniverse.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TCase {
    int Waypoints = 0;
    double Target = 0; // the largest ratio allowed; 0: none
    std::vector<std::string> Optimise;
};

TBenchUniverse* Universe = nullptr;
std::vector<TCase>* Cases = nullptr;
std::vector<std::string> RouteCommand;

// Solves once from the start on the galaxy's graph and collects as candidates every other system
// whose path from that solve has more than one entry. It then builds each case's optimise command
// line, and the route command from the first case.
void Prepare(std::vector<TCase>& cases)
{
    TGalaxy& g = Universe->Galaxy();
    TSystem* start = g.Systems[0];
    g.Graph->Solve(start);
    std::vector<TSystem*> reached;
    for (const auto& e : g.Systems)
        if (e.Object != start && g.Graph->PathSize(e.Object->VertexIndex) > 1)
            reached.push_back(e.Object);
    const std::string cli = QORMAP_CLI;
    const std::string home = Universe->Home().toStdString();
    for (TCase& c : cases) {
        // The same draw for every size: the first N + 1 of one shuffle.
        std::vector<TSystem*> pool = reached;
        // The generator is reseeded with the same value for each case, so every case gets the same
        // shuffle. A case's waypoints are the first N entries and its destination is entry N. For
        // example, case 10 takes pool[0..9] with pool[10] as destination, while case 25 takes
        // pool[0..24], so pool[10] becomes a waypoint there.
        QRandomGenerator random(24);
        for (std::size_t i = pool.size() - 1; i > 0; --i)
            std::swap(pool[i], pool[std::size_t(random.bounded(quint32(i + 1)))]);
        // pool[N] is read as the destination, so the pool needs at least N + 1 entries.
        if (pool.size() < std::size_t(c.Waypoints) + 1)
            BenchFail("bench_optimisecmd", "too few reachable systems");
        c.Optimise = { cli, "--home", home, "optimise", start->Name.toStdString() };
        for (int i = 0; i < c.Waypoints; ++i)
            c.Optimise.push_back(pool[std::size_t(i)]->Name.toStdString());
        c.Optimise.insert(c.Optimise.end(), { "--end", pool[std::size_t(c.Waypoints)]->Name.toStdString() });
        // Only the first case sets RouteCommand, so every size is compared against the same route
        // run: from the start to that first case's destination.
        if (c.Waypoints == cases.front().Waypoints)
            RouteCommand = { cli, "--home", home, "route", start->Name.toStdString(),
                pool[std::size_t(c.Waypoints)]->Name.toStdString() };
    }
    // Runs the route command once before any timing; the result is discarded.
    RunProcess(RouteCommand);
}

void BM_OptimiseVsRoute(benchmark::State& state)
{
    // state.range(0) is the case index that main registers with Arg(i).
    const TCase& c = (*Cases)[std::size_t(state.range(0))];
    std::vector<double> optWall, optCpu, routeWall, routeCpu;
    // Each iteration runs optimise and then route, so both sides see the same stretch of machine
    // load.
    for (auto _ : state) {
        const TRun optimise = RunProcess(c.Optimise);
        const TRun route = RunProcess(RouteCommand);
        optWall.push_back(optimise.WallMs);
        optCpu.push_back(optimise.CpuMs);
        routeWall.push_back(route.WallMs);
        routeCpu.push_back(route.CpuMs);
    }
    const double ow = Median(optWall), oc = Median(optCpu), rw = Median(routeWall), rc = Median(routeCpu);
    state.counters["optimise_wall_ms"] = ow;
    state.counters["route_wall_ms"] = rw;
    // A zero route median gives a ratio of 0 instead of a division by zero.
    state.counters["wall_ratio"] = rw > 0 ? ow / rw : 0;
    state.counters["cpu_ratio"] = rc > 0 ? oc / rc : 0;
    std::printf("%d free waypoints, medians of %zu alternating runs: optimise %.1f ms wall / %.1f ms CPU, "
                "route %.1f ms wall / %.1f ms CPU; optimise / route = %.2f wall, %.2f CPU",
        c.Waypoints, optWall.size(), ow, oc, rw, rc, rw > 0 ? ow / rw : 0, rc > 0 ? oc / rc : 0);
    // The target is only printed next to the result; no run fails on it.
    if (c.Target > 0)
        std::printf(" (target <= %.0f)", c.Target);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TBenchUniverse universe(QStringLiteral(QORMAP_GENERATOR), "bench_optimisecmd");
    Universe = &universe;
    // Only the 100- and 300-waypoint cases carry a target, 3 and 10; the others have 0 and print
    // none.
    std::vector<TCase> cases { { 10, 0, {} }, { 25, 0, {} }, { 50, 0, {} }, { 100, 3, {} }, { 200, 0, {} },
        { 300, 10, {} } };
    // Prepare fills each case's command before Cases is published for BM_OptimiseVsRoute to read.
    Prepare(cases);
    Cases = &cases;
    // Benchmarks are named by waypoint count, for example "OptimiseVsRoute/100". Real time is used
    // because the work happens in child processes. The 200- and 300-waypoint cases run 5
    // iterations and the rest run 11.
    for (std::size_t i = 0; i < cases.size(); ++i)
        benchmark::RegisterBenchmark(
            ("OptimiseVsRoute/" + std::to_string(cases[i].Waypoints)).c_str(), BM_OptimiseVsRoute)
            ->Arg(int64_t(i))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(cases[i].Waypoints >= 200 ? 5 : 11);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
