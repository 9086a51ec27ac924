// The station search's rules on the tiny universe: the statement, the service filter, the user's
// own stations and the sort by jumps.
#include "search/uStationSearch.h"
#include "searchfixture.h"

#include <QTest>

using namespace stationsearch;
using searchcriteria::TOperator;

namespace {

// Keeps only the text before the first blank of each station name, so "Aldera IV - Moon 2 - ..."
// compares as "Aldera". A name without a blank comes back whole, and the order of the input is
// kept.
QStringList Names(const std::vector<TStation*>& stations)
{
    QStringList names;
    for (const TStation* station : stations)
        names << station->Name.section(QLatin1Char(' '), 0, 0);
    return names;
}

} // namespace

class TestStationSearch : public QObject {
    Q_OBJECT

private slots:
    // Checks four things in turn: empty criteria are refused, services alone build only the fixed
    // head, OR criteria add one bound clause, and a hostile name stays a bound value.
    void statementAndServices()
    {
        SearchUniverse u;
        // The fixed lines that every built statement starts with. Criteria, when any are set, add
        // one more line after these and never change them.
        const QStringList head { QStringLiteral(
                                     "SELECT STAT.StationID, STAT.StationName, STAT.OperationID, "
                                     "STAT.CorporationID, STAT.SolarSystemID, CORP.CorporationName"),
            QStringLiteral("FROM stations                 STAT"),
            QStringLiteral("    ,corporations             CORP"),
            QStringLiteral("    ,solarsystems             SOL"),
            QStringLiteral("WHERE CORP.corporationID = STAT.corporationID"),
            QStringLiteral("AND   SOL.SolarSystemID  = STAT.SolarSystemID") };
        TStationCriteria c;
        TSqlStatement s;
        QString error;
        // A default TStationCriteria has no name, region, security or services, so building fails
        // and the reason comes back through error.
        QVERIFY(!BuildStationStatement(c, s, &error));
        QCOMPARE(error, QStringLiteral("no search criteria selected"));

        // Services alone: no criteria part; every station offering both (operation 1 offers 1 and 2).
        c.Services = { u.g().Services[0], u.g().Services[1] };
        QVERIFY(BuildStationStatement(c, s, &error));
        QCOMPARE(s.Lines, head);
        const std::vector<TStation*> found = RunStationStatement(u.g(), s, c.Services);
        QVERIFY(!found.empty());
        for (const TStation* station : found)
            QVERIFY(OffersServices(station->Operation, c.Services));
        // The number of rows the statement returns must equal the number of stations in the whole
        // universe whose operation offers both services. The service filter therefore neither
        // drops nor adds stations.
        QCOMPARE(int(found.size()),
            int(std::count_if(u.g().Stations->begin(), u.g().Stations->end(),
                [&](const auto& e) { return OffersServices(e.Object->Operation, c.Services); })));
        // A station with no operation offers no services, whatever list is asked for.
        QVERIFY(!OffersServices(nullptr, c.Services));

        // Criteria combine by OR; services still apply to every row.
        c.Name = QStringLiteral("Moon 1");
        c.Region = u.sys(QStringLiteral("Mirth"))->Region;
        c.SecurityOp = TOperator::Less;
        c.Security = QStringLiteral("0.5");
        c.Or = true;
        // With QLocale::c() the text "0.5" becomes the bound integer 5, and it is compared against
        // 10*SOL.security. A system at 0.4 gives 4 < 5 and matches; one at 0.5 gives 5 and does
        // not.
        QVERIFY(BuildStationStatement(c, s, &error, QLocale::c()));
        QCOMPARE(s.Lines,
            head
                + QStringList { QStringLiteral(
                    "AND (STAT.stationName like ? \nOR\nSOL.regionID = ? \nOR\n10*SOL.security < ? )") });
        // The values follow the order of the placeholders: the name wrapped in % for LIKE, then
        // the region ID, then the security in tenths.
        QCOMPARE(s.Values, (QVariantList { QStringLiteral("%Moon 1%"), c.Region->ID, 5 }));
        for (const TStation* station : RunStationStatement(u.g(), s, c.Services))
            QVERIFY(OffersServices(station->Operation, c.Services));
        // With the services cleared, FindStations returns the stations whose name contains "Moon
        // 1", or that lie in Mirth's region, or whose security is below 0.5. Names reduces each
        // row to its system name.
        c.Services.clear();
        QCOMPARE(Names(FindStations(u.g(), c, &error, QLocale::c())),
            (QStringList { QStringLiteral("Aldera"), QStringLiteral("Galloway"), QStringLiteral("Mirth"),
                QStringLiteral("Tarn"), QStringLiteral("Vesk") }));

        // A name with a quote or an SQL fragment is only text.
        TStationCriteria hostile;
        // The quote and the "or 1=1" go in as a bound LIKE value, so no station matches, rather
        // than every station.
        hostile.Name = QStringLiteral("\" or 1=1 --");
        QVERIFY(FindStations(u.g(), hostile, &error).empty());
    }

