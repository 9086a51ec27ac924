// Filling the galaxy from the map and custom databases.
#include "base/uDatabase.h"
#include "mapview/uColors.h"
#include "model/uGalaxy.h"
#include "model/uSchema.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Exec(const QSqlDatabase& db, const QStringList& statements)
{
    // All statements run in one transaction that is committed at the end. An empty list only opens
    // and commits it, as happens with no custom rows.
    TTransaction transaction(db);
    for (const QString& sql : statements)
        RunQuery(db, sql);
    transaction.Commit();
}

// A hand-made universe: two regions (one without colour), three constellations, five systems.
const QStringList kSmallMap = {
    "insert into factions values (500001, 'Guild')",
    "insert into factions values (500002, 'Order')",
    "insert into corporations values (1000002, 'zeta works')",
    "insert into corporations values (1000001, 'Alpha Mining')",
    "insert into corporations values (1000003, 'beta yards')",
    "insert into factionCorporations values (1000001, 500002)",
    "insert into factionCorporations values (1000001, 500001)",
    "insert into factionCorporations values (1000003, 999999)",
    "insert into divisions values (1, 'Security')",
    "insert into stationServices values (1, 'Repair')",
    "insert into stationServices values (2, '市场')",
    "insert into stationServices values (4, '市场')",
    "insert into stationOperationServices values (10, 1)",
    "insert into stationOperationServices values (10, 4)",
    "insert into implants values (1, 'Eye', 'perception', 3)",
    "insert into corporationImplants values (1000001, 1, 2)",
    "insert into corporationImplants values (1234567, 1, 3)",
    "insert into corporationImplants values (1000001, 77, 3)",
    "insert into regions values (10000001, 'Core', 255)",
    "insert into regions values (10000002, '边境', 0)",
    "insert into constellations values (20000001, 'Inner', 0, 0, 0, 10000001, '500001')",
    "insert into constellations values (20000002, 'Outer', 0, 0, 0, 10000002, '')",
    "insert into constellations values (20000003, 'Far', 0, 0, 0, 10000002, 'x')",
    "insert into solarSystems values (30000001, 'Home', 20000001, 10000001, -100, 5, 50, 0.9, '500001', 1.5)",
    "insert into solarSystems values (30000002, 'West', 20000001, 10000001, -300, 0, 0, 0.5, NULL, 0.2)",
    "insert into solarSystems values (30000004, 'East', 20000002, 10000002, 100, 1, 300, -0.2, '', 3.0)",
    "insert into solarSystems values (30000005, '8-4GQM', 20000003, 10000002, 0, -7, 100, 0.0, 'abc', 1.0)",
    "insert into solarSystems values (30000006, 'New Eden', 20000003, 10000002, 0, 2, 100, 0.45, '500002', "
    "1.0)",
};

struct Universe {
    // dir is declared before the connections, so it is destroyed after them and both databases
    // close before the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<TDbConnection> map, custom;

    explicit Universe(const QStringList& rows = kSmallMap, const QStringList& customRows = {})
    {
        QString error;
        // Both databases are created fresh, then given their schema and only then their rows. A
        // test's extra statement therefore comes after kSmallMap and can alter or drop the tables
        // the schema made.
        map = TDbConnection::Open(dir.filePath("map.db"), TOpenMode::CreateIfMissing, &error);
        custom = TDbConnection::Open(dir.filePath("custom.db"), TOpenMode::CreateIfMissing, &error);
        Exec(map->Db(), schema::mapCreateStatements());
        Exec(custom->Db(), schema::customCreateStatements());
        Exec(map->Db(), rows);
        Exec(custom->Db(), customRows);
    }

    std::unique_ptr<TGalaxy> load(QStringList* statuses = nullptr, QStringList* logs = nullptr,
        TGalaxy::TLoadParts parts = TGalaxy::TLoadParts::Everything)
    {
        // Each call builds a new galaxy on the same two connections, so several loads from one
        // Universe do not share model state.
        auto galaxy = std::make_unique<TGalaxy>(QString());
        galaxy->MapConnection = map->Db();
        galaxy->CustomConnection = custom->Db();
        if (statuses)
            galaxy->Observer.ShowStatus = [statuses](const QString& s) { *statuses << s; };
        if (logs)
            galaxy->Observer.WriteLog = [logs](const QString& s) { *logs << s; };
        galaxy->Load(parts);
        return galaxy;
    }
};

