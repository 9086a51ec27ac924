// Region central systems: the score, the ranking of the region list, the jump list and its chart
// data, and the generator of the tables (one solve per system against one per pair and against
// whole solves, with threads).
#include "analysis/uRegionCentral.h"
#include "analysisfixture.h"
#include "routing/uRoute.h"

#include <QTemporaryDir>
#include <QTest>

#include <numeric>

using Table = TRegionJumpArray;
Q_DECLARE_METATYPE(TRegionJumpArray)

namespace {

QString RowText(const TRegionRow& row)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(row.Region->Name, row.Central->Name, AverageText(row.Average))
        .arg(row.Count);
}

QStringList RowTexts(const std::vector<TRegionRow>& rows)
{
    QStringList texts;
    for (const TRegionRow& row : rows)
        texts << RowText(row);
    return texts;
}

// Regions with hand-set tables for the ranking.
struct Ranked : TBuiltGalaxy {
    Ranked()
    {
        TSystem* solo = System(Region("Solo"), "S1");
        solo->Jumps1 = solo->Jumps2 = { 0 };
        Station(solo, "S1 market", marketOperation);

        TRegion* dry = Region("Dry");
        for (const char* name : { "D1", "D2" }) {
            TSystem* s = System(dry, name);
            s->Jumps1 = { 0, 1 };
            s->Jumps2 = { 0, 0 };
            Station(s, QString(name) + " plain", plainOperation);
        }

        TRegion* even = Region("Even");
        const std::pair<const char*, Table> evenTables[]
            = { { "E1", { 0, 1, 1 } }, { "E2", { 0, 2 } }, { "E3", { 0, 2 } } };
        for (const auto& [name, table] : evenTables)
            System(even, name)->Jumps1 = table;

        // M1 and M3 have a market; M2 is central by all systems, M3 by markets only.
        TRegion* mixed = Region("Mixed");
        TSystem* m1 = System(mixed, "M1");
        TSystem* m2 = System(mixed, "M2");
        TSystem* m3 = System(mixed, "M3");
        m1->Jumps1 = { 0, 1, 1 };
        m1->Jumps2 = { 0, 0, 1 };
        m2->Jumps1 = { 0, 2 };
        m2->Jumps2 = { 0, 2 };
        m3->Jumps1 = { 0, 1, 1 };
        m3->Jumps2 = { 0, 1 };
        Station(m1, "M1 market", marketOperation);
        Station(m3, "M3 market", marketOperation);

        // No tables at all: the first candidate, average 0.
        TRegion* bare = Region("Bare");
        System(bare, "B1");
        System(bare, "B2");
    }
};

// Tables with jumps(c, h) = PathLength(c, h) - 1; lengthsFrom(c) is called before c's pairs.
template <class From, class Length>
TRegionCentralData TablesBy(const TGalaxy& galaxy, From lengthsFrom, Length length)
{
    TRegionCentralData data;
    for (const auto& e : galaxy.Regions) {
        TRegionTables region { e.Object->ID, {} };
        for (TSystem* c : e.Object->Systems) {
            TSystemTables tables { c->ID, { 0 }, { 0 } };
            lengthsFrom(c);
            for (TSystem* h : e.Object->Systems) {
                if (h == c)
                    continue;
                const qint32 d = length(c, h) - 1;
                if (d <= 0)
                    continue;
                tables.Jumps1.resize(std::max<std::size_t>(tables.Jumps1.size(), std::size_t(d) + 1), 0);
                tables.Jumps2.resize(tables.Jumps1.size(), 0);
                ++tables.Jumps1[std::size_t(d)];
                if (h->HasMarket())
                    ++tables.Jumps2[std::size_t(d)];
            }
            region.Systems.push_back(tables);
        }
        data.Regions.push_back(region);
    }
    return data;
}

// The reference: one PathLength per ordered pair, on the galaxy's own solver.
TRegionCentralData PerPair(TGalaxy& galaxy)
{
    return TablesBy(
        galaxy, [](TSystem*) {}, [&galaxy](TSystem* c, TSystem* h) { return PathLength(galaxy, c, h); });
}