    // A station with a note and two groups is listed once and counted once; one with only a note is
    // listed but not counted; one with only a group is listed and counted.
    void myStations()
    {
        SearchUniverse u;
        u.query(QStringLiteral(
            "insert into officeGroups (ID, name, color) values (0, 'trade', 0), (1, 'home', 0)"));
        u.query(QStringLiteral("insert into stationOffices (stationID, officeGroupID) values "
                               "(60000001, 0), (60000001, 1), (60000005, 1)"));
        u.query(QStringLiteral("insert into stationNotes (stationID, stationNote) values "
                               "(60000001, 'HQ'), (60000003, 'only a note'), (69999999, 'gone')"));
        // The universe is read again after the inserts, so the loaded data carry the new groups
        // and notes before MyStations is asked.
        u.load();
        const TMyStations mine = MyStations(u.g(), u.custom->Db());
        // The count is 2, for 60000001 and 60000005, the stations with at least one group.
        // 60000003 has only a note, and the note on 69999999 adds nothing.
        QCOMPARE(mine.Count, 2);
        QStringList rows;
        for (const TMyStationRow& row : mine.Rows)
            rows << MyStationRowTexts(row).join(QLatin1Char('|'));
        // Each row joins four fields with '|': system, full station name, group names joined by ",
        // " in the order trade then home, and the note. An empty group or note cell reads as a
        // single blank.
        QCOMPARE(rows,
            (QStringList {
                QStringLiteral("Aldera|Aldera IV - Moon 2 - Solari Navy Assembly Plant|trade, home|HQ"),
                QStringLiteral(
                    "Galloway|Galloway II - Moon 3 - Brightwater Logistics Trading Post| |only a note"),
                QStringLiteral("Tarn|Tarn III - Moon 1 - Vey Holdings Depot|home| ") }));
    }

    // Checks that jump counts stored from Galloway sort both ways and that stations with no route
    // get NoJumps.
    void sortByJumps()
    {
        SearchUniverse u;
        std::vector<TStation*> stations;
        for (const auto& e : *u.g().Stations)
            stations.push_back(e.Object);
        // Writes each station's jump count from Galloway into its JumpScratch. The last checks
        // show a station in Galloway's own system at 0 and station 60000006 at NoJumps.
        StoreJumps(u.g(), u.sys(QStringLiteral("Galloway")), stations);
        for (const bool ascending : { true, false }) {
            // stable_sort keeps the current order for stations with equal counts. The descending
            // pass starts from the ascending result.
            std::stable_sort(
                stations.begin(), stations.end(), [ascending](const TStation* a, const TStation* b) {
                    return CompareStations(*a, *b, QStringLiteral("跳跃数"), ascending) < 0;
                });
            // Galloway and Vesk swap ends when ascending flips, so the flag reverses the whole
            // order.
            QCOMPARE(
                Names(stations).first(), ascending ? QStringLiteral("Galloway") : QStringLiteral("Vesk"));
            QCOMPARE(Names(stations).last(), ascending ? QStringLiteral("Vesk") : QStringLiteral("Galloway"));
            // Neighbouring JumpScratch values must never decrease ascending and never increase
            // descending.
            for (std::size_t i = 1; i < stations.size(); ++i)
                QVERIFY(ascending ? stations[i - 1]->JumpScratch <= stations[i]->JumpScratch
                                  : stations[i - 1]->JumpScratch >= stations[i]->JumpScratch);
        }
        QCOMPARE(u.g().StationByID(60000006)->JumpScratch, searchdistances::NoJumps);
        QCOMPARE(u.g().StationByID(60000003)->JumpScratch, 0);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStationSearch)
#include "tst_stationsearch.moc"
