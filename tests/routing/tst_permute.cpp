// The waypoint order optimiser: candidate generation, the local search over a segment, the split
// of a plan at checked entries, and the leg table measured against full routes per candidate.
#include "model/uGalaxy.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include "planfixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <stdexcept>

namespace {

// Systems S0, S1, ... in one region, joined by gates both ways as a test asks.
struct Net {
    // Systems are named S0, S1, and so on, with IDs counted up from FirstSystemID. All of them sit
    // in one region R and one constellation C.
    TGalaxy galaxy { QString() };
    std::vector<TSystem*> s;

    // folder becomes the galaxy's AppFolder; logWrittenOnlyWhenSwitchedOn passes a temporary
    // directory so it can look for a log there.
    explicit Net(int count, const QString& folder = QString())
    {
        galaxy.AppFolder = folder;
        auto* region = new TRegion;
        region->ID = 10000001;
        region->Name = QStringLiteral("R");
        galaxy.Regions.Add(region->Name, region);
        auto* constellation = new TConstellation;
        constellation->ID = 20000001;
        constellation->Name = QStringLiteral("C");
        constellation->Region = region;
        galaxy.Constellations.Add(constellation->Name, constellation);
        galaxy.SystemSlots.assign(std::size_t(count) + 1, nullptr);
        for (int i = 0; i < count; ++i)
            s.push_back(galaxy.AddSystem(FirstSystemID + i, QStringLiteral("S%1").arg(i), 0, 0, 0, region->ID,
                constellation->ID, 1.0, -1, 1.0));
    }
    void link(int a, int b)
    {
        // Each link adds a jump in both directions, so every net here is undirected.
        for (auto [from, to] : { std::pair { a, b }, std::pair { b, a } }) {
            galaxy.AddJump(s[std::size_t(from)], s[std::size_t(to)]);
        }
    }
    // A line a-(a+1)-...-b.
    void line(int a, int b)
    {
        for (int i = a; i < b; ++i)
            link(i, i + 1);
    }
    // This must run after the last link and before any optimising. It builds the route graph from
    // the jumps added so far and lets it run.
    void finish()
    {
        BuildRouteGraph(galaxy, {});
        galaxy.Graph->SetSuspended(false);
    }
    // A route of the listed systems; "f" after an index checks the entry, e.g. "0f 3 2 5f".
    TRoute plan(const QString& spec) const
    {
        TRoute route;
        for (const QString& token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool fixed = token.endsWith(QLatin1Char('f'));
            const int index = (fixed ? token.chopped(1) : token).toInt();
            // Each entry is added with RouteType 2; only the f suffix decides whether it is
            // checked.
            route.Add(s[std::size_t(index)], 2, fixed);
        }
        return route;
    }
};

// S0 - S1 - ... - S(count-1), ready to route.
struct LineNet : Net {
    explicit LineNet(int count)
        : Net(count)
    {
        line(0, count - 1);
        finish();
    }
};

// Writes a route in the same spec format that plan reads: the name without its leading S, plus f
// when the entry is checked. So S12 checked becomes "12f", and results compare directly with spec
// strings.
QString Order(const TRoute& route)
{
    QStringList parts;
    for (const TRoute::Line& line : route.Systems)
        parts << line.Entry->System->Name.mid(1) + (line.Entry->Fixed ? QStringLiteral("f") : QString());
    return parts.join(QLatin1Char(' '));
}

// The smallest full-route length over every order of the entries between the first and the last.
qint32 BruteForceBest(TGalaxy& galaxy, const TRoute& plan)
{
    std::vector<int> middle;
    for (int i = 1; i + 1 < plan.Count(); ++i)
        middle.push_back(i);
    qint32 best = MaxInt;
    do {
        TRoute candidate;
        candidate.Systems.push_back(plan.Systems.front());
        for (int i : middle)
            candidate.Systems.push_back(plan.Systems[std::size_t(i)]);
        candidate.Systems.push_back(plan.Systems.back());
        const qint32 length = FullRouteLength(galaxy, candidate);
        // A negative length means some leg has no route, and that order is skipped. MaxInt is
        // returned if no order has a route.
        if (length >= 0)
            best = std::min(best, length);
    } while (std::next_permutation(middle.begin(), middle.end()));
    return best;
}

} // namespace

