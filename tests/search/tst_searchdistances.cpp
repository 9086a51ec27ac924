// Jump counts of a whole list against one PathLength per row: the same numbers under every
// preference, with avoided and blocked systems, in fewer solves, and the planner's route untouched.
#include "routing/uRoute.h"
#include "search/uSearchDistances.h"
#include "searchfixture.h"

#include <QTest>

using namespace searchdistances;

namespace {

// Collects every system object in the order the galaxy's container iterates them.
std::vector<TSystem*> AllSystems(const TGalaxy& g)
{
    std::vector<TSystem*> systems;
    for (const auto& e : g.Systems)
        systems.push_back(e.Object);
    return systems;
}

} // namespace

class TestSearchDistances : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a preference, the name of a system to avoid and one to block (empty for
    // none), and whether one sweep is expected. Only the shortest preference with no avoided
    // system expects one sweep.
    void sameAsPathLength_data()
    {
        QTest::addColumn<int>("preference");
        QTest::addColumn<QString>("avoided");
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("oneSweep");
        QTest::newRow("shortest") << int(PreferShortest) << ""
                                  << "" << true;
        QTest::newRow("shortest, a blocked system") << int(PreferShortest) << ""
                                                    << "Kell" << true;
        QTest::newRow("shortest, an avoided system") << int(PreferShortest) << "Lumen"
                                                     << "" << false;
        QTest::newRow("high") << int(PreferHigh) << ""
                              << "" << false;
        QTest::newRow("low, both") << int(PreferLow) << "Galloway"
                                   << "Mirth" << false;
    }
    void sameAsPathLength()
    {
        QFETCH(int, preference);
        QFETCH(QString, avoided);
        QFETCH(QString, blocked);
        QFETCH(bool, oneSweep);
        SearchUniverse u;
        TGalaxy& g = u.g();
        g.SecurityPreference = quint8(preference);
        if (!avoided.isEmpty())
            u.sys(avoided)->BlockThreshold = AvoidedThreshold;
        if (!blocked.isEmpty())
            u.sys(blocked)->BlockThreshold = BlockedThreshold;
        // Every system twice: repeated systems cost no further solve.
        std::vector<TSystem*> from = AllSystems(g);
        const std::size_t distinct = from.size();
        from.insert(from.end(), from.begin(), from.end());
        // A one-entry route is kept during each call and checked afterwards, proving that
        // PathLengthsTo leaves RouteList untouched.
        g.RouteList.Add(QStringLiteral("Aldera"), u.sys(QStringLiteral("Aldera")));
        for (TSystem* reference :
            { u.sys(QStringLiteral("Tarn")), u.sys(QStringLiteral("Aldera")), u.sys(QStringLiteral("Vesk")),
                u.sys(blocked.isEmpty() ? QStringLiteral("Old Harbor") : blocked) }) {
            TDistanceStats stats;
            const std::vector<qint32> lengths = PathLengthsTo(g, reference, from, &stats);
            QCOMPARE(g.RouteList.Count(), 1); // the planner's route stays
            QCOMPARE(stats.OneSweep, oneSweep);
            // A one-sweep run needs no extra solves; otherwise at most one fewer solve than there
            // are distinct systems, however often a system repeats.
            QVERIFY(stats.Solves <= (oneSweep ? 0 : int(distinct) - 1));
            // Every entry, repeats included, must equal the single-row PathLength from that system
            // to the reference.
            for (std::size_t i = 0; i < from.size(); ++i)
                QVERIFY2(lengths[i] == PathLength(g, from[i], reference),
                    qPrintable(QStringLiteral("%1 to %2").arg(from[i]->Name, reference->Name)));
            g.RouteList.Clear();
            g.RouteList.Add(QStringLiteral("Aldera"), u.sys(QStringLiteral("Aldera")));
        }
    }

    // JumpsTo gives PathLength minus one, 0 for the reference itself, and NoJumps for a null
    // entry, an unreachable system such as Vesk, or a null reference.
    void jumpsAsTheListsShowThem()
    {
        SearchUniverse u;
        TSystem* aldera = u.sys(QStringLiteral("Aldera"));
        TSystem* brisk = u.sys(QStringLiteral("Brisk"));
        TSystem* vesk = u.sys(QStringLiteral("Vesk"));
        std::vector<TSystem*> from { aldera, brisk, vesk, nullptr, aldera };
        const qint32 toBrisk = PathLength(u.g(), aldera, brisk) - 1;
        QVERIFY(toBrisk > 0);
        QCOMPARE(JumpsTo(u.g(), aldera, from), (std::vector<qint32> { 0, toBrisk, NoJumps, NoJumps, 0 }));
        QCOMPARE(JumpsTo(u.g(), nullptr, from), std::vector<qint32>(5, NoJumps));
        QCOMPARE(JumpsText(NoJumps), QStringLiteral("-"));
        QCOMPARE(JumpsText(3), QStringLiteral("3"));
        // Before routing is released nothing is reachable, as PathLength says.
        u.g().Graph->SetSuspended(true);
        QCOMPARE(JumpsTo(u.g(), aldera, from), (std::vector<qint32> { 0, NoJumps, NoJumps, NoJumps, 0 }));
    }

    // Five entries but only three distinct systems, and the reference Aldera is among them. Under
    // PreferHigh this takes exactly 2 solves, one each for Mirth and Tarn.
    void oneSolvePerDistinctSystem()
    {
        SearchUniverse u;
        u.g().SecurityPreference = PreferHigh;
        const std::vector<TSystem*> from { u.sys(QStringLiteral("Mirth")), u.sys(QStringLiteral("Tarn")),
            u.sys(QStringLiteral("Mirth")), u.sys(QStringLiteral("Tarn")), u.sys(QStringLiteral("Aldera")) };
        TDistanceStats stats;
        PathLengthsTo(u.g(), u.sys(QStringLiteral("Aldera")), from, &stats);
        QCOMPARE(stats.Solves, 2);
        QVERIFY(!stats.OneSweep);
    }
};

QTEST_GUILESS_MAIN(TestSearchDistances)
#include "tst_searchdistances.moc"
