// The waypoint optimiser on the default generated universe: a plan of a start, ten unchecked
// waypoints in different regions and a destination, optimised with the leg table and with one
// full route per candidate (every leg solved again), in the same run. The results must agree.
// Then the exact search: plans of 16 and 18 waypoints drawn at random, exact against the single
// moves on the same plan, and against one full solve of the graph, alternated in one run.
#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include "benchuniverse.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// The fixed plan holds WaypointCount + 2 lines: the start, the waypoints and the destination.
constexpr int WaypointCount = 10;

[[noreturn]] void Fail(const std::string& message)
{
    BenchFail("bench_permute", message);
}

// Owns the generated universe and one fixed plan built in the constructor. Optimise always starts
// from that unchanged plan and returns a new route.
class TPlanUniverse {
public:
    TPlanUniverse()
    {
        TGalaxy& g = m_universe.Galaxy();
        // Set before any PathLength call, so the reachability checks and both optimisations use
        // the same preference.
        g.SecurityPreference = PreferHigh;

        // The start, then the first reachable system of every few regions, the last as destination.
        TSystem* start = g.Systems[0];
        m_plan.Add(start, 0, true);
        const int regions = g.Regions.Count();
        // Spreads the picks over the regions. With 50 regions, 50 / 12 = 4, so regions 1, 5, 9 and
        // so on are tried. With fewer than 12 regions the step is 1.
        const int step = std::max(1, regions / (WaypointCount + 2));
        // Region 0 is never tried. The loop stops once the start plus 11 other systems are in the
        // plan, so the last one added becomes the destination.
        for (int r = 1; r < regions && m_plan.Count() < WaypointCount + 2; r += step)
            for (TSystem* system : g.Regions[r]->Systems)
                if (system != start && PathLength(g, start, system) > 0) {
                    m_plan.Add(system, 2, false);
                    break;
                }
        if (m_plan.Count() < WaypointCount + 2)
            Fail("not enough reachable regions");
        // Turns the last added system into the destination by giving it route type 1 and the fixed
        // flag, the values RandomPlan passes to Add for its destination.
        m_plan.Systems.back().Entry->RouteType = 1;
        m_plan.Systems.back().Entry->Fixed = true;
    }

    TGalaxy& Galaxy() { return m_universe.Galaxy(); }
    const TRoute& Plan() const { return m_plan; }

    TRoute Optimise(TOptimiseMethod method, TOptimiseStats* stats = nullptr)
    {
        TOptimiseOptions options;
        options.Method = method;
        options.Stats = stats;
        return OptimisePlan(Galaxy(), m_plan, options);
    }

private:
    // Declared before m_plan, so the universe exists when the constructor body builds the plan
    // from it.
    TBenchUniverse m_universe { QStringLiteral(QORMAP_GENERATOR), "bench_permute" };
    TRoute m_plan;
};

TPlanUniverse* Universe = nullptr;

// A start, count waypoints drawn at random from what the start reaches, and a checked destination.
TRoute RandomPlan(TGalaxy& g, int count)
{
    TSystem* start = g.Systems[0];
    std::vector<TSystem*> reached;
    for (const auto& e : g.Systems)
        if (e.Object != start && PathLength(g, start, e.Object) > 0)
            reached.push_back(e.Object);
    // Seeding with the count means RandomPlan(g, 16) yields the same plan in the benchmark and in
    // main's exactness check. There must be more than count reached systems, because entry count
    // becomes the destination.
    QRandomGenerator random(static_cast<quint32>(count));
    std::shuffle(reached.begin(), reached.end(), random);
    TRoute plan;
    plan.Add(start, 0, true);
    for (int i = 0; i < count; ++i)
        plan.Add(reached[std::size_t(i)], 2, false);
    plan.Add(reached[std::size_t(count)], 1, true);
    return plan;
}