// The reference: one whole solve from each system over the whole graph.
TRegionCentralData FullSolves(const TGalaxy& galaxy)
{
    TAnalysisSolver solver;
    if (!solver.Prepare(galaxy))
        return {};
    return TablesBy(
        galaxy, [&solver](TSystem* c) { solver.Solve(c); },
        [&solver](TSystem*, TSystem* h) { return solver.PathLength(h); });
}

void CompareData(const TRegionCentralData& actual, const TRegionCentralData& expected)
{
    QCOMPARE(actual.Regions.size(), expected.Regions.size());
    for (std::size_t r = 0; r < expected.Regions.size(); ++r) {
        QCOMPARE(actual.Regions[r].RegionID, expected.Regions[r].RegionID);
        QCOMPARE(actual.Regions[r].Systems.size(), expected.Regions[r].Systems.size());
        for (std::size_t s = 0; s < expected.Regions[r].Systems.size(); ++s) {
            const TSystemTables& a = actual.Regions[r].Systems[s];
            const TSystemTables& e = expected.Regions[r].Systems[s];
            QCOMPARE(a.SystemID, e.SystemID);
            QCOMPARE(a.Jumps1, e.Jumps1);
            QCOMPARE(a.Jumps2, e.Jumps2);
        }
    }
}

} // namespace

class TestRegionCentral : public QObject {
    Q_OBJECT

private slots:
    void centralScore_data()
    {
        QTest::addColumn<Table>("table");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("score");
        QTest::newRow("0,3,5,2") << Table { 0, 3, 5, 2 } << 11 << 1.9 << 19.0 / 11;
        QTest::newRow("one system") << Table { 0 } << 1 << 0.0 << NoDataScore;
        QTest::newRow("no data") << Table {} << 4 << 0.0 << NoDataScore;
        QTest::newRow("a bad entry") << Table { 0, -1, 2 } << 3 << 1.5 << 1.0;
        QTest::newRow("huge counts") << Table { 0, MaxInt, MaxInt } << 2 << 3.0 * MaxInt << 1.5 * MaxInt;
    }

    void centralScore()
    {
        QFETCH(Table, table);
        QFETCH(int, n);
        QFETCH(double, average);
        QFETCH(double, score);
        TBuiltGalaxy g;
        TSystem* s = g.System(g.Region("R"), "S");
        s->Jumps2 = table;
        const TCentralScore result = CentralScore(*s, n, true);
        QCOMPARE(result.Average, average);
        QCOMPARE(result.Score, score);
        // Without markets only, Jumps1 (empty here) counts.
        QCOMPARE(CentralScore(*s, n, false).Score, NoDataScore);
    }

    void ranking_data()
    {
        QTest::addColumn<bool>("marketsOnly");
        QTest::addColumn<QStringList>("rows");
        // Ties keep the earlier system (E2 before E3); a region without tables shows its first system.
        QTest::newRow("all systems") << false
                                     << QStringList { "Solo|S1|0.0|1", "Dry|D1|1.0|2", "Even|E2|1.0|3",
                                            "Mixed|M2|1.0|3", "Bare|B1|0.0|2" };
        // Only systems with a market count and Jumps2 ranks: Dry and Even have none and no row.
        QTest::newRow("markets only") << true << QStringList { "Solo|S1|0.0|1", "Mixed|M3|1.0|2" };
    }

    void ranking()
    {
        QFETCH(bool, marketsOnly);
        QFETCH(QStringList, rows);
        Ranked g;
        QCOMPARE(RowTexts(RankRegions(g.galaxy, marketsOnly)), rows);
    }

    // Ticking and unticking markets only ranks afresh each time.
    void reranking()
    {
        Ranked g;
        const QStringList all = RowTexts(RankRegions(g.galaxy, false));
        QCOMPARE(RowTexts(RankRegions(g.galaxy, true)).size(), 2);
        QCOMPARE(RowTexts(RankRegions(g.galaxy, false)), all);
    }

