// Region analysis on the default generated universe: the region central tables by one solve per
// system against one PathLength per pair (three whole regions), all tables on every core against
// one thread (the floor of the whole command is bench_centralcmd's), and the nearest-station
// analysis against one full solve. Each pair of methods is checked to agree before it is timed.
#include "analysis/uClosestRegions.h"
#include "analysis/uRegionCentral.h"
#include "routing/uDijkstra.h"
#include "routing/uRoute.h"

#include "benchuniverse.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    BenchFail("bench_regioncentral", message);
}

// The generator beside this program in the build tree (bench/ and tools/ are siblings).
QString GeneratorPath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../tools/qormap-genuniverse"));
}

// Loads stations into the generated universe and narrows a region-central job to three regions. It
// also keeps the step costs and start system used for one full solve.
class TCentralUniverse {
public:
    TCentralUniverse()
    {
        TGalaxy& g = Galaxy();
        // Stations are loaded into the galaxy before the job, the tables or the analysis are built
        // from it.
        TStationData stations = LoadStationsAndAgents(g, g.MapConnection, g.CustomConnection, {});
        TLoadHandlers(g, TLoaderHost {}).StationsLoaded(std::move(stations));
        g.SecurityPreference = PreferHigh;

        // The first three regions with more than one system.
        m_three = PrepareRegionCentral(g);
        // Keeps the first three regions, in their prepared order, that have more than one system.
        std::vector<TCentralJob::TRegionPart> parts;
        for (const auto& part : m_three.Regions)
            if (part.Count > 1 && parts.size() < 3)
                parts.push_back(part);
        if (parts.size() < 3)
            Fail("fewer than three regions");
        // The job now covers only those three regions, and RunRegionCentral on Three() works on
        // them alone.
        m_three.Regions = parts;

        for (const auto& e : g.Systems)
            m_costs.push_back(StepCost(g, *e.Object));
        m_start = g.Systems[0];
    }

    TGalaxy& Galaxy() { return m_universe.Galaxy(); }
    const TCentralJob& Three() const { return m_three; }
    TSystem* Start() const { return m_start; }

    // The three regions' tables by one PathLength per ordered pair.
    TRegionCentralData ThreePerPair()
    {
        TGalaxy& g = Galaxy();
        TRegionCentralData data;
        for (const auto& part : m_three.Regions) {
            TRegionTables region { part.ID, {} };
            const TRegion* r = g.RegionByID(part.ID);
            for (TSystem* c : r->Systems) {
                TSystemTables tables { c->ID, { 0 }, { 0 } };
                for (TSystem* h : r->Systems) {
                    const qint32 d = h == c ? -1 : PathLength(g, c, h) - 1;
                    if (d <= 0)
                        continue;
                    if (tables.Jumps1.size() <= std::size_t(d)) {
                        tables.Jumps1.resize(std::size_t(d) + 1, 0);
                        tables.Jumps2.resize(std::size_t(d) + 1, 0);
                    }
                    ++tables.Jumps1[std::size_t(d)];
                    tables.Jumps2[std::size_t(d)] += h->HasMarket() ? 1 : 0;
                }
                region.Systems.push_back(std::move(tables));
            }
            data.Regions.push_back(std::move(region));
        }
        return data;
    }

    void SolveOnce() { Galaxy().Graph->Solve(m_start, m_costs); }

private:
    TBenchUniverse m_universe { GeneratorPath(), "bench_regioncentral" };
    TCentralJob m_three;
    std::vector<qint32> m_costs;
    TSystem* m_start = nullptr;
};

TCentralUniverse* Universe = nullptr;

// The tables are compared as rendered documents, so any difference in content shows up as
// different text.
QByteArray Text(const TRegionCentralData& data)
{
    return RegionCentralDocument(data, QString());
}

// BM_AllTablesEveryCore passes 0 threads and BM_AllTablesOneThread passes 1.
TCentralResult AllTables(int threads)
{
    TCentralOptions options;
    options.Threads = threads;
    return GenerateRegionCentral(Universe->Galaxy(), options);
}

void BM_ThreeRegionsPerSource(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RunRegionCentral(Universe->Three()).Pairs);
}

void BM_ThreeRegionsPerPair(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Universe->ThreePerPair().Regions.size());
}

void BM_AllTablesOneThread(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AllTables(1).Pairs);
}

void BM_AllTablesEveryCore(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AllTables(0).Pairs);
}

void BM_Analyse(benchmark::State& state)
{
    // The window keeps its solver between analyses.
    TAnalysisSolver solver;
    for (auto _ : state)
        benchmark::DoNotOptimize(Analyse(Universe->Galaxy(), solver, Universe->Start(), true).size());
}

void BM_AnalyseNewSolver(benchmark::State& state)
{
    for (auto _ : state) {
        TAnalysisSolver solver;
        benchmark::DoNotOptimize(Analyse(Universe->Galaxy(), solver, Universe->Start(), true).size());
    }
}

void BM_OneSolve(benchmark::State& state)
{
    for (auto _ : state)
        Universe->SolveOnce();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TCentralUniverse universe;
    Universe = &universe;

    // The methods must agree before they are compared.
    if (Text(RunRegionCentral(universe.Three()).Data) != Text(universe.ThreePerPair()))
        Fail("per-source and per-pair tables differ");
    const TCentralResult single = AllTables(1);
    // The one-thread run must report no error and match the run with 0 threads.
    if (!single.Error.isEmpty() || Text(single.Data) != Text(AllTables(0).Data))
        Fail("the tables depend on the thread count");
    TAnalysisSolver solver;
    const std::vector<TClosestRow> rows = Analyse(universe.Galaxy(), solver, universe.Start(), true);
    // Each analysis row's jump count must equal PathLength from the same start.
    for (const TClosestRow& row : rows)
        if (PathLength(universe.Galaxy(), universe.Start(), row.System) != row.Jumps)
            Fail("an analysis row disagrees with PathLength");
    std::printf("%d systems, %lld pairs in all tables; %d rows from %s\n", universe.Galaxy().Systems.Count(),
        single.Pairs, int(rows.size()), qPrintable(universe.Start()->Name));

    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("ThreeRegionsPerSource", BM_ThreeRegionsPerSource)->Unit(ms);
    benchmark::RegisterBenchmark("ThreeRegionsPerPair", BM_ThreeRegionsPerPair)->Unit(ms);
    benchmark::RegisterBenchmark("AllTablesOneThread", BM_AllTablesOneThread)->Unit(ms);
    // Real time is used because the work is spread over threads, where the calling thread's CPU
    // time would not reflect the whole cost.
    benchmark::RegisterBenchmark("AllTablesEveryCore", BM_AllTablesEveryCore)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("Analyse", BM_Analyse)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AnalyseNewSolver", BM_AnalyseNewSolver)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("OneSolve", BM_OneSolve)->Unit(benchmark::kMicrosecond);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double perSource = reporter.Time("ThreeRegionsPerSource");
    // Both three-region benchmarks run in milliseconds, so their times divide directly. The target
    // is only printed.
    if (perSource > 0)
        std::printf("three regions: per pair / per source = %.1f (target >= 50)\n",
            reporter.Time("ThreeRegionsPerPair") / perSource);
    const double one = reporter.Time("AllTablesOneThread");
    if (one > 0)
        std::printf("all tables, every core / one thread = %.2f\n", reporter.Time("AllTablesEveryCore") / one);
    reporter.PrintRatio("analyse / one solve", "Analyse", "OneSolve", 3);
    reporter.PrintRatio("analyse with a new solver / one solve", "AnalyseNewSolver", "OneSolve", 3);
    return 0;
}