// Wall and CPU milliseconds of one call.
struct TTimes {
    double Wall = 0, Cpu = 0;
};
// CLOCK_PROCESS_CPUTIME_ID counts CPU time of every thread in this process, so CPU time can exceed
// wall time when work runs in parallel.
template <typename F> TTimes Timed(F&& f)
{
    timespec c0 {}, c1 {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    const auto w0 = std::chrono::steady_clock::now();
    f();
    const auto w1 = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    // Borrowing across seconds works because the nanosecond difference may go negative. For
    // example, 1 s 900,000,000 ns to 2 s 100,000,000 ns gives 1000 − 800 = 200 ms.
    return { std::chrono::duration<double, std::milli>(w1 - w0).count(),
        (c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6 };
}

// Takes the vector by value so the caller's order is kept. With an even count it picks the upper
// middle value, for example index 2 of 4 values. An empty vector gives 0.
double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Exact false is the single-moves search, as the benchmark labels show.
TRoute OptimiseExact(TGalaxy& g, const TRoute& plan, bool exact, TOptimiseStats* stats = nullptr)
{
    TOptimiseOptions options;
    options.Exact = exact;
    options.Stats = stats;
    return OptimisePlan(g, plan, options);
}

// Two sides alternately, medians of wall and CPU time, and their ratio.
void Compare(benchmark::State& state, const char* what, const std::function<void()>& side,
    const char* against, const std::function<void()>& other, const char* target)
{
    std::vector<double> sw, sc, ow, oc;
    for (auto _ : state) {
        const TTimes a = Timed(side);
        const TTimes b = Timed(other);
        sw.push_back(a.Wall);
        sc.push_back(a.Cpu);
        ow.push_back(b.Wall);
        oc.push_back(b.Cpu);
    }
    const double w = MedianOf(sw), c = MedianOf(sc), w2 = MedianOf(ow), c2 = MedianOf(oc);
    state.counters["wall_ratio"] = w2 > 0 ? w / w2 : 0;
    std::printf("%s %.2f ms wall / %.2f ms CPU, %s %.3f ms wall / %.3f ms CPU (medians of %zu alternating "
                "runs); ratio %.2f wall, %.2f CPU %s\n",
        what, w, c, against, w2, c2, sw.size(), w2 > 0 ? w / w2 : 0, c2 > 0 ? c / c2 : 0, target);
}

void BM_Exact16VsSingleMoves(benchmark::State& state)
{
    TGalaxy& g = Universe->Galaxy();
    // The plan is drawn once, outside the timed loop, so both sides optimise the same plan on
    // every iteration.
    const TRoute plan = RandomPlan(g, 16);
    Compare(
        state, "exact, 16 free:", [&] { OptimiseExact(g, plan, true); },
        "single moves:", [&] { OptimiseExact(g, plan, false); }, "(target <= 10)");
}

void BM_Exact18VsFullSolve(benchmark::State& state)
{
    TGalaxy& g = Universe->Galaxy();
    const TRoute plan = RandomPlan(g, 18);
    TSystem* from = g.Systems[0];
    // The comparison side is one path solve from the plan's start to its destination.
    TSystem* to = plan.Systems.back().Entry->System;
    Compare(
        state, "exact, 18 free:", [&] { OptimiseExact(g, plan, true); },
        "one full solve:", [&] { PathLength(g, from, to); }, "(target: exact <= 2000 ms)");
}

// Joins the lines' texts so that two routes' orders can be compared as one string.
QString Order(const TRoute& route)
{
    QStringList names;
    for (const TRoute::Line& line : route.Systems)
        names << line.Text;
    return names.join(QStringLiteral(", "));
}

void BM_OptimiseLegTable(benchmark::State& state)
{
    // Count() is handed to DoNotOptimize so the optimised route is used and the call cannot be
    // dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(Universe->Optimise(TOptimiseMethod::LegTable).Count());
}

void BM_OptimiseFullRoutes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Universe->Optimise(TOptimiseMethod::FullRoutes).Count());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TPlanUniverse universe;
    Universe = &universe;

    // Both methods must give the same order and the same progress.
    TGalaxy& g = universe.Galaxy();
    QList<int> progressTable, progressFull;
    TOptimiseStats tableStats, fullStats;
    // The progress callback is swapped between the two runs, so each list holds only the jump
    // counts its own method reported.
    g.OnOptimiseProgress = [&progressTable](int jumps) { progressTable << jumps; };
    const TRoute byTable = universe.Optimise(TOptimiseMethod::LegTable, &tableStats);
    g.OnOptimiseProgress = [&progressFull](int jumps) { progressFull << jumps; };
    const TRoute byFull = universe.Optimise(TOptimiseMethod::FullRoutes, &fullStats);
    // Cleared so the timed benchmarks later do not append to lists that are out of scope by then.
    g.OnOptimiseProgress = nullptr;
    if (Order(byTable) != Order(byFull) || progressTable != progressFull)
        Fail("the two methods disagree");
    std::printf(
        "plan:      %s\nresult:    %s\n", qPrintable(Order(universe.Plan())), qPrintable(Order(byTable)));
    // The printed jumps are FullRouteLength minus one. Candidates, passes and solves come from the
    // leg-table run only.
    std::printf("jumps %d -> %d; %lld candidates in %d passes; %lld leg-table solves\n",
        FullRouteLength(g, universe.Plan()) - 1, FullRouteLength(g, byTable) - 1, tableStats.Candidates,
        tableStats.Passes, tableStats.Solves);

    benchmark::RegisterBenchmark("OptimiseLegTable", BM_OptimiseLegTable)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OptimiseFullRoutes", BM_OptimiseFullRoutes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Exact16VsSingleMoves", BM_Exact16VsSingleMoves)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(9);
    benchmark::RegisterBenchmark("Exact18VsFullSolve", BM_Exact18VsFullSolve)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5);
    // Before any timing, each random plan's exact result must be no longer than the single-moves
    // result and must report no open segments.
    for (int count : { 16, 18 }) {
        const TRoute plan = RandomPlan(g, count);
        TOptimiseStats stats;
        const qint32 single = FullRouteLength(g, OptimiseExact(g, plan, false));
        const qint32 exact = FullRouteLength(g, OptimiseExact(g, plan, true, &stats));
        if (exact > single || stats.OpenSegments != 0)
            Fail("the exact search is not exact");
        std::printf(
            "%d free: single moves %d jumps, exact %d jumps (proven)\n", count, single - 1, exact - 1);
    }
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Both optimiser benchmarks run in milliseconds, so the times can be divided directly. The
    // target of 100 is only printed.
    const double table = reporter.Time("OptimiseLegTable");
    if (table > 0)
        std::printf(
            "full routes / leg table = %.1f (target >= 100)\n", reporter.Time("OptimiseFullRoutes") / table);
    return 0;
}