    void sorting()
    {
        TBuiltGalaxy g;
        std::vector<TRegionRow> rows;
        for (const char* name : { "beta", "", "Alpha", "gamma" }) {
            TRegion* region = g.Region(name);
            rows.push_back({ region, g.System(region, QString("c") + name), double(rows.size() % 2),
                qint32(rows.size()) });
        }
        auto names = [&rows] {
            QStringList list;
            for (const TRegionRow& row : rows)
                list << row.Region->Name;
            return list.join(',');
        };
        SortRegionRows(rows, TRegionColumn::Region, true);
        QCOMPARE(names(), QString("Alpha,beta,gamma,"));
        SortRegionRows(rows, TRegionColumn::Region, false);
        QCOMPARE(names(), QString(",gamma,beta,Alpha"));
        SortRegionRows(rows, TRegionColumn::Count, true);
        QCOMPARE(names(), QString("beta,,Alpha,gamma"));
        // Equal averages keep their order.
        SortRegionRows(rows, TRegionColumn::Average, true);
        QCOMPARE(names(), QString("beta,Alpha,,gamma"));

        std::vector<TJumpRow> jumps { { rows[0].Central, 3 }, { rows[1].Central, 1 },
            { rows[2].Central, 2 } };
        SortJumpRows(jumps, TJumpColumn::Jumps, false);
        QCOMPARE(jumps.front().Jumps, 3);
        QCOMPARE(jumps.back().Jumps, 1);
    }

    // Unreachable systems have no row; the chart counts systems per distance; CentralScratch holds
    // the distance; the galaxy's current route stays as it was.
    void jumpList()
    {
        TBuiltGalaxy g;
        TRegion* r = g.Region("R");
        TSystem* hub = g.System(r, "Hub");
        TSystem* a = g.System(r, "A");
        TSystem* b = g.System(r, "B");
        TSystem* lone = g.System(r, "Lone");
        TSystem* d = g.System(r, "D");
        TSystem* outside = g.System(g.Region("Other"), "Out");
        TBuiltGalaxy::Gate(hub, a);
        TBuiltGalaxy::Gate(a, b);
        TBuiltGalaxy::Gate(hub, d);
        TBuiltGalaxy::Gate(d, outside);
        g.Station(d, "D market", g.marketOperation);
        g.Open();

        std::vector<TSystem*> route;
        TSystem* const plan[] = { outside, b };
        QVERIFY(BuildCurrentRoute(g.galaxy, plan, route));
        const int routeCount = g.galaxy.RouteList.Count();
        QCOMPARE(routeCount, 5);

        TAnalysisSolver solver;
        const TJumpList list = JumpList(g.galaxy, solver, hub, false);
        QStringList rows;
        for (const TJumpRow& row : list.Rows)
            rows << QStringLiteral("%1:%2").arg(row.System->Name).arg(row.Jumps);
        QCOMPARE(rows, (QStringList { "A:1", "B:2", "D:1" }));
        QCOMPARE(list.MaxDistance, 2);
        QCOMPARE(list.Histogram, (std::vector<qint32> { 0, 2, 1 }));
        QCOMPARE(b->CentralScratch, 2);
        QCOMPARE(lone->CentralScratch, 0);

        const TJumpList markets = JumpList(g.galaxy, solver, hub, true);
        QCOMPARE(markets.Rows.size(), std::size_t(1));
        QCOMPARE(markets.Rows.front().System, d);

        QCOMPARE(g.galaxy.RouteList.Count(), routeCount);
        QCOMPARE(g.galaxy.RouteList.Object(0), b);
        QVERIFY(!g.galaxy.Unreachable);
        QVERIFY(d->JumpTo(outside) == nullptr || !d->JumpTo(outside)->OnRoute);
        QVERIFY(outside->JumpTo(d)->OnRoute);
    }

    void emptyChart()
    {
        TBuiltGalaxy g;
        TRegion* r = g.Region("R");
        TSystem* central = g.System(r, "C");
        g.System(r, "X");
        g.System(r, "Y");
        g.Open();
        TAnalysisSolver solver;
        const TJumpList list = JumpList(g.galaxy, solver, central, false);
        QVERIFY(list.Rows.empty());
        QCOMPARE(list.MaxDistance, -1);
        QVERIFY(list.Histogram.empty());
        QCOMPARE(CentralHeading(), QString("星域中央星系跳跃统计"));
        QCOMPARE(CentralHeading(central), QString("星域中央星系跳跃统计 (C)"));
    }

