// An agent search listing every agent of the default universe with a reference system: the search
// as the window runs it (one solve per distinct system ending at the reference, or one sweep when
// every step costs the same) against the same search with one full PathLength per row.
#include "benchuniverse.h"
#include "ratioreporter.h"
#include "routing/uRoute.h"
#include "search/uAgentSearch.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace agentsearch;

class TAgentUniverse {
public:
    // Loads stations and agents into the galaxy, and fails the benchmark if there are none. The
    // level test is set to Greater with Level 0.
    TAgentUniverse()
    {
        TGalaxy& g = m_universe.Galaxy();
        TLoadHandlers(g, TLoaderHost {})
            .StationsLoaded(LoadStationsAndAgents(g, g.MapConnection, g.CustomConnection, {}));
        if (!g.Agents || g.Agents->Count() == 0)
            BenchFail("bench_agentsearch", "no agents");
        // The system of the middle agent: in the main area, with routes to most systems.
        Reference = g.Agents->Object(g.Agents->Count() / 2)->System;
        Criteria.LevelOp = searchcriteria::TOperator::Greater;
        Criteria.Level = 0;
    }
    TGalaxy& Galaxy() { return m_universe.Galaxy(); }

    // The statement and its rows, then the jumps cell of each row.
    std::vector<TAgent*> Find()
    {
        QString error;
        std::vector<TAgent*> agents = FindAgents(Galaxy(), Criteria, &error);
        // Any error text from FindAgents ends the benchmark.
        if (!error.isEmpty())
            BenchFail("bench_agentsearch", error.toStdString());
        return agents;
    }
    // Builds one tab-joined text per agent, pairing agents[i] with jumps[i], so both vectors must
    // have the same length and order.
    static QStringList Rows(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps)
    {
        QStringList rows;
        for (std::size_t i = 0; i < agents.size(); ++i)
            rows << ResultRowTexts(*agents[i], searchdistances::JumpsText(jumps[i])).join(QLatin1Char('\t'));
        return rows;
    }
    QStringList Search()
    {
        const std::vector<TAgent*> agents = Find();
        // StoreJumps also fills Stats, which main prints after each preference's check.
        return Rows(agents, StoreJumps(Galaxy(), Reference, agents, &Stats));
    }
    QStringList SearchPerRow()
    {
        const std::vector<TAgent*> agents = Find();
        std::vector<qint32> jumps;
        for (TAgent* agent : agents) {
            // PathLength counts the systems on the path, so the jump count is length - 1. A
            // negative length means no route, and an agent already in the reference system has 0
            // jumps. Example: a path of 4 systems gives 3 jumps.
            const qint32 length = PathLength(Galaxy(), agent->System, Reference);
            agent->JumpScratch = agent->System == Reference ? 0
                : length < 0                                ? searchdistances::NoJumps
                                                            : length - 1;
            jumps.push_back(agent->JumpScratch);
        }
        return Rows(agents, jumps);
    }

    TSystem* Reference = nullptr;
    TAgentCriteria Criteria;
    searchdistances::TDistanceStats Stats;

private:
    TBenchUniverse m_universe { QStringLiteral(QORMAP_GENERATOR), "bench_agentsearch" };
};

TAgentUniverse* Universe = nullptr;

void Run(benchmark::State& state, quint8 preference, bool perRow)
{
    // The preference is set before the timed loop, so every iteration of one benchmark searches
    // under the same costs.
    Universe->Galaxy().SecurityPreference = preference;
    for (auto _ : state)
        benchmark::DoNotOptimize(perRow ? Universe->SearchPerRow() : Universe->Search());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TAgentUniverse universe;
    Universe = &universe;
    TGalaxy& g = universe.Galaxy();
    // Before any timing, both ways must give identical rows under all three preferences. Low is
    // checked here even though only shortest and high are timed below.
    for (const quint8 preference : { quint8(PreferShortest), quint8(PreferHigh), quint8(PreferLow) }) {
        g.SecurityPreference = preference;
        const QStringList fast = universe.Search();
        if (fast != universe.SearchPerRow())
            BenchFail("bench_agentsearch", "the jumps differ from one PathLength per row");
        // Stats comes from the Search call just made, because SearchPerRow never writes it.
        std::printf("%s: %lld rows, %d solves%s\n",
            preference == PreferShortest   ? "shortest"
                : preference == PreferHigh ? "high"
                                           : "low",
            static_cast<long long>(fast.size()), universe.Stats.Solves,
            universe.Stats.OneSweep ? ", one sweep" : "");
    }
    std::printf("reference %s\n", qPrintable(universe.Reference->Name));
    const auto add = [](const char* name, quint8 preference, bool perRow) {
        benchmark::RegisterBenchmark(name, [preference, perRow](benchmark::State& s) {
            Run(s, preference, perRow);
        })->Unit(benchmark::kMillisecond);
    };
    add("AgentSearchShortest", PreferShortest, false);
    add("AgentSearchShortestPerRow", PreferShortest, true);
    add("AgentSearchHigh", PreferHigh, false);
    add("AgentSearchHighPerRow", PreferHigh, true);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // For each timed preference, prints the per-row time divided by the search time, skipping it
    // when no search time was reported. Example: 40 ms per row against 2 ms prints 20.0 for a
    // target of 20.
    for (const auto& [label, name, target] : { std::tuple { "shortest", "AgentSearchShortest", 20.0 },
             std::tuple { "prefer high", "AgentSearchHigh", 3.0 } }) {
        const double fast = reporter.Time(name);
        if (fast > 0)
            std::printf("%s: one solve per row / search = %.1f (target >= %.0f)\n", label,
                reporter.Time(std::string(name) + "PerRow") / fast, target);
    }
    return 0;
}