class TestPermute : public QObject {
    Q_OBJECT

private slots:
    void candidatesInMoveOrder();
    void otherModesProduceNothing();
    void logWrittenOnlyWhenSwitchedOn();
    void laterWaypointFirstWhenShorter_data();
    void laterWaypointFirstWhenShorter();
    void unchangedShortestOrderRunsTwoPasses();
    void shortPlansStayAsTheyAre();
    void checkedWaypointSplitsThePlan();
    void noCheckedEntryFreesBothEnds();
    void freeLastPlaceAfterLastCheckedEntry();
    void findsBruteForceOptimumOnGrid();
    void unreachableCandidatesKeepTheOrder();
    void duplicateEntriesAreKept();
    void legTableSolvesOncePerSource();
    void legTableEqualsFullRoutesOnRandomPlans();
    void legTableMatchesTheReference_data();
    void legTableMatchesTheReference();
    void routingChangesDuringRunReachRemainingCandidates();
    void errorKeepsEveryEntry();
    void statusTexts_data();
    void statusTexts();
};

void TestPermute::candidatesInMoveOrder()
{
    Net net(3);
    TPermuter permuter;
    // Three entries give 9 candidates and two give 4, so the count grows as the square of the
    // entry count.
    QCOMPARE(permuter.Restart(0, net.plan("0 1 2")), 9);
    const QStringList expected { "0 1 2", "1 0 2", "1 2 0", "1 0 2", "0 1 2", "0 2 1", "2 0 1", "0 2 1",
        "0 1 2" };
    TRoute candidate;
    QStringList produced;
    while (permuter.Next(candidate))
        produced << Order(candidate);
    QCOMPARE(produced, expected);
    QCOMPARE(permuter.StepCount, 9);
    // Exhausted: the caller still receives the last candidate.
    QCOMPARE(Order(candidate), QStringLiteral("0 1 2"));
    QVERIFY(!permuter.Next(candidate));
    QCOMPARE(permuter.StepCount, 9);

    QCOMPARE(permuter.Restart(0, net.plan("2 1")), 4);
    // Restart resets StepCount for the new plan.
    QCOMPARE(permuter.StepCount, 0);
    QVERIFY(permuter.Next(candidate));
    QCOMPARE(Order(candidate), QStringLiteral("2 1"));
}

void TestPermute::otherModesProduceNothing()
{
    Net net(3);
    TPermuter permuter;
    // Mode 1 yields no candidate and never writes into the caller's route.
    QCOMPARE(permuter.Restart(1, net.plan("0 1 2")), 0);
    TRoute candidate;
    QVERIFY(!permuter.Next(candidate));
    QCOMPARE(permuter.StepCount, 0);
    QCOMPARE(candidate.Count(), 0);
}