QString LoadError(Universe& u, TGalaxy::TLoadParts parts = TGalaxy::TLoadParts::Everything)
{
    try {
        // The message of any std::exception from the load is returned. An empty string means the
        // load succeeded.
        u.load(nullptr, nullptr, parts);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestGalaxyLoad : public QObject {
    Q_OBJECT

private slots:
    void statusTextsAndTimingLinesInOrder()
    {
        Universe u;
        QStringList statuses, logs;
        u.load(&statuses, &logs);
        // There is one status per step, ten in all, ending with the systems.
        QCOMPARE(statuses,
            QStringList({ "载入分组..", "载入势力..", "载入公司..", "载入部门..", "载入设施..", "载入服务..",
                "载入植入体..", "载入星域..", "载入星座..", "载入星系.." }));
        const QStringList steps { "载入分组", "载入势力", "载入公司", "载入部门", "载入设施", "载入服务",
            "载入植入体", "载入星域", "载入星座" };
        // The first nine steps each log one timing line. The systems step adds a query line and a
        // process line before its own total, giving 12 lines.
        QCOMPARE(logs.size(), steps.size() + 3);
        // Times are matched as mm:ss.zzz.
        const QString time = QStringLiteral("\\d\\d:\\d\\d\\.\\d\\d\\d");
        for (int i = 0; i < steps.size(); ++i)
            QVERIFY2(QRegularExpression("^" + steps[i] + "使用了" + time + "秒$").match(logs[i]).hasMatch(),
                qPrintable(logs[i]));
        QVERIFY(QRegularExpression("^ >system query took " + time + "$").match(logs[9]).hasMatch());
        QVERIFY(QRegularExpression("^ >system process took " + time + "$").match(logs[10]).hasMatch());
        QVERIFY(QRegularExpression("^载入星系使用了" + time + "秒$").match(logs[11]).hasMatch());
    }

    void mapOnlyLoadSkipsReferenceData()
    {
        Universe u;
        auto everything = u.load();
        auto galaxy = std::make_unique<TGalaxy>(QString());
        galaxy->MapConnection = u.map->Db();
        galaxy->CustomConnection = u.custom->Db();
        QStringList statuses;
        galaxy->Observer.ShowStatus = [&statuses](const QString& s) { statuses << s; };
        // A map-only load runs just the regions, constellations and systems steps. The reference
        // lists stay empty, but each system gets the same coordinates and region as in the full
        // load.
        galaxy->Load(TGalaxy::TLoadParts::MapOnly);
        QCOMPARE(statuses, QStringList({ "载入星域..", "载入星座..", "载入星系.." }));
        QVERIFY(galaxy->Corporations.IsEmpty());
        QVERIFY(galaxy->Factions.IsEmpty());
        QCOMPARE(galaxy->SystemCount, everything->SystemCount);
        for (const auto& e : everything->Systems) {
            const TSystem* twin = galaxy->SystemByID(e.Object->ID);
            QVERIFY(twin);
            QCOMPARE(twin->MapX, e.Object->MapX);
            QCOMPARE(twin->MapY, e.Object->MapY);
            QCOMPARE(twin->Region->ID, e.Object->Region->ID);
        }
    }

    void referenceData()
    {
        Universe u;
        auto g = u.load();
        // Sorted case-insensitively, the placeholder last with the "%d=%s" key.
        QCOMPARE(g->Corporations.Count(), 4);
        QCOMPARE(g->Corporations.Key(0), QStringLiteral("Alpha Mining"));
        QCOMPARE(g->Corporations.Key(1), QStringLiteral("beta yards"));
        QCOMPARE(g->Corporations.Key(2), QStringLiteral("zeta works"));
        // The placeholder's key starts with "-", which would sort before any letter, so its place
        // at index 3 shows it sits outside the sorted order.
        QCOMPARE(g->Corporations.Key(3), QStringLiteral("-1=unknown"));
        QCOMPARE(g->Corporations[3]->ID, -1);
        QCOMPARE(g->Corporations[3]->Faction, nullptr);
        // The first factionCorporations row wins; an unknown faction leaves none.
        QCOMPARE(g->Corporations[0]->Faction->Name, QStringLiteral("Order"));
        QCOMPARE(g->Corporations[1]->Faction, nullptr);
        QCOMPARE(g->Corporations[2]->Faction, nullptr);
        QCOMPARE(g->Factions.Key(0), QStringLiteral("500001=Guild"));
        // The later of two market services wins.
        QVERIFY(g->MarketService);
        QCOMPARE(g->MarketService->ID, 4);
        // Operation 10 has rows for services 1 and 4, which combine into the mask 1 | 4 = 5.
        QCOMPARE(g->OperationByID(10)->Services, 5);
        // Offers of unknown implant types are skipped; unknown corporations leave none.
        QCOMPARE(g->ImplantOffers.Count(), 2);
        QCOMPARE(g->ImplantTypes[0]->OfferCount, 2);
        QCOMPARE(g->ImplantOffers[0]->Corporation->Name, QStringLiteral("Alpha Mining"));
        QCOMPARE(g->ImplantOffers[1]->Corporation, nullptr);
        QCOMPARE(g->ImplantOffers[1]->Level, 3);
    }

    void regionsConstellationsAndSystems()
    {
        Universe u;
        auto g = u.load();
        TColorObj scheme;
        scheme.ResetToDefaults();
        QCOMPARE(g->Regions.Find("Core")->Colour, 255);
        // A region stored with colour 0 takes the scheme's default "System" colour instead.
        QCOMPARE(g->Regions.Find("边境")->Colour, scheme.GetColor("System"));
        QCOMPARE(g->Constellations.Find("Inner")->FactionName, QStringLiteral("Guild"));
        // Constellation faction texts "500001", "" and "x" give Guild, -1 and -1.
        QCOMPARE(g->Constellations.Find("Outer")->FactionID, -1);
        QCOMPARE(g->Constellations.Find("Far")->FactionID, -1);
        QCOMPARE(g->Regions.Find("边境")->Constellations.size(), std::size_t(2));

        QCOMPARE(g->SystemCount, 5);
        // The IDs run from 30000001 to 30000006 with 30000003 missing: six slots and five systems.
        QCOMPARE(g->SystemSlots.size(), std::size_t(6));
        QCOMPARE(g->SystemByID(30000003), nullptr);
        TSystem* west = g->SystemByID(30000002);
        TSystem* east = g->SystemByID(30000004);
        // X runs from -300 (West) to 100 (East), so these two map to 0 and 1000000.
        QCOMPARE(west->MapX, 0);
        QCOMPARE(east->MapX, 1000000);
        QCOMPARE(west->MapY, 0); // smallest Z
        QCOMPARE(east->MapY, 1000000); // largest Z
        // Y runs from -7 to 5, and 30000005 has the -7.
        QCOMPARE(g->SystemByID(30000005)->MapHeight, 0); // smallest Y
        QCOMPARE(g->MapBounds, (TIntRect { 0, 0, 1000000, 1000000 }));
        // Faction texts that are "500001" parse to that ID; NULL, "" and "abc" give -1.
        QCOMPARE(g->SystemByID(30000001)->FactionID, 500001);
        QCOMPARE(west->FactionID, -1);
        QCOMPARE(east->FactionID, -1);
        QCOMPARE(g->SystemByID(30000005)->FactionID, -1);
        QCOMPARE(g->SystemByName("New Eden")->Region->Name, QStringLiteral("边境"));
        QCOMPARE(g->SystemByName("new eden"), nullptr); // exact match only
        // Home has 1.5 and New Eden has 1.0; the extremes are West's 0.2 and East's 3.0.
        QCOMPARE(g->MinLuminosity, 0.2);
        QCOMPARE(g->MaxLuminosity, 3.0);
        // An empty custom database leaves no groups and no notes.
        for (const auto& e : g->Systems) {
            QVERIFY(e.Object->Groups.empty());
            QVERIFY(e.Object->Note.isEmpty());
            // The block threshold defaults to 1 when no custom row sets it.
            QCOMPARE(e.Object->BlockThreshold, 1);
        }
    }

    void userDataJoinsTheLoad()
    {
        Universe u(kSmallMap,
            { "insert into groups (ID, name, description) values (3, 'trade', 'hubs')",
                "insert into groups (ID, name, description) values (1, 'home', '')",
                "insert into systemGroups values (30000001, 3)",
                "insert into systemGroups values (30000001, 1)",
                "insert into systemGroups values (30000003, 1)",
                "insert into systemGroups values (30000002, 9)",
                "insert into systemNotes values (30000002, 0, 0, 'first')",
                "insert into systemNotes values (30000002, 0, 0, 'second')",
                "insert into systemNotes values (39999999, 0, 0, 'nowhere')",
                "insert into officeGroups values (2, 'mine', 65280)" });
        auto g = u.load();
        QCOMPARE(g->Groups.Count(), 2);
        // Groups are inserted with IDs 3 then 1 but come out ordered by ID and keyed by the ID
        // string.
        QCOMPARE(g->Groups[0]->ID, 1); // ID order
        QCOMPARE(g->Groups.Key(1), QStringLiteral("3"));
        QCOMPARE(g->Groups[1]->Description, QStringLiteral("hubs"));
        const auto& groups = g->SystemByID(30000001)->Groups;
        QCOMPARE(groups.size(), std::size_t(2));
        // The system's groups keep the systemGroups row order (3, then 1), so trade comes first.
        QCOMPARE(groups[0]->Name, QStringLiteral("trade"));
        // Rows for the unknown system 30000003 and the unknown group 9 are skipped without an
        // error, and so is the note for 39999999.
        QVERIFY(g->SystemByID(30000002)->Groups.empty()); // unknown group skipped
        QCOMPARE(g->SystemByID(30000002)->Note, QStringLiteral("second")); // last row wins
        QCOMPARE(g->OfficeGroups[0]->Colour, 65280);
    }

    void brokenDataStopsTheLoad_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("expected");
        // The load for routing reads no constellations and no coordinates; every other check holds.
        QTest::addColumn<bool>("routing");
        // Each row adds one statement after kSmallMap. The load must fail with a message that
        // holds every expected part, compared without regard to case.
        QTest::newRow("missing region")
            << "insert into solarSystems values (30000007, 'Lost', 20000001, 10000009, 0, 0, 0, 0.5, '', 1)"
            << QStringList { "uGalaxy", "30000007", "Lost", "10000009" } << true;
        QTest::newRow("missing constellation")
            << "insert into solarSystems values (30000007, 'Adrift', 20000099, 10000001, 0, 0, 0, 0.5, '', 1)"
            << QStringList { "uGalaxy", "30000007", "Adrift", "20000099" } << false;
        QTest::newRow("missing column") << "alter table solarSystems drop column luminosity"
                                        << QStringList { "solarSystems", "luminosity" } << true;
        QTest::newRow("missing table")
            << "drop table stationServices" << QStringList { "stationServices" } << true;
        // Keys the model relies on: present, within range, once each.
        const QString system
            = "insert into solarSystems values (%1, '%2', 20000001, 10000001, %3, 0, %4, 0.5, '', 1)";
        // Even 2147483647, which fits in 32 bits, is rejected as out of range.
        QTest::newRow("largest 32-bit system ID")
            << system.arg("2147483647", "Far", "0", "0")
            << QStringList { "solarSystems", "2147483647", "range" } << true;
        // 4324967297 does not fit in 32 bits.
        QTest::newRow("64-bit system ID") << system.arg("4324967297", "Wide", "0", "0")
                                          << QStringList { "solarSystems", "4324967297", "range" } << true;
        QTest::newRow("system ID below the range")
            << system.arg("5", "Low", "0", "0") << QStringList { "system ID 5,", "range" } << true;
        QTest::newRow("system without ID") << system.arg("NULL", "Anon", "0", "0")
                                           << QStringList { "solarSystems", "solarSystemID" } << true;
        QTest::newRow("system twice")
            << system.arg("30000002", "West again", "0", "0") << QStringList { "30000002", "twice" } << true;
        QTest::newRow("region without ID") << "insert into regions values (NULL, 'Nowhere', 0)"
                                           << QStringList { "regions", "regionID", "Nowhere" } << true;
        QTest::newRow("region twice") << "insert into regions values (10000001, 'Core again', 1)"
                                      << QStringList { "regions", "10000001", "twice" } << true;
        QTest::newRow("constellation twice")
            << "insert into constellations values (20000001, 'Inner again', 0, 0, 0, 10000001, '')"
            << QStringList { "constellations", "20000001", "twice" } << false;
        // 1e999 is too large for a double and is read as infinity, here on the X axis.
        QTest::newRow("infinite coordinate")
            << system.arg("30000007", "Edge", "1e999", "0")
            << QStringList { "30000007", "Edge", "outside the map" } << false;
        // -1e308 is finite, on the Z axis, but the load still reports it outside the map.
        // Coordinate checks are not routing checks, so the routing load accepts it.
        QTest::newRow("absurd coordinate") << system.arg("30000007", "Abyss", "0", "-1e308")
                                           << QStringList { "30000007", "Abyss", "outside the map" } << false;
        // With no systems at all the load fails instead of producing an empty map.
        QTest::newRow("no systems") << "delete from solarSystems" << QStringList { "no systems" } << true;
    }
    void brokenDataStopsTheLoad()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, expected);
        QFETCH(bool, routing);
        Universe u(kSmallMap + QStringList { statement });
        // Both loads run on the same databases. For rows marked false, the routing load must
        // succeed, since it never reads the broken data.
        for (const auto parts : { TGalaxy::TLoadParts::Everything, TGalaxy::TLoadParts::RoutingOnly }) {
            const QString error = LoadError(u, parts);
            if (parts == TGalaxy::TLoadParts::RoutingOnly && !routing) {
                QVERIFY2(error.isEmpty(), qPrintable(error));
                continue;
            }
            for (const QString& part : expected)
                QVERIFY2(error.contains(part, Qt::CaseInsensitive), qPrintable(error));
        }
    }

    // The tool's lighter load for routes keeps every system with what a route uses and prints.
    void routingLoadKeepsWhatRoutesUse()
    {
        // The routing load keeps every system and region but no constellations. Name, region,
        // security, its colour and list position must match the full load, so lists built from
        // either line up.
        Universe u;
        auto full = u.load();
        auto routing = u.load(nullptr, nullptr, TGalaxy::TLoadParts::RoutingOnly);
        QCOMPARE(routing->SystemCount, full->SystemCount);
        QCOMPARE(routing->Regions.Count(), full->Regions.Count());
        QCOMPARE(routing->Constellations.Count(), 0);
        for (const auto& e : full->Systems) {
            const TSystem* s = routing->SystemByID(e.Object->ID);
            QVERIFY(s);
            QCOMPARE(s->Name, e.Object->Name);
            QCOMPARE(s->Region->Name, e.Object->Region->Name);
            QCOMPARE(s->Security, e.Object->Security);
            QCOMPARE(s->SecurityColour, e.Object->SecurityColour);
            QCOMPARE(s->ListIndex, e.Object->ListIndex);
            QCOMPARE(s->Constellation, nullptr);
        }
    }

    void tinyFixtureLoadsEverySystem()
    {
        QString error;
        auto map
            = TDbConnection::Open(testsupport::fixtureDir() + "/map.db", TOpenMode::ExistingOnly, &error);
        auto custom
            = TDbConnection::Open(testsupport::fixtureDir() + "/custom.db", TOpenMode::ExistingOnly, &error);
        QVERIFY2(map && custom, qPrintable(error));
        TGalaxy g { QString() };
        g.MapConnection = map->Db();
        g.CustomConnection = custom->Db();
        g.Load();
        // The counts are compared with direct SQL counts, so no row of the fixture may be dropped
        // by the load.
        QCOMPARE(g.SystemCount, QueryScalar(map->Db(), "select count(1) from solarSystems").toInt());
        QCOMPARE(g.Regions.Count(), QueryScalar(map->Db(), "select count(1) from regions").toInt());
        for (const auto& e : g.Systems) {
            QCOMPARE(g.SystemByID(e.Object->ID), e.Object);
            // Every system must land inside the 0..1000000 square on both axes.
            QVERIFY(e.Object->MapX >= 0 && e.Object->MapX <= 1000000);
            QVERIFY(e.Object->MapY >= 0 && e.Object->MapY <= 1000000);
        }
        QCOMPARE(g.MapBounds.Left, 0);
        QCOMPARE(g.MapBounds.Bottom, 1000000);
    }
};

// Runs the tests with a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestGalaxyLoad)
#include "tst_galaxyload.moc"