    // One solve per system gives the tables of one PathLength per pair, whatever the preference,
    // exclusions and thread count.
    void perSourceEqualsPerPair_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<bool>("exclusions");
        QTest::addColumn<int>("threads");
        QTest::newRow("shortest") << int(PreferShortest) << false << 1;
        QTest::newRow("prefer high") << int(PreferHigh) << false << 1;
        QTest::newRow("prefer low, excluded") << int(PreferLow) << true << 1;
        QTest::newRow("prefer high, excluded, 3 threads") << int(PreferHigh) << true << 3;
    }

    void perSourceEqualsPerPair()
    {
        QFETCH(int, preference);
        QFETCH(bool, exclusions);
        QFETCH(int, threads);
        TTinyWithStations tiny;
        QVERIFY2(tiny.ok(), qPrintable(tiny.error));
        TGalaxy& g = tiny.g();
        g.SecurityPreference = quint8(preference);
        if (exclusions) {
            tiny.sys("Hestra")->BlockThreshold = BlockedThreshold;
            tiny.sys("Esk")->BlockThreshold = AvoidedThreshold;
        }
        QVERIFY(tiny.sys("Galloway")->HasMarket());
        QVector<TCentralProgress> progress;
        TCentralOptions options;
        options.Threads = threads;
        options.OnProgress = [&progress](const TCentralProgress& p) { progress << p; };
        const TCentralResult result = GenerateRegionCentral(g, options);
        QVERIFY(result.Error.isEmpty());
        QVERIFY(!result.Cancelled);
        const TRegionCentralData expected = PerPair(g);
        CompareData(result.Data, expected);
        // The tables say something: Orvane's first system reaches others, with markets among them.
        QVERIFY(expected.Regions[0].Systems[0].Jumps1.size() > 2);
        QVERIFY(std::ranges::any_of(expected.Regions[0].Systems, [](const TSystemTables& t) {
            return std::ranges::any_of(t.Jumps2, [](qint32 v) { return v > 0; });
        }));
        qint64 pairs = 0;
        for (const TRegionTables& region : expected.Regions)
            pairs += qint64(region.Systems.size()) * qint64(region.Systems.size() - 1);
        QCOMPARE(result.Pairs, pairs);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().SystemsDone, g.Systems.Count());
        QCOMPARE(progress.last().Region, int(expected.Regions.size()));
    }

    // On a generated universe with its unreachable regions: the solves that end with their region
    // give the tables of whole solves, under every preference and with blocked and avoided systems.
    void sameAsFullSolves_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<bool>("exclusions");
        for (const auto& [name, preference] : { std::pair { "shortest", PreferShortest },
                 std::pair { "prefer high", PreferHigh }, std::pair { "prefer low", PreferLow } }) {
            QTest::newRow(name) << int(preference) << false;
            QTest::newRow(qPrintable(QString(name) + ", excluded")) << int(preference) << true;
        }
    }

    void sameAsFullSolves()
    {
        QFETCH(int, preference);
        QFETCH(bool, exclusions);
        static QTemporaryDir dir;
        static const bool generated = testsupport::runGenerator(
            { "--out", dir.path() + "/u", "--scale", "0.1", "--seed", "7" });
        QVERIFY(generated);
        TTinyWithStations universe(dir.path() + "/u");
        QVERIFY2(universe.ok(), qPrintable(universe.error));
        TGalaxy& g = universe.g();
        g.SecurityPreference = quint8(preference);
        if (exclusions) {
            // Every seventh system blocked, every eleventh avoided: paths bend and some systems
            // of a region are cut off from the rest.
            for (int i = 0; i < g.Systems.Count(); ++i) {
                if (i % 7 == 3)
                    g.Systems[i]->BlockThreshold = BlockedThreshold;
                else if (i % 11 == 5)
                    g.Systems[i]->BlockThreshold = AvoidedThreshold;
            }
        }
        const TCentralResult result = GenerateRegionCentral(g);
        QVERIFY(result.Error.isEmpty());
        const TRegionCentralData expected = FullSolves(g);
        CompareData(result.Data, expected);
        // The universe is big enough to say something: long tables, markets, unreached pairs.
        qint64 reached = 0, pairs = 0, markets = 0;
        std::size_t longest = 0;
        for (const TRegionTables& region : expected.Regions) {
            pairs += qint64(region.Systems.size()) * qint64(region.Systems.size() - 1);
            for (const TSystemTables& t : region.Systems) {
                reached += std::accumulate(t.Jumps1.begin(), t.Jumps1.end(), qint64(0));
                markets += std::accumulate(t.Jumps2.begin(), t.Jumps2.end(), qint64(0));
                longest = std::max(longest, t.Jumps1.size());
            }
        }
        QVERIFY(g.Systems.Count() > 400);
        QVERIFY(longest > 8);
        QVERIFY(markets > 0);
        QCOMPARE(reached < pairs, exclusions);
    }

    // A cancel stops the work early; only regions finished in order are returned.
    void cancel_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("1 thread") << 1;
        QTest::newRow("2 threads") << 2;
    }

    void cancel()
    {
        QFETCH(int, threads);
        TTinyWithStations tiny;
        QVERIFY(tiny.ok());
        int asked = 0;
        TCentralOptions options;
        options.Threads = threads;
        options.Cancelled = [&asked] { return ++asked >= 3; };
        const TCentralResult result = GenerateRegionCentral(tiny.g(), options);
        // With a helper thread the work may all be done before the third question; then the run
        // is whole and must not claim a cancel.
        QCOMPARE(result.Cancelled, asked >= 3);
        if (threads == 1)
            QVERIFY(result.Cancelled);
        QVERIFY(result.Error.isEmpty());
        // Another thread may finish regions meanwhile; what is returned is whole and in order.
        for (std::size_t r = 0; r < result.Data.Regions.size(); ++r) {
            const TRegion* region = tiny.g().Regions.Object(int(r));
            QCOMPARE(result.Data.Regions[r].RegionID, region->ID);
            QCOMPARE(result.Data.Regions[r].Systems.size(), region->Systems.size());
        }
        if (threads == 1) {
            QVERIFY(result.Data.Regions.empty());
            QCOMPARE(result.Pairs, qint64(3 * 14));
        }
    }

    void routingNotReady()
    {
        TBuiltGalaxy g;
        g.System(g.Region("R"), "S");
        const TCentralResult result = GenerateRegionCentral(g.galaxy);
        QCOMPARE(result.Error, QString("routing is not ready"));
        QVERIFY(result.Data.Regions.empty());
    }

    // The universe generator's file beside the fixture's map.db holds what this computation gives.
    void generatorOutput()
    {
        TTinyWithStations tiny;
        QVERIFY(tiny.ok());
        const TCentralResult result = GenerateRegionCentral(tiny.g());
        TRCProcessor processor(&tiny.g());
        QCOMPARE(processor.Load(testsupport::fixtureDir() + "/data/regionCentral.xml"), 0);
        QVERIFY2(processor.Problems.isEmpty(), qPrintable(processor.Problems.join('\n')));
        int systems = 0;
        for (const TRegionTables& region : result.Data.Regions) {
            for (const TSystemTables& tables : region.Systems) {
                const TSystem* system = tiny.g().SystemByID(tables.SystemID);
                QCOMPARE(system->Jumps1, tables.Jumps1);
                QCOMPARE(system->Jumps2, tables.Jumps2);
                ++systems;
            }
        }
        QCOMPARE(systems, tiny.g().Systems.Count());
    }

    // The generated tables, written and read back or applied directly, rank the same.
    void writtenAndApplied()
    {
        TTinyWithStations tiny;
        QVERIFY(tiny.ok());
        const TCentralResult result = GenerateRegionCentral(tiny.g());
        QTemporaryDir dir;
        QVERIFY(WriteRegionCentral(dir.filePath("regionCentral.xml"), result.Data, "tst"));
        TRCProcessor processor(&tiny.g());
        QCOMPARE(processor.Load(dir.filePath("regionCentral.xml")), 0);
        QVERIFY(processor.Problems.isEmpty());
        const QStringList read = RowTexts(RankRegions(tiny.g(), false));
        for (const auto& e : tiny.g().Systems)
            e.Object->Jumps1.clear();
        ApplyRegionCentral(tiny.g(), result.Data);
        QCOMPARE(RowTexts(RankRegions(tiny.g(), false)), read);
        QCOMPARE(read.size(), 3);
        QVERIFY(!read.first().endsWith("|0.0|15"));
    }
};

QTEST_GUILESS_MAIN(TestRegionCentral)
#include "tst_regioncentral.moc"
