// Orders over a segment's legs: the exact search against every order, the stronger moves and the
// lower bound, on made-up legs and through the optimiser on the tiny universe.
#include "routing/uOrderSearch.h"
#include "routing/uPermute.h"
#include "routing/uRoute.h"

#include "planfixture.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

// Random legs between count entries, one way differing from the other; about one in fail legs
// has no route.
TOrderLegs RandomLegs(QRandomGenerator& random, int count, int head, int tail, int fail)
{
    // The table is row-major, so the leg from a to b sits at a * count + b. Leg costs fall in 1 to
    // 30. With fail 0 every leg between two different entries gets a cost. Otherwise a leg stays
    // failed when bounded(fail) returns 0; with fail 3, that is about a third of the legs.
    TOrderLegs legs;
    legs.Count = count;
    legs.Head = head;
    legs.Tail = tail;
    // Every leg starts failed, so the diagonal (an entry to itself) never gets a cost.
    legs.Legs.assign(std::size_t(count) * std::size_t(count), TOrderLegs::FailedLeg);
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            if (a != b && (fail == 0 || random.bounded(fail) != 0))
                legs.Legs[std::size_t(a * count + b)] = 1 + random.bounded(30);
    return legs;
}

// The smallest sum over every order that keeps the anchors in place; FailedLeg when none has a route.
qint64 BruteForce(const TOrderLegs& legs)
{
    // Only the places between the Head and Tail anchors are permuted. They start sorted, so
    // next_permutation visits every order before returning false. With count 10 and both anchors,
    // that is 8! = 40320 orders.
    std::vector<int> order(std::size_t(legs.Count));
    std::iota(order.begin(), order.end(), 0);
    // The result stays FailedLeg unless some order has a reachable total.
    qint64 best = TOrderLegs::FailedLeg;
    do {
        const qint64 total = legs.Total(order);
        if (TOrderLegs::Reachable(total))
            best = std::min(best, total);
    } while (std::next_permutation(order.begin() + legs.Head, order.end() - legs.Tail));
    return best;
}

// Every entry once, the anchors in place.
bool IsOrderOf(const TOrderLegs& legs, std::vector<int> order)
{
    // The order is taken by value because it is sorted here. The order must have Count places, 0
    // at the front when Head is set, and Count - 1 at the back when Tail is set.
    if (int(order.size()) != legs.Count || (legs.Head && order.front() != 0)
        || (legs.Tail && order.back() != legs.Count - 1))
        return false;
    // After sorting, a true order of the entries reads 0, 1, ..., Count - 1, so a repeated or
    // missing index fails.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < legs.Count; ++i)
        if (order[std::size_t(i)] != i)
            return false;
    return true;
}

std::vector<int> Identity(int count)
{
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Joins the system names with '|', so two routes compare equal only when their orders match.
QString Names(const TRoute& route)
{
    QStringList names;
    for (const TRoute::Line& line : route.Systems)
        names << line.Entry->System->Name;
    return names.join(QLatin1Char('|'));
}

} // namespace

class TestOrderSearch : public QObject {
    Q_OBJECT

private slots:
    void exactMatchesEveryOrder_data();
    void exactMatchesEveryOrder();
    void exactKeepsAnEquallyShortPreferredOrder();
    void strongerMovesAndBoundHold_data();
    void strongerMovesAndBoundHold();
    void optimiserProvesTheBestOrder_data();
    void optimiserProvesTheBestOrder();
    void exactNeverLongerThanSingleMoves();
    void largeSegmentGetsABound();
    void stopKeepsTheOrderFoundSoFar();
    void qualityTexts_data();
    void qualityTexts();
};

void TestOrderSearch::exactMatchesEveryOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    QTest::addColumn<int>("fail");
    QTest::newRow("both anchors") << 10 << 1 << 1 << 0;
    QTest::newRow("free last place") << 9 << 1 << 0 << 0;
    QTest::newRow("free first place") << 9 << 0 << 1 << 0;
    QTest::newRow("no anchor") << 8 << 0 << 0 << 0;
    QTest::newRow("legs without routes") << 9 << 1 << 1 << 3;
    QTest::newRow("mostly without routes") << 8 << 1 << 1 << 2;
    // The smallest case: 4 entries with both anchors leave 2 free places, so there are 2 orders.
    QTest::newRow("two free") << 4 << 1 << 1 << 0;
}