void TestPermute::logWrittenOnlyWhenSwitchedOn()
{
    QTemporaryDir dir;
    Net net(4, dir.path());
    net.line(0, 3);
    net.finish();
    TRoute plan = net.plan("0f 2 1 3f");
    // Optimising through the galaxy, whose folder is the same directory, creates no log, because
    // logging is off by default.
    QVERIFY(OptimiseOrder(net.galaxy, plan));
    QVERIFY(!QFile::exists(dir.filePath("permute.log")));

    TPermuter permuter(dir.path());
    // The log file is permute.log inside the folder given to the permuter.
    QCOMPARE(permuter.LogFileName, QDir(dir.path()).filePath("permute.log"));
    permuter.Logging = true;
    permuter.Restart(0, net.plan("1 2"));
    TRoute candidate;
    while (permuter.Next(candidate)) { }
    QFile log(permuter.LogFileName);
    QVERIFY(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two entries give 4 candidates, and each one logs 3 lines: a step header, then one line per
    // entry with an index and a system name.
    QCOMPARE(lines.size(), 4 * 3);
    QCOMPARE(lines[0], QStringLiteral("*******  step 1 ********"));
    QCOMPARE(lines[1], QStringLiteral("0 S1"));
    QCOMPARE(lines[3], QStringLiteral("*******  step 2 ********"));
    QCOMPARE(lines[4], QStringLiteral("0 S2"));
}

void TestPermute::laterWaypointFirstWhenShorter_data()
{
    QTest::addColumn<TOptimiseMethod>("method");
    QTest::newRow("leg table") << TOptimiseMethod::LegTable;
    QTest::newRow("full routes") << TOptimiseMethod::FullRoutes;
}

void TestPermute::laterWaypointFirstWhenShorter()
{
    QFETCH(TOptimiseMethod, method);
    // S0 - S1 - S2 - S3 - S4 - S5: visiting 4 before 2 on the way to 5 goes back and forth.
    LineNet net(6);
    QList<int> progress;
    net.galaxy.OnOptimiseProgress = [&progress](int jumps) { progress << jumps; };
    TOptimiseOptions options;
    options.Method = method;
    // S0 to S5 in a line, with 4 and 2 free between the checked ends. Each progress report is a
    // total in jumps.
    const TRoute result = OptimisePlan(net.galaxy, net.plan("0f 4 2 5f"), options);
    QCOMPARE(Order(result), QStringLiteral("0f 2 4 5f"));
    // The unchanged order first (4 + 2 + 3 jumps), then the better one.
    QCOMPARE(progress, (QList<int> { 9, 5 }));
}

void TestPermute::unchangedShortestOrderRunsTwoPasses()
{
    LineNet net(6);
    TOptimiseStats stats;
    TOptimiseOptions options;
    options.Stats = &stats;
    TRoute segment = net.plan("0f 1 2 3 4 5f");
    QVERIFY(OptimiseOrder(net.galaxy, segment, options));
    QCOMPARE(Order(segment), QStringLiteral("0f 1 2 3 4 5f"));
    // The second pass finds nothing shorter, which ends the run. Four free entries give 16
    // candidates per pass, so 32 in all. Improvements is 1 even though the order is unchanged, so
    // the starting order's measure counts as one.
    QCOMPARE(stats.Passes, 2);
    QCOMPARE(stats.Candidates, 2 * 4 * 4);
    QCOMPARE(stats.Improvements, 1);
}

void TestPermute::shortPlansStayAsTheyAre()
{
    LineNet net(4);
    int calls = 0;
    // None of the plans below may report progress.
    net.galaxy.OnOptimiseProgress = [&calls](int) { ++calls; };

    TRoute one = net.plan("2");
    // A single entry returns false and stays as it is; plans of two or three entries return true
    // unchanged.
    QVERIFY(!OptimiseOrder(net.galaxy, one));
    QCOMPARE(Order(one), QStringLiteral("2"));

    TRoute two = net.plan("3f 0f");
    QVERIFY(OptimiseOrder(net.galaxy, two));
    QCOMPARE(Order(two), QStringLiteral("3f 0f"));

    // One free entry between the anchors leaves nothing to reorder.
    TRoute three = net.plan("0f 3 1f");
    QVERIFY(OptimiseOrder(net.galaxy, three));
    QCOMPARE(Order(three), QStringLiteral("0f 3 1f"));
    QCOMPARE(Order(OptimisePlan(net.galaxy, net.plan("0f 3 1f"))), QStringLiteral("0f 3 1f"));
    QCOMPARE(Order(OptimisePlan(net.galaxy, net.plan("3f 0f"))), QStringLiteral("3f 0f"));
    QCOMPARE(calls, 0);
}

void TestPermute::checkedWaypointSplitsThePlan()
{
    // A line 0..8 with the checked 4 in the middle: 6 and 2 may not cross it, so each side
    // is ordered on its own.
    LineNet net(9);
    // Left of 4, the order 0, 3, 6, 4 takes 3 + 3 + 2 = 8 jumps, against 6 + 3 + 1 = 10 for the
    // planned order. Right of 4, the planned 2 + 5 + 1 = 8 jumps beats 3 + 5 + 6 = 14, so that
    // side stays.
    const TRoute result = OptimisePlan(net.galaxy, net.plan("0f 6 3 4f 2 7 8f"));
    QCOMPARE(Order(result), QStringLiteral("0f 3 6 4f 2 7 8f"));
}

void TestPermute::noCheckedEntryFreesBothEnds()
{
    LineNet net(5);
    const TRoute result = OptimisePlan(net.galaxy, net.plan("2 4 0 3 1"));
    // Any monotone order of the line has 4 jumps; the first found is kept.
    QCOMPARE(FullRouteLength(net.galaxy, result), 5);
    QCOMPARE(result.Count(), 5);
}

void TestPermute::freeLastPlaceAfterLastCheckedEntry()
{
    LineNet net(5);
    // After the checked 0, the free last place lets the entries run 1, 2, 3, 4 in 4 jumps, instead
    // of ending at 3.
    QCOMPARE(Order(OptimisePlan(net.galaxy, net.plan("0f 4 2 1 3"))), QStringLiteral("0f 1 2 3 4"));
    // Unchecked entries before the first checked one have a free first place.
    QCOMPARE(Order(OptimisePlan(net.galaxy, net.plan("3 1 4f"))), QStringLiteral("1 3 4f"));
}

void TestPermute::findsBruteForceOptimumOnGrid()
{
    // A 4 x 4 grid; the start and the end are checked corners, the waypoints scattered.
    Net net(16);
    // Each cell links to its right neighbour and to the one below, making a 4 by 4 grid.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            if (c < 3)
                net.link(r * 4 + c, r * 4 + c + 1);
            if (r < 3)
                net.link(r * 4 + c, (r + 1) * 4 + c);
        }
    net.finish();
    // S15 appears twice: once free, and once as the checked end.
    const TRoute plan = net.plan("0f 15 3 10 12 5 15f");
    const qint32 best = BruteForceBest(net.galaxy, plan);
    const TRoute result = OptimisePlan(net.galaxy, plan);
    QCOMPARE(FullRouteLength(net.galaxy, result), best);
    // The planned order is strictly longer than the best, so matching the best proves the
    // optimiser changed it.
    QVERIFY(best < FullRouteLength(net.galaxy, plan));
}

