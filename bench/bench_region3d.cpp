// The 3D region map's scene on the default generated universe: building the largest region's
// objects from nothing and showing it again, against one full route solve; picking at 10,000
// window points, per point, against the same solve and against 1/100 of a 60 Hz frame.
#include "analysis/uRegion3dScene.h"
#include "routing/uDijkstra.h"
#include "routing/uRoute.h"

#include "benchuniverse.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The picking points form a 100 × 100 grid over the viewport.
constexpr int PickPoints = 10000;
const QSize Viewport(1280, 800);

// The generator is looked up relative to this program's directory in the build tree.
QString GeneratorPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/qormap-genuniverse"));
}

// Loads the generated universe and chooses the largest region and one other. It also keeps one
// step cost per system for a full solve from the first system.
class TSceneUniverse {
public:
    TSceneUniverse()
    {
        TGalaxy& g = Galaxy();
        for (const auto& e : g.Regions) {
            TRegion* r = e.Object;
            // Whenever a larger region appears, the previous largest becomes m_other. Ties keep
            // the earlier region. For sizes 5, 8, 3: A becomes largest, then B becomes largest
            // with A as other, and the region of 3 is skipped because other is already set.
            if (!m_largest || r->Systems.size() > m_largest->Systems.size()) {
                m_other = m_largest;
                m_largest = r;
            } else if (!m_other) {
                m_other = r;
            }
        }
        if (!m_largest || !m_other)
            BenchFail("bench_region3d", "fewer than two regions");
        // Costs are stored in g.Systems order; SolveOnce passes them to Solve as they are.
        for (const auto& e : g.Systems)
            m_costs.push_back(StepCost(g, *e.Object));
        m_start = g.Systems[0];
    }

    TGalaxy& Galaxy() { return m_universe.Galaxy(); }
    TRegion* Largest() const { return m_largest; }
    TRegion* Other() const { return m_other; }
    void SolveOnce() { Galaxy().Graph->Solve(m_start, m_costs); }

private:
    TBenchUniverse m_universe { GeneratorPath(), "bench_region3d" };
    TRegion* m_largest = nullptr;
    TRegion* m_other = nullptr;
    std::vector<qint32> m_costs;
    TSystem* m_start = nullptr;
};

TSceneUniverse* Universe = nullptr;

void BM_BuildScene(benchmark::State& state)
{
    for (auto _ : state) {
        // A new scene in every iteration, so each timed ShowRegion builds the largest region from
        // nothing.
        TRegion3dScene scene(&Universe->Galaxy());
        scene.ShowRegion(Universe->Largest());
        benchmark::DoNotOptimize(scene.Objects().size());
    }
}

void BM_ShowAgain(benchmark::State& state)
{
    TRegion3dScene scene(&Universe->Galaxy());
    scene.ShowRegion(Universe->Largest());
    scene.ShowRegion(Universe->Other());
    // The untimed step switches to the other region first, so every timed call really switches
    // back to the largest region.
    for (auto _ : state) {
        state.PauseTiming();
        scene.ShowRegion(Universe->Other());
        state.ResumeTiming();
        scene.ShowRegion(Universe->Largest());
    }
}

void BM_Pick10000(benchmark::State& state)
{
    TRegion3dScene scene(&Universe->Galaxy());
    scene.ShowRegion(Universe->Largest());
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int i = 0; i < PickPoints; ++i) {
            // Point i lies in column i % 100 and row i / 100. For example, i = 250 gives x = 50 ×
            // 12.8 = 640 and y = 2 × 8 = 16.
            const QPointF point((i % 100) * Viewport.width() / 100.0, (i / 100) * Viewport.height() / 100.0);
            hits += scene.PickAt(point, Viewport) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    // Holds the hit count of the last iteration only.
    state.counters["hits"] = hits;
    state.counters["spheres"] = double(Universe->Largest()->Systems.size());
}

void BM_FullSolve(benchmark::State& state)
{
    for (auto _ : state)
        Universe->SolveOnce();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TSceneUniverse universe;
    Universe = &universe;
    std::printf("%d systems; the largest region %s has %d\n", universe.Galaxy().Systems.Count(),
        qPrintable(universe.Largest()->Name), int(universe.Largest()->Systems.size()));

    benchmark::RegisterBenchmark("BuildScene", BM_BuildScene)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ShowAgain", BM_ShowAgain)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pick10000", BM_Pick10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullSolve", BM_FullSolve)->Unit(benchmark::kMicrosecond);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    reporter.PrintRatio("scene built from nothing / full solve", "BuildScene", "FullSolve", 1);
    reporter.PrintRatio("scene shown again / full solve", "ShowAgain", "FullSolve", 1);
    const double solve = reporter.Time("FullSolve");
    const double perPick = reporter.Time("Pick10000") / PickPoints;
    if (solve > 0 && perPick > 0) {
        // Times are in each benchmark's unit: picking in ms, the solve in µs.
        const double perPickUs = perPick * 1000;
        // 160 µs is 16 ms / 100. For example, Pick10000 at 5 ms gives 0.0005 ms, which is 0.5 µs
        // per pick, so 0.5 / 160.
        std::printf("one pick / full solve = %.4f; one pick / (16 ms / 100) = %.4f (target < 1)\n",
            perPickUs / solve, perPickUs / 160.0);
    }
    return 0;
}