void TestOrderSearch::exactMatchesEveryOrder()
{
    QFETCH(int, count);
    QFETCH(int, head);
    QFETCH(int, tail);
    QFETCH(int, fail);
    // The seed depends on the row's values, so every row replays the same legs each run.
    QRandomGenerator random(quint32(count * 100 + head * 10 + tail + fail * 1000));
    for (int trial = 0; trial < 15; ++trial) {
        const TOrderLegs legs = RandomLegs(random, count, head, tail, fail);
        const qint64 best = BruteForce(legs);
        // stopped starts true, so the check below proves that ExactOrder clears it.
        bool stopped = true;
        // The empty stop callback lets the search run to completion.
        const std::vector<int> order = ExactOrder(legs, Identity(count), {}, stopped);
        QVERIFY(!stopped);
        // When no order is reachable, ExactOrder returns an empty order.
        if (!TOrderLegs::Reachable(best)) {
            QVERIFY(order.empty());
            continue;
        }
        QVERIFY(IsOrderOf(legs, order));
        QCOMPARE(legs.Total(order), best);
        // Given the optimum, LowerBound must not exceed it.
        QVERIFY(LowerBound(legs, best) <= best);
    }
}

void TestOrderSearch::exactKeepsAnEquallyShortPreferredOrder()
{
    // Every leg one jump: every order is as short as any, so the preferred one stays.
    TOrderLegs legs;
    legs.Count = 7;
    legs.Head = legs.Tail = 1;
    // 7 * 7 = 49 legs, all of 1 jump, so each order of 6 legs totals 6.
    legs.Legs.assign(49, 1);
    const std::vector<int> preferred { 0, 4, 2, 5, 1, 3, 6 };
    bool stopped = false;
    QCOMPARE(ExactOrder(legs, preferred, {}, stopped), preferred);
    // A shorter order replaces it.
    legs.Legs[std::size_t(0 * 7 + 1)] = 0;
    const std::vector<int> better = ExactOrder(legs, preferred, {}, stopped);
    QCOMPARE(better[1], 1);
    QCOMPARE(legs.Total(better), 5);
}

void TestOrderSearch::strongerMovesAndBoundHold_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    QTest::newRow("both anchors, 10") << 10 << 1 << 1;
    QTest::newRow("free last place, 9") << 9 << 1 << 0;
    QTest::newRow("no anchor, 9") << 9 << 0 << 0;
    // Sixty entries are too many for BruteForce; that row checks the bound only against the result
    // (see the count guard below).
    QTest::newRow("both anchors, 60") << 60 << 1 << 1;
}

void TestOrderSearch::strongerMovesAndBoundHold()
{
    QFETCH(int, count);
    QFETCH(int, head);
    QFETCH(int, tail);
    QRandomGenerator random(quint32(count + head * 7 + tail * 13));
    for (int trial = 0; trial < 5; ++trial) {
        const TOrderLegs legs = RandomLegs(random, count, head, tail, 0);
        std::vector<int> order = Identity(count);
        const qint64 start = legs.Total(order);
        std::vector<qint64> reported;
        // Improvement runs for about 30 ms from the identity order. Each reported total is
        // collected, so the test can check that the reports never rise and that the last one is
        // the final total.
        ImproveOrder(legs, order, std::chrono::steady_clock::now() + std::chrono::milliseconds(30), {},
            [&reported](qint64 total) { reported.push_back(total); });
        QVERIFY(IsOrderOf(legs, order));
        const qint64 total = legs.Total(order);
        QVERIFY(total <= start);
        // is_sorted over the reversed list holds only when the reports never increase from first
        // to last.
        QVERIFY(!reported.empty() && std::is_sorted(reported.rbegin(), reported.rend()));
        QCOMPARE(reported.back(), total);
        const qint64 bound = LowerBound(legs, total);
        // With fail 0 every leg costs at least 1 jump, and the bound must be positive.
        QVERIFY(bound > 0);
        QVERIFY(bound <= total);
        if (count <= 10)
            QVERIFY(bound <= BruteForce(legs));
    }
}

void TestOrderSearch::optimiserProvesTheBestOrder_data()
{
    QTest::addColumn<QString>("plan"); // names joined by "|"; "*" checks an entry
    // The rows name 0 as prefer high, 1 as prefer low and 2 as shortest.
    QTest::addColumn<int>("preference");
    QTest::addColumn<QStringList>("avoided");
    QTest::newRow("prefer high") << "Aldera*|Tarn|Brisk|Pyke|Kell|Glint|Umber|Hestra|Sable Rock*" << 0
                                 << QStringList();
    QTest::newRow("prefer low") << "Noll*|Aldera|Brisk|Lumen|Kell|Esk|Marl|Rask|Glint*" << 1 << QStringList();
    QTest::newRow("prefer low, free last place")
        << "Aldera*|Tarn|Brisk|Pyke|Kell|Glint|Umber|Hestra|Old Harbor" << 1 << QStringList();
    QTest::newRow("prefer high, avoided") << "Mirth*|Aldera|Umber|Jorvik|Fennick|Orrin|Ivel|Esk|Pell*" << 0
                                          << QStringList { "Lumen", "Galloway" };
    QTest::newRow("shortest, no checked entry")
        << "Tarn|Glint|Pyke|Aldera|Brisk|Umber|Noll" << 2 << QStringList();
}