void TestPermute::unreachableCandidatesKeepTheOrder()
{
    // 5 lies apart: every order with it has a failing leg.
    Net net(6);
    // Only 0 to 4 form a line; S5 has no gate.
    net.line(0, 4);
    net.finish();
    int calls = 0;
    net.galaxy.OnOptimiseProgress = [&calls](int) { ++calls; };
    TOptimiseStats stats;
    TOptimiseOptions options;
    options.Stats = &stats;
    TRoute segment = net.plan("0f 3 5 1 4f");
    QVERIFY(OptimiseOrder(net.galaxy, segment, options));
    QCOMPARE(Order(segment), QStringLiteral("0f 3 5 1 4f"));
    QCOMPARE(calls, 0);
    // The starting order also has a failing leg. There is nothing to report and nothing to
    // improve, so the run stops after one pass.
    QCOMPARE(stats.Passes, 1);
}

void TestPermute::duplicateEntriesAreKept()
{
    LineNet net(5);
    // The same system planned twice in a row, free or checked, stays twice.
    QCOMPARE(Order(OptimisePlan(net.galaxy, net.plan("0f 2 2 4f"))), QStringLiteral("0f 2 2 4f"));
    QCOMPARE(Order(OptimisePlan(net.galaxy, net.plan("0f 0f 4f"))), QStringLiteral("0f 0f 4f"));
    // Apart, a repeated system is ordered like any other, never next to itself.
    const TRoute result = OptimisePlan(net.galaxy, net.plan("0f 3 1 2 3 4f"));
    QCOMPARE(result.Count(), 6);
    QCOMPARE(FullRouteLength(net.galaxy, result), 7);
}

