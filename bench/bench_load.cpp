// The map load (TGalaxy::Load on this thread) against reading every row of the same tables with
// plain Qt SQL queries and no model. Target: the load takes at most 3x the plain read.
#include "benchuniverse.h"
#include "ratioreporter.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

namespace {

// Built on the first call and then shared, so both benchmarks read the same map.db and custom.db.
TBenchUniverse& Universe()
{
    static TBenchUniverse universe(QStringLiteral(QORMAP_GENERATOR), "bench_load");
    return universe;
}

// Each table the load reads, map database first.
const char* const kMapTables[] = { "factions", "corporations", "factionCorporations", "divisions",
    "stationServices", "stationOperationServices", "implants", "corporationImplants", "regions",
    "constellations", "solarSystems" };
// The tables read from custom.db, after those of the map database.
const char* const kCustomTables[] = { "groups", "officeGroups", "systemGroups", "systemNotes" };

void BM_GalaxyLoad(benchmark::State& state)
{
    TBenchUniverse& u = Universe();
    QString error;
    // Both connections are opened once, outside the timed loop, so only the load itself is
    // measured.
    auto map = TDbConnection::Open(u.File("map.db"), TOpenMode::ExistingOnly, &error);
    auto custom = TDbConnection::Open(u.File("custom.db"), TOpenMode::ExistingOnly, &error);
    for (auto _ : state) {
        // A new galaxy each iteration, so every load starts from an empty model.
        TGalaxy galaxy { QString() };
        galaxy.MapConnection = map->Db();
        galaxy.CustomConnection = custom->Db();
        galaxy.Load();
        benchmark::DoNotOptimize(galaxy.SystemCount);
        // A count below 5000 systems marks the run as failed instead of reporting a time.
        if (galaxy.SystemCount < 5000)
            state.SkipWithError("the universe did not load");
    }
}

// Returns the number of non-null cells in the table, which forces every value to be fetched; for
// example, 2 rows of 3 columns with one null give 5.
qint64 ReadAll(const QSqlDatabase& db, const char* table)
{
    qint64 sum = 0;
    QSqlQuery q(db);
    // Forward-only lets the driver drop each row after it is read instead of caching the whole
    // result.
    q.setForwardOnly(true);
    q.exec(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    // The column count is read once from the result's record and reused for every row.
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            sum += q.value(c).isNull() ? 0 : 1;
    return sum;
}

void BM_PlainRead(benchmark::State& state)
{
    TBenchUniverse& u = Universe();
    QString error;
    auto map = TDbConnection::Open(u.File("map.db"), TOpenMode::ExistingOnly, &error);
    auto custom = TDbConnection::Open(u.File("custom.db"), TOpenMode::ExistingOnly, &error);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const char* table : kMapTables)
            sum += ReadAll(map->Db(), table);
        for (const char* table : kCustomTables)
            sum += ReadAll(custom->Db(), table);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_GalaxyLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Compares the two times the reporter kept against the 3x target.
    reporter.PrintRatio("galaxy load / plain read", "BM_GalaxyLoad", "BM_PlainRead", 3.0);
    benchmark::Shutdown();
}