void TestOrderSearch::optimiserProvesTheBestOrder()
{
    QFETCH(QString, plan);
    QFETCH(int, preference);
    QFETCH(QStringList, avoided);
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    TGalaxy& g = u.g();
    g.SecurityPreference = quint8(preference);
    for (const QString& name : avoided)
        u.sys(name)->BlockThreshold = AvoidedThreshold;
    TRoute route;
    std::vector<TSystem*> systems;
    for (const QString& token : plan.split(QLatin1Char('|'))) {
        const bool fixed = token.endsWith(QLatin1Char('*'));
        systems.push_back(u.sys(fixed ? token.chopped(1) : token));
        route.Add(systems.back(), 2, fixed);
    }
    // Every order of the free entries, each leg by its own route.
    const int head = route.Entry(0)->Fixed ? 1 : 0;
    const int tail = route.Entry(route.Count() - 1)->Fixed ? 1 : 0;
    TOrderLegs legs;
    legs.Count = route.Count();
    legs.Head = head;
    legs.Tail = tail;
    for (TSystem* from : systems)
        for (TSystem* to : systems) {
            // PathLength counts the systems on a path, so a path of 4 systems is 3 jumps. A value
            // under 2 (the same system, or no path) becomes a failed leg.
            const qint32 length = from == to ? -1 : PathLength(g, from, to);
            legs.Legs.push_back(length < 2 ? TOrderLegs::FailedLeg : length - 1);
        }
    const qint64 best = BruteForce(legs);
    QVERIFY(TOrderLegs::Reachable(best));

    // single uses the default options, which are the single moves only.
    const TRoute single = OptimisePlan(g, route);
    TOptimiseStats stats;
    TOptimiseOptions options;
    options.Exact = true;
    options.Stats = &stats;
    const TRoute exact = OptimisePlan(g, route, options);
    // FullRouteLength also counts systems, so subtracting 1 gives the jumps that BruteForce
    // summed.
    QCOMPARE(FullRouteLength(g, exact) - 1, best);
    // No open segment means the exact search proved every segment, and the quality text is then
    // the proven one.
    QCOMPARE(stats.OpenSegments, 0);
    QCOMPARE(OptimiseQualityText(stats, qint32(best)), QStringLiteral("最优"));
    // The single moves' order stays when it is among the best.
    if (FullRouteLength(g, single) - 1 == best)
        QCOMPARE(Names(exact), Names(single));
}

void TestOrderSearch::exactNeverLongerThanSingleMoves()
{
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    TGalaxy& g = u.g();
    // Only systems with a path from Aldera are used, so every segment has a route.
    TSystem* start = u.sys(QStringLiteral("Aldera"));
    std::vector<TSystem*> reached;
    for (const auto& e : g.Systems)
        if (e.Object != start && PathLength(g, start, e.Object) > 0)
            reached.push_back(e.Object);
    // The largest round uses 18 free entries plus reached[18] as the checked end, which needs 19
    // systems.
    QVERIFY(reached.size() >= 19);
    QRandomGenerator random(18);
    int shorter = 0;
    for (int free : { 9, 11, 13, 15, 18 }) {
        std::shuffle(reached.begin(), reached.end(), random);
        // Each round picks one of the three preferences at random.
        g.SecurityPreference = quint8(random.bounded(3));
        TRoute route;
        route.Add(start, 0, true);
        for (int i = 0; i < free; ++i)
            route.Add(reached[std::size_t(i)], 2, false);
        route.Add(reached[std::size_t(free)], 1, true);
        const qint32 single = FullRouteLength(g, OptimisePlan(g, route));
        TOptimiseStats stats;
        TOptimiseOptions options;
        options.Exact = true;
        options.Stats = &stats;
        QList<int> progress;
        // The callback is cleared after the exact run, so the next round's single-move run does
        // not add to progress.
        g.OnOptimiseProgress = [&progress](int jumps) { progress << jumps; };
        const qint32 exact = FullRouteLength(g, OptimisePlan(g, route, options));
        g.OnOptimiseProgress = nullptr;
        QVERIFY(exact > 0);
        QVERIFY(exact <= single);
        QCOMPARE(stats.OpenSegments, 0);
        QCOMPARE(progress.last(), exact - 1); // the last report is the result
        shorter += exact < single ? 1 : 0;
    }
    QVERIFY(shorter > 0); // the single moves miss the best order somewhere
}