void TestPermute::legTableSolvesOncePerSource()
{
    LineNet net(10);
    TOptimiseStats stats;
    TOptimiseOptions options;
    options.Stats = &stats;
    OptimisePlan(net.galaxy, net.plan("0f 7 2 9 4 5f 8 1 9f"), options);
    QVERIFY(stats.Candidates > 50);
    QVERIFY(stats.Solves > 0);
    // The plan has 8 distinct systems (9 appears twice), so at most one path search is made per
    // system.
    QVERIFY(stats.Solves <= 8); // distinct systems of the plan
}

void TestPermute::legTableEqualsFullRoutesOnRandomPlans()
{
    // A fixed seed makes every trial replay the same nets and plans.
    QRandomGenerator random(20240607);
    for (int trial = 0; trial < 120; ++trial) {
        // Two components joined by random gates inside each; random securities and exclusions.
        const int count = 30;
        Net net(count);
        for (int i = 0; i < count; ++i) {
            // Security takes tenths from 0.0 to 1.0. About one system in twelve is avoided and one
            // in twelve is blocked.
            net.s[std::size_t(i)]->Security = random.bounded(11) / 10.0;
            const int kind = random.bounded(12);
            net.s[std::size_t(i)]->BlockThreshold = kind == 0 ? AvoidedThreshold
                : kind == 1                                   ? BlockedThreshold
                                                              : 1;
        }
        const int split = 24;
        for (int i = 1; i < split; ++i)
            net.link(i, int(random.bounded(i)));
        for (int i = split + 1; i < count; ++i)
            net.link(i, split + int(random.bounded(i - split)));
        for (int k = 0; k < 12; ++k)
            net.link(int(random.bounded(split)), int(random.bounded(split)));
        net.finish();
        net.galaxy.SecurityPreference = quint8(random.bounded(3));

        TRoute plan;
        // Plans have 2 to 7 entries, and systems may repeat. Each entry is checked with a chance
        // of one in three.
        const int size = 2 + int(random.bounded(6));
        for (int i = 0; i < size; ++i)
            plan.Add(net.s[std::size_t(random.bounded(count))], 2, random.bounded(3) == 0);

        QList<int> progressTable, progressFull;
        TOptimiseOptions options;
        net.galaxy.OnOptimiseProgress = [&progressTable](int jumps) { progressTable << jumps; };
        const QString byTable = Order(OptimisePlan(net.galaxy, plan, options));
        options.Method = TOptimiseMethod::FullRoutes;
        net.galaxy.OnOptimiseProgress = [&progressFull](int jumps) { progressFull << jumps; };
        const QString byFull = Order(OptimisePlan(net.galaxy, plan, options));
        const QByteArray where = QStringLiteral("trial %1, plan %2").arg(trial).arg(Order(plan)).toUtf8();
        // Both methods must give the same order and the same sequence of progress reports.
        QVERIFY2(byTable == byFull, where.constData());
        QVERIFY2(progressTable == progressFull, where.constData());
    }
}

