// The nearest station of every other region: the candidates and their market test, ties, regions
// whose first candidate cannot be reached, one solve against one PathLength per candidate, the round
// trip, the start list's messages, and the galaxy's route left as it was.
#include "analysis/uClosestRegions.h"
#include "analysisfixture.h"
#include "routing/uPlan.h"
#include "routing/uRoute.h"

#include <QTest>

namespace {

QStringList RowTexts(const std::vector<TClosestRow>& rows)
{
    QStringList texts;
    for (const TClosestRow& row : rows)
        texts << QStringLiteral("%1|%2|%3|%4")
                     .arg(row.Region->Name, row.System->Name)
                     .arg(row.Jumps)
                     .arg(row.Station->Name);
    return texts;
}

// Home (the start S), and around it: Split whose first station system is cut off, Far with a farther
// system first and then two at equal distance, Mid whose nearer system has a station without a
// market first, Odd with a station of unknown operation.
struct Around : TBuiltGalaxy {
    TSystem* s;
    Around()
    {
        TRegion* home = Region("Home");
        s = System(home, "S");
        TSystem* h2 = System(home, "H2");
        Station(h2, "H2 market", marketOperation);

        TRegion* split = Region("Split");
        TSystem* x1 = System(split, "X1");
        TSystem* x2 = System(split, "X2");
        Station(x1, "X1 market", marketOperation);
        Station(x2, "X2 market", marketOperation);

        TRegion* far = Region("Far");
        TSystem* f3 = System(far, "F3"); // first in order, but three systems away
        TSystem* f1 = System(far, "F1");
        TSystem* f2 = System(far, "F2");
        Station(f3, "F3 market", marketOperation);
        Station(f1, "F1 market", marketOperation);
        Station(f2, "F2 market", marketOperation);

        TRegion* mid = Region("Mid");
        TSystem* m1 = System(mid, "M1");
        TSystem* m2 = System(mid, "M2");
        Station(m1, "M1 plain", plainOperation);
        Station(m1, "M1 market", marketOperation);
        Station(m2, "M2 market", marketOperation);

        TSystem* o1 = System(Region("Odd"), "O1");
        Station(o1, "O1 unknown", nullptr);

        Gate(s, h2);
        Gate(s, f1);
        Gate(s, f2);
        Gate(f1, f3);
        Gate(f3, f2);
        Gate(h2, m1);
        Gate(m1, m2);
        Gate(m2, x2);
        Gate(s, o1);
        Open();
    }
};

} // namespace