void TestOrderSearch::largeSegmentGetsABound()
{
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    TGalaxy& g = u.g();
    TSystem* start = u.sys(QStringLiteral("Aldera"));
    std::vector<TSystem*> reached;
    for (const auto& e : g.Systems)
        if (e.Object != start && PathLength(g, start, e.Object) > 0)
            reached.push_back(e.Object);
    QVERIFY(reached.size() >= 24);
    QRandomGenerator random(24);
    std::shuffle(reached.begin(), reached.end(), random);
    // 23 free entries after a checked start, with the last place free. The test expects a bound
    // and accepts either the proven text or a percentage.
    g.SecurityPreference = PreferHigh;
    TRoute route;
    route.Add(start, 0, true);
    for (int i = 0; i < 23; ++i)
        route.Add(reached[std::size_t(i)], 2, false);
    const qint32 single = FullRouteLength(g, OptimisePlan(g, route));
    TOptimiseStats stats;
    TOptimiseOptions options;
    options.Exact = true;
    // The improvement step is limited to 100 ms.
    options.ImproveMilliseconds = 100;
    options.Stats = &stats;
    const TRoute result = OptimisePlan(g, route, options);
    QCOMPARE(result.Count(), route.Count());
    const qint32 jumps = FullRouteLength(g, result) - 1;
    QVERIFY(jumps >= 0);
    // The result's full length (jumps + 1) must not exceed the single-move result.
    QVERIFY(jumps + 1 <= single);
    QVERIFY(stats.Bounded);
    QVERIFY(stats.BoundGap >= 0 && stats.BoundGap < jumps); // the bound is above 0 and not above the result
    const QString quality = OptimiseQualityText(stats, jumps);
    QVERIFY2(
        quality == QStringLiteral("最优") || quality.endsWith(QStringLiteral(" % above the best possible")),
        qPrintable(quality));
}

void TestOrderSearch::stopKeepsTheOrderFoundSoFar()
{
    TinyUniverse u;
    QVERIFY2(u.ok(), qPrintable(u.error));
    TGalaxy& g = u.g();
    TRoute route;
    // Only the first entry is checked (Count() is 0 when it is added), so the last place is free.
    for (const char* name : { "Aldera", "Tarn", "Brisk", "Pyke", "Kell", "Glint", "Umber", "Hestra", "Noll" })
        route.Add(u.sys(QString::fromLatin1(name)), 2, route.Count() == 0);
    // The single moves run to their end, the exact search is stopped at its first question.
    TOptimiseStats counted;
    // The first run only counts how many candidates the single moves ask about.
    TOptimiseOptions count;
    count.Stats = &counted;
    const QString single = Names(OptimisePlan(g, route, count));
    qint64 asked = 0;
    TOptimiseStats stats;
    TOptimiseOptions options;
    options.Exact = true;
    options.Stats = &stats;
    // Stop answers false for as many questions as the single moves asked, then true. The single
    // moves therefore finish, and the exact search stops at once.
    options.Stop = [&] { return ++asked > counted.Candidates; };
    QCOMPARE(Names(OptimisePlan(g, route, options)), single);
    QVERIFY(asked > counted.Candidates);
    // A stopped exact search gives no bound, and the quality text is then empty.
    QVERIFY(!stats.Bounded);
    QCOMPARE(OptimiseQualityText(stats, 10), QString());
}

void TestOrderSearch::qualityTexts_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("bounded");
    QTest::addColumn<int>("jumps");
    QTest::addColumn<QString>("text");
    // An open segment count of 0 gives the proven text regardless of the gap.
    QTest::newRow("proven") << 0 << 0 << true << 40 << QStringLiteral("最优");
    // The percentages shown agree with the gap taken over jumps minus gap, rounded up. For
    // example, 1 over 39 is about 2.6 %, shown as 3, and 10 over 100 is exactly 10 %.
    QTest::newRow("rounded up") << 1 << 1 << true << 40 << QStringLiteral("≤ 3 % above the best possible");
    QTest::newRow("exact percent") << 2 << 10 << true << 110
                                   << QStringLiteral("≤ 10 % above the best possible");
    // No bound, or a jump count of -1 for no route, gives an empty text.
    QTest::newRow("no bound") << 1 << 0 << false << 40 << QString();
    QTest::newRow("no route") << 0 << 0 << true << -1 << QString();
}

void TestOrderSearch::qualityTexts()
{
    QFETCH(int, open);
    QFETCH(int, gap);
    QFETCH(bool, bounded);
    QFETCH(int, jumps);
    QFETCH(QString, text);
    TOptimiseStats stats;
    stats.OpenSegments = open;
    stats.BoundGap = gap;
    stats.Bounded = bounded;
    QCOMPARE(OptimiseQualityText(stats, jumps), text);
}

QTEST_GUILESS_MAIN(TestOrderSearch)
#include "tst_ordersearch.moc"