void TestPermute::legTableMatchesTheReference_data()
{
    QTest::addColumn<QString>("plan"); // names joined by "|"; "*" checks an entry
    QTest::addColumn<int>("preference");
    QTest::addColumn<QStringList>("avoided");
    QTest::addColumn<QStringList>("blocked");
    const QString across = QStringLiteral("Aldera*|Tarn|Brisk|Pyke|Kell|Glint|Umber|Hestra|Old Harbor|Sable Rock*");
    QTest::newRow("shortest") << across << 2 << QStringList() << QStringList();
    QTest::newRow("prefer high") << across << 0 << QStringList() << QStringList();
    QTest::newRow("prefer low") << across << 1 << QStringList() << QStringList();
    QTest::newRow("avoided and blocked") << across << 0 << QStringList { "Lumen" } << QStringList { "Kell" };
    QTest::newRow("region cut off") << across << 2 << QStringList() << QStringList { "Lumen", "Kell" };
    QTest::newRow("unreachable waypoint")
        << "Aldera*|Tarn|Vesk|Pyke|Glint|Mirth*" << 2 << QStringList() << QStringList();
    QTest::newRow("blocked destination")
        << "Aldera*|Tarn|Glint|Pyke|Mirth*" << 1 << QStringList() << QStringList { "Mirth" };
    QTest::newRow("checked waypoints split")
        << "Aldera*|Tarn|Glint|Mirth*|Brisk|Umber|Hestra|Noll*" << 0 << QStringList() << QStringList();
    QTest::newRow("free last place")
        << "Aldera*|Tarn|Glint|Pyke|Brisk|Umber" << 2 << QStringList { "Mirth" } << QStringList();
    QTest::newRow("no checked entry") << "Tarn|Glint|Pyke|Aldera|Brisk|Umber" << 1 << QStringList() << QStringList();
    QTest::newRow("duplicates") << "Aldera*|Tarn|Glint|Tarn|Brisk|Glint|Noll*" << 2 << QStringList() << QStringList();
    QTest::newRow("unreachable with a free last place")
        << "Aldera*|Vesk|Tarn|Wold|Glint" << 2 << QStringList() << QStringList();
    QTest::newRow("fourteen free")
        << "Aldera*|Tarn|Brisk|Pyke|Kell|Glint|Umber|Hestra|Old Harbor|Noll|Ivel|Rask|Esk|J5-M0T|Marl|Sable Rock*"
        << 1 << QStringList { "Mirth" } << QStringList();
}

void TestPermute::legTableMatchesTheReference()
{
    QFETCH(QString, plan);
    QFETCH(int, preference);
    QFETCH(QStringList, avoided);
    QFETCH(QStringList, blocked);
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    u.g().SecurityPreference = quint8(preference);
    for (const QString& name : avoided)
        u.sys(name)->BlockThreshold = AvoidedThreshold;
    for (const QString& name : blocked)
        u.sys(name)->BlockThreshold = BlockedThreshold;
    TRoute route;
    for (const QString& token : plan.split(QLatin1Char('|'))) {
        const bool fixed = token.endsWith(QLatin1Char('*'));
        route.Add(u.sys(fixed ? token.chopped(1) : token), 2, fixed);
    }
    // Everything a user sees of a run: the order, its jumps and each progress report.
    const auto run = [&](TOptimiseMethod method) {
        TOptimiseStats stats;
        TOptimiseOptions options;
        options.Method = method;
        options.Stats = &stats;
        QStringList seen;
        u.g().OnOptimiseProgress = [&seen](int jumps) { seen << QString::number(jumps); };
        const TRoute result = OptimisePlan(u.g(), route, options);
        // The callback captures the local seen, so it is cleared before the lambda returns.
        u.g().OnOptimiseProgress = nullptr;
        QStringList names;
        for (const TRoute::Line& line : result.Systems)
            names << line.Entry->System->Name + (line.Entry->Fixed ? QStringLiteral("*") : QString());
        return QStringList { names.join(QLatin1Char('|')), QString::number(FullRouteLength(u.g(), result)),
            seen.join(QLatin1Char(' ')),
            QStringLiteral("%1 candidates, %2 passes").arg(stats.Candidates).arg(stats.Passes) };
    };
    const QStringList reference = run(TOptimiseMethod::FullRoutes);
    // The leg table must match the full-route method on all four strings.
    QCOMPARE(run(TOptimiseMethod::LegTable), reference);
}