class TestClosestRegions : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<bool>("marketOnly");
        QTest::addColumn<bool>("marketService");
        QTest::addColumn<QStringList>("rows");
        // Split: X1 cannot be reached, so X2 takes the row. Far: F1 replaces F3 (3), and F2 at the
        // same 2 does not replace F1. Mid: without the market test M1's first station.
        QTest::newRow("any station") << false << true
                                     << QStringList { "Split|X2|5|X2 market", "Far|F1|2|F1 market",
                                            "Mid|M1|3|M1 plain", "Odd|O1|2|O1 unknown" };
        // With it, M1 is no candidate although its second station has a market.
        QTest::newRow("market only") << true << true
                                     << QStringList { "Split|X2|5|X2 market", "Far|F1|2|F1 market",
                                            "Mid|M2|4|M2 market", "Odd|O1|2|O1 unknown" };
        // Without a known market service only the station of unknown operation passes.
        QTest::newRow("no market service") << true << false << QStringList { "Odd|O1|2|O1 unknown" };
    }

    void rows()
    {
        QFETCH(bool, marketOnly);
        QFETCH(bool, marketService);
        QFETCH(QStringList, rows);
        Around g;
        if (!marketService)
            g.galaxy.MarketService = nullptr;
        TAnalysisSolver solver;
        QCOMPARE(RowTexts(Analyse(g.galaxy, solver, g.s, marketOnly)), rows);
    }

    // A start in a region from which no other region can be reached lists nothing.
    void isolatedStart()
    {
        TTinyWithStations tiny;
        QVERIFY2(tiny.ok(), qPrintable(tiny.error));
        TAnalysisSolver solver;
        QVERIFY(Analyse(tiny.g(), solver, tiny.sys("Vesk"), false).empty());
        QVERIFY(Analyse(tiny.g(), solver, nullptr, false).empty());
        // From the other side, the unreachable region has no row either.
        const QStringList rows = RowTexts(Analyse(tiny.g(), solver, tiny.sys("Aldera"), false));
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().startsWith(QString::fromUtf8("天穹星域|Mirth|")));
    }

    // One solve from the start gives the rows of one PathLength per candidate.
    void oneSolveEqualsPathLength_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("preference");
        QTest::addColumn<bool>("marketOnly");
        QTest::newRow("Aldera shortest") << "Aldera" << int(PreferShortest) << false;
        QTest::newRow("Tarn prefer high") << "Tarn" << int(PreferHigh) << true;
        QTest::newRow("Lumen prefer low") << "Lumen" << int(PreferLow) << false;
    }

    void oneSolveEqualsPathLength()
    {
        QFETCH(QString, start);
        QFETCH(int, preference);
        QFETCH(bool, marketOnly);
        TTinyWithStations tiny;
        QVERIFY(tiny.ok());
        TGalaxy& g = tiny.g();
        g.SecurityPreference = quint8(preference);
        TSystem* from = tiny.sys(start);
        TAnalysisSolver solver;
        const std::vector<TClosestRow> rows = Analyse(g, solver, from, marketOnly);
        QVERIFY(!rows.empty());
        // The reference: every candidate's own PathLength, the same choice rule.
        std::vector<TClosestRow> expected;
        for (const auto& e : g.Systems) {
            TSystem* q = e.Object;
            if (q->Region == from->Region || q->Stations.empty()
                || (marketOnly && !StationPassesMarketFilter(g, *q->Stations.front())))
                continue;
            const qint32 length = PathLength(g, from, q);
            auto it
                = std::ranges::find_if(expected, [q](const TClosestRow& r) { return r.Region == q->Region; });
            if (it == expected.end())
                expected.push_back({ q->Region, q, q->Stations.front(), length });
            else if (length >= 0 && (it->Jumps < 0 || length < it->Jumps))
                *it = { q->Region, q, q->Stations.front(), length };
        }
        std::erase_if(expected, [](const TClosestRow& r) { return r.Jumps < 0; });
        QCOMPARE(RowTexts(rows), RowTexts(expected));
    }

    // The analyses solve on their own state: the current route, its flags and Unreachable stay.
    void routeUntouched()
    {
        TTinyWithStations tiny;
        QVERIFY(tiny.ok());
        TGalaxy& g = tiny.g();
        TSystem* const plan[] = { tiny.sys("Aldera"), tiny.sys("Tarn") };
        std::vector<TSystem*> rows;
        QVERIFY(BuildCurrentRoute(g, plan, rows));
        QStringList before;
        for (int i = 0; i < g.RouteList.Count(); ++i)
            before << g.RouteList.Key(i);
        const TJump* taken = tiny.sys("Aldera")->JumpTo(rows[1]);
        QVERIFY(taken && taken->OnRoute);

        TAnalysisSolver solver;
        QVERIFY(!Analyse(g, solver, tiny.sys("Vesk"), false).size());
        QVERIFY(!Analyse(g, solver, tiny.sys("Galloway"), false).empty());

        QStringList after;
        for (int i = 0; i < g.RouteList.Count(); ++i)
            after << g.RouteList.Key(i);
        QCOMPARE(after, before);
        QVERIFY(!g.Unreachable);
        QVERIFY(taken->OnRoute);
    }

    // Three selected rows give five plan lines: the start, the three stations' systems, the start.
    void planTrip()
    {
        Around g;
        TAnalysisSolver solver;
        const std::vector<TClosestRow> rows = Analyse(g.galaxy, solver, g.s, false);
        QVERIFY(rows.size() >= 3);
        std::vector<TStation*> stations { rows[0].Station, rows[2].Station, rows[3].Station };
        const std::vector<TTripEntry> trip = PlanTrip(g.s, stations);
        QStringList lines;
        for (const TTripEntry& entry : trip)
            lines << QStringLiteral("%1|%2|%3").arg(entry.Text, entry.System->Name).arg(entry.Fixed);
        QCOMPARE(
            lines, (QStringList { "S|S|1", "X2 market|X2|0", "M1 plain|M1|0", "O1 unknown|O1|0", "S|S|1" }));

        TPlan plan;
        plan.Assign(TripPlanEntries(trip));
        QCOMPARE(plan.Count(), 5);
        QVERIFY(plan.At(0).Fixed && !plan.At(1).Fixed && plan.At(4).Fixed);
        QCOMPARE(plan.At(2).System, rows[2].System);
        // The planner shows the stations' names; the start shows its own.
        QCOMPARE(plan.At(1).Text, QString("X2 market"));
        QVERIFY(plan.At(0).Text.isEmpty() && plan.At(4).Text.isEmpty());

        QVERIFY(PlanTrip(g.s, {}).empty());
        QVERIFY(PlanTrip(nullptr, stations).empty());
    }

    void startChoice_data()
    {
        QTest::addColumn<int>("entry"); // -1 none, else index into the start list
        QTest::addColumn<bool>("inspected");
        QTest::addColumn<QString>("search"); // system name or message
        QTest::addColumn<QString>("trip");
        QTest::newRow("nothing selected") << -1 << true << NoStartMessage << NoStartMessage;
        QTest::newRow("selected system, none shown")
            << 0 << false << NoCurrentSystemMessage << NoStartMessage;
        QTest::newRow("selected system") << 0 << true << "Wold"
                                         << "Wold";
        QTest::newRow("character somewhere") << 1 << false << "Zeph"
                                             << "Zeph";
        QTest::newRow("character without system")
            << 2 << true << CharacterWithoutSystemMessage << CharacterWithoutSystemMessage;
        QTest::newRow("added system") << 3 << false << "Aldera"
                                      << "Aldera";
    }

    void startChoice()
    {
        QFETCH(int, entry);
        QFETCH(bool, inspected);
        QFETCH(QString, search);
        QFETCH(QString, trip);
        TTinyWithStations tiny;
        QVERIFY(tiny.ok());
        TGalaxy& g = tiny.g();
        g.Characters.Clear();
        g.Characters.Add("Ana=Zeph", new TCharacterLocation { "Ana", tiny.sys("Zeph"), false });
        g.Characters.Add("Bo=", new TCharacterLocation { "Bo", nullptr, false });
        std::vector<TStartEntry> entries = StartEntries(g);
        QCOMPARE(entries.size(), std::size_t(3));
        QCOMPARE(entries[0].Text, QString::fromUtf8(SelectedSystemEntryText));
        QCOMPARE(entries[2].Text, QString("Bo"));
        entries.push_back(SystemStartEntry(tiny.sys("Aldera")));
        const TStartEntry* chosen = entry < 0 ? nullptr : &entries[std::size_t(entry)];
        TSystem* shown = inspected ? tiny.sys("Wold") : nullptr;
        auto text = [](const TStartChoice& c) { return c.System ? c.System->Name : c.Message; };
        QCOMPARE(text(SearchStart(chosen, shown)), search);
        QCOMPARE(text(TripStart(chosen, shown)), trip);
    }

    void sorting()
    {
        Around g;
        TAnalysisSolver solver;
        std::vector<TClosestRow> rows = Analyse(g.galaxy, solver, g.s, false);
        SortClosestRows(rows, TClosestColumn::Jumps, false);
        QCOMPARE(rows.front().Jumps, 5);
        QCOMPARE(rows.back().System->Name, QString("O1")); // equal jumps keep their order: F1 before O1
        SortClosestRows(rows, TClosestColumn::Station, true);
        QCOMPARE(rows.front().Station->Name, QString("F1 market"));
        SortClosestRows(rows, TClosestColumn::Region, true);
        QCOMPARE(rows.front().Region->Name, QString("Far"));
    }
};

QTEST_GUILESS_MAIN(TestClosestRegions)
#include "tst_closestregions.moc"