void TestPermute::routingChangesDuringRunReachRemainingCandidates()
{
    // 0-1-2-3 low security in a ring with 4-5-6 high security; the preference turns to prefer high
    // part-way through, so later candidates are measured with other legs.
    const auto run = [](TOptimiseMethod method) {
        Net net(7);
        for (int i = 0; i < 7; ++i)
            net.s[std::size_t(i)]->Security = i < 4 ? 0.1 : 0.9;
        net.line(0, 6);
        net.link(6, 0);
        net.link(1, 5);
        net.finish();
        int calls = 0;
        TOptimiseOptions options;
        options.Method = method;
        // On the seventh ProcessEvents call the run switches to prefer high and blocks S4. The leg
        // table must then measure the remaining candidates with the new legs, just as full routes
        // do.
        options.ProcessEvents = [&] {
            if (++calls == 7) {
                net.galaxy.SecurityPreference = PreferHigh;
                net.s[4]->BlockThreshold = BlockedThreshold;
            }
        };
        QList<int> progress;
        net.galaxy.OnOptimiseProgress = [&progress](int jumps) { progress << jumps; };
        const QString order = Order(OptimisePlan(net.galaxy, net.plan("0f 3 5 2 6 1f"), options));
        return order + QStringLiteral(" / ") + QString::number(progress.size());
    };
    // Both the final order and the number of progress reports must agree.
    QCOMPARE(run(TOptimiseMethod::LegTable), run(TOptimiseMethod::FullRoutes));
}

void TestPermute::errorKeepsEveryEntry()
{
    LineNet net(6);
    int calls = 0;
    QStringList errors;
    TOptimiseOptions options;
    // The third ProcessEvents call throws. The exception reaches OnError as text, and
    // OptimiseOrder still returns true.
    options.ProcessEvents = [&calls] {
        if (++calls == 3)
            throw std::runtime_error("interrupted");
    };
    options.OnError = [&errors](const QString& text) { errors << text; };
    TRoute segment = net.plan("0f 4 2 3 5f");
    QVERIFY(OptimiseOrder(net.galaxy, segment, options));
    QCOMPARE(errors, QStringList { QStringLiteral("p:1 s:3 t:0 idx:1") });
    // After the error, every entry is still present, the ends stay in place, and the middle holds
    // 2, 3 and 4 in some order.
    QCOMPARE(segment.Count(), 5);
    QCOMPARE(segment.Systems.front().Entry->System, net.s[0]);
    QCOMPARE(segment.Systems.back().Entry->System, net.s[5]);
    QStringList middle = Order(segment).split(QLatin1Char(' ')).mid(1, 3);
    middle.sort();
    QCOMPARE(middle, (QStringList { "2", "3", "4" }));
}

void TestPermute::statusTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Seconds are padded to two digits with three decimals. 5123 ms reads 05.123, and 65007 ms
    // reads 65.007, with no split into minutes.
    QTest::newRow("zero") << qint64(0) << QStringLiteral("优化航线使用了00.000秒");
    QTest::newRow("seconds") << qint64(5123) << QStringLiteral("优化航线使用了05.123秒");
    QTest::newRow("over a minute") << qint64(65007) << QStringLiteral("优化航线使用了65.007秒");
}

void TestPermute::statusTexts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(OptimiseTimeText(ms), text);
    // Neither text depends on the row: one is fixed, and the other shows the best jump count it is
    // given.
    QCOMPARE(OptimisingText(), QStringLiteral("optimizing.."));
    QCOMPARE(OptimiseProgressText(12), QStringLiteral("optimizing, current best: 12"));
}

QTEST_GUILESS_MAIN(TestPermute)
#include "tst_permute.moc"
