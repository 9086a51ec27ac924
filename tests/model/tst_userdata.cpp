// The user data store on a real custom database: notes, groups, office groups, agent notes,
// blocks, routes, the region colour, and saves that fail half-way.
#include "base/uDatabase.h"
#include "model/uGalaxy.h"
#include "model/uSchema.h"
#include "model/uUserData.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace userdata;

namespace {

// Text a user may type: every character but the double quote must survive every store unchanged
// (system notes and group names keep the double quote too).
const QString HostileText = QStringLiteral("it's 100% %s %d \\n back\\slash; drop table systemNotes; --\n"
                                           "第二行 ?? :name $1 ' or 1=1 -- \t end");

// A custom database in a temporary folder, created from the custom schema.
struct Store {
    // Declared before conn, so it is destroyed after it: the connection closes before the
    // temporary folder and its database file are removed.
    QTemporaryDir dir;
    std::unique_ptr<TDbConnection> conn;

    // Each test gets its own empty database. By default it is custom.db built from the custom
    // schema; regionColour passes the map schema and map.db instead.
    explicit Store(const QStringList& createStatements = schema::customCreateStatements(),
        const QString& file = QStringLiteral("custom.db"))
    {
        QString error;
        // On failure conn stays null and error holds the reason. qFatal then ends the whole test
        // process, not just the current test.
        conn = TDbConnection::Open(dir.filePath(file), TOpenMode::CreateIfMissing, &error);
        if (!conn)
            qFatal("cannot open the test database: %s", qPrintable(error));
        RunQuery(db(), QStringLiteral("PRAGMA synchronous = OFF")); // a throw-away file needs no flushes
        // The create statements run in list order, so each table exists before any later statement
        // that needs it.
        for (const QString& sql : createStatements)
            RunQuery(db(), sql);
    }
    // Store, World, the save functions and the load functions all reach the same file through this
    // one handle, so what a save writes is what a later load reads.
    QSqlDatabase db() const { return conn->Db(); }
    void exec(const QString& sql, const QVariantList& values = {}) const { RunQuery(db(), sql, values); }
    // Reads the first column of the first row as an int. It serves both for count(1) queries and
    // for plain integer columns such as a region's color.
    int count(const QString& sql, const QVariantList& values = {}) const
    {
        return QueryScalar(db(), sql, values).toInt();
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const
    {
        return QueryScalar(db(), sql, values);
    }
};

// A galaxy of four systems (30000001..30000004), two stations, two agents and the custom
// connection of store.
struct World {
    // The galaxy is built empty and filled by hand below, so each test knows every ID it can meet.
    TGalaxy galaxy { QString() };
    // Creation order gives systems[i] the ID 30000001 + i and the name "S" followed by i + 1. So
    // systems[1] is 30000002 and systems[2] is named S3.
    std::vector<TSystem*> systems;
    // stations[i] has ID 60000001 + i and sits in systems[i].
    std::vector<TStation*> stations;
    // agents[0] is 3000001 and agents[1] is 3000002.
    std::vector<TAgent*> agents;

    explicit World(const Store& store)
    {
        // Loaders that take only the galaxy read through this connection, so they see the rows the
        // test inserted into the store.
        galaxy.CustomConnection = store.db();
        auto* region = new TRegion;
        region->ID = 10000001;
        galaxy.Regions.Add(QStringLiteral("R"), region);
        auto* constellation = new TConstellation;
        constellation->ID = 20000001;
        constellation->Region = region;
        galaxy.Constellations.Add(QStringLiteral("C"), constellation);
        // Bounds and the four empty SystemSlots are set before any AddSystem call. Each system
        // below sits at (i, i, 0), inside these bounds.
        galaxy.Bounds = Tdim { 0, 4, 0, 4, 0, 1 };
        galaxy.SystemSlots.assign(4, nullptr);
        for (qint32 i = 0; i < 4; ++i)
            systems.push_back(galaxy.AddSystem(30000001 + i, QStringLiteral("S%1").arg(i + 1), i, i, 0,
                region->ID, constellation->ID, 0.5, -1, 1.0));
        // A fresh keyed station list. stationOfficesBeforeStationsLoaded resets it to null to
        // imitate stations that have not been loaded.
        galaxy.Stations = std::make_unique<TKeyedList<TStation>>();
        for (qint32 i = 0; i < 2; ++i) {
            auto* station = new TStation(&galaxy);
            station->ID = 60000001 + i;
            station->System = systems[std::size_t(i)];
            // Stations are keyed by their decimal ID, the same way addAgent keys agents.
            galaxy.Stations->Add(QString::number(station->ID), station);
            stations.push_back(station);
        }
        galaxy.Agents = std::make_unique<TKeyedList<TAgent>>();
        for (qint32 i = 0; i < 2; ++i)
            agents.push_back(addAgent(*galaxy.Agents, 3000001 + i));
    }

    // Groups, office groups and memberships, as the map load reads them.
    void loadGroups()
    {
        // Groups and office groups are loaded before the memberships, which name them by ID.
        // Station offices are not loaded here; tests that need them call LoadStationOffices
        // themselves.
        LoadGroups(galaxy);
        LoadOfficeGroups(galaxy);
        LoadSystemGroups(galaxy);
    }

    // Static so that a test can fill a keyed list that belongs to no World, as the loader-thread
    // read in agentNote does.
    static TAgent* addAgent(TKeyedList<TAgent>& list, qint32 id)
    {
        auto* agent = new TAgent;
        agent->ID = id;
        list.Add(QString::number(id), agent);
        return agent;
    }
};

// Keeps the order of system->Groups, so a comparison checks order as well as names.
QStringList groupNames(const TSystem* system)
{
    QStringList names;
    for (const Tgroup* group : system->Groups)
        names << group->Name;
    return names;
}

} // namespace

// Each private slot is one test. A slot with a _data partner runs once for each row that partner
// adds.
class TestUserData : public QObject {
    Q_OBJECT

private slots:
    // ---- system notes

    void systemNote_data()
    {
        QTest::addColumn<QString>("stored"); // note row before the save; null = no row
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("expected"); // text in the database and after a reload
        QTest::newRow("new note") << QString() << QStringLiteral("hello") << 1 << QStringLiteral("hello");
        // A null note for a system with no stored row must not create an empty row.
        QTest::newRow("empty note without row writes nothing") << QString() << QString() << 0 << QString();
        // Saving a null note over a stored one removes the row instead of storing an empty string.
        QTest::newRow("clearing deletes the row") << QStringLiteral("old") << QString() << 0 << QString();
        QTest::newRow("update") << QStringLiteral("old") << QStringLiteral("new") << 1 << QStringLiteral("new");
        QTest::newRow("double quotes kept")
            << QString() << QStringLiteral("say \"hi\" \"\"") << 1 << QStringLiteral("say \"hi\" \"\"");
        QTest::newRow("hostile text") << QStringLiteral("old") << HostileText << 1 << HostileText;
    }
    // System 30000002 is the one edited. The unrelated row for 30000003 shows that saving one
    // system leaves every other system's note alone.
    void systemNote()
    {
        QFETCH(QString, stored);
        QFETCH(QString, note);
        QFETCH(int, rows);
        QFETCH(QString, expected);
        Store store;
        // isNull, not isEmpty, separates "no row" from a row whose text is empty.
        if (!stored.isNull())
            store.exec(QStringLiteral("insert into systemNotes values (30000002, 0, 0, ?)"), { stored });
        store.exec(QStringLiteral("insert into systemNotes values (30000003, 0, 0, 'other')"));
        {
            // The edited World lives in its own scope, so the check after the reload runs against
            // a separate galaxy.
            World world(store);
            // systems[1] is 30000002, the system whose row the table may hold.
            world.systems[1]->Note = note;
            SaveSystemNote(store.db(), *world.systems[1]);
            QCOMPARE(world.systems[1]->Note, note); // the model keeps what was typed until the reload
        }
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemNotes where systemID = 30000002")), rows);
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemNotes where systemID = 30000003")), 1);

        // A new World starts with empty notes, so anything shown after LoadSystemNotes came from
        // the database.
        World reloaded(store);
        LoadSystemNotes(reloaded.galaxy);
        QCOMPARE(reloaded.systems[1]->Note, expected);
        QCOMPARE(reloaded.systems[2]->Note, QStringLiteral("other"));
    }

    // A note whose bytes are not UTF-8 is shown as well as it goes; saved without an edit it keeps
    // its bytes, edited it is written as typed.
    void systemNoteBytesKeptUnlessEdited()
    {
        Store store;
        // The note is stored as text holding exactly these bytes. The test then compares hex() of
        // the column, not the decoded string.
        store.exec(QStringLiteral("insert into systemNotes values (30000002, 0, 0, cast(X'C3A9FFFE41' as text))"));
        World world(store);
        LoadSystemNotes(world.galaxy);
        // Saved without an edit, the stored bytes must stay identical; a decoded round trip could
        // have changed them.
        SaveSystem(store.db(), *world.systems[1]);
        QCOMPARE(store.scalar(QStringLiteral("select hex(noteText) from systemNotes where systemID = 30000002")),
            QVariant(QStringLiteral("C3A9FFFE41")));
        // After a real edit, the row holds the model's text as typed, read back as a QString.
        world.systems[1]->Note += QLatin1Char('!');
        SaveSystem(store.db(), *world.systems[1]);
        QCOMPARE(store.scalar(QStringLiteral("select noteText from systemNotes where systemID = 30000002")).toString(),
            world.systems[1]->Note);
    }

    // Note rows for a system the galaxy lacks (30000009) and for an ID that is no system at all
    // (12) are skipped. They do not stop the load, so 30000004 still gets its note.
    void systemNoteRowsOfUnknownSystemsSkipped()
    {
        Store store;
        store.exec(QStringLiteral("insert into systemNotes values (30000009, 0, 0, 'gone')"));
        store.exec(QStringLiteral("insert into systemNotes values (12, 0, 0, 'bad id')"));
        store.exec(QStringLiteral("insert into systemNotes values (30000004, 0, 0, 'kept')"));
        World world(store);
        LoadSystemNotes(world.galaxy);
        QCOMPARE(world.systems[3]->Note, QStringLiteral("kept"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(world.systems[std::size_t(i)]->Note.isEmpty());
    }

    // ---- system groups

    void newGroupIDs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("system groups") << int(TGroupKind::System);
        QTest::newRow("office groups") << int(TGroupKind::Office);
    }
    void newGroupIDs()
    {
        QFETCH(int, kind);
        const auto groupKind = TGroupKind(kind);
        Store store;
        // On an empty table the next ID is 0, for both kinds.
        QCOMPARE(NextGroupID(store.db(), groupKind), 0);
        // An ID of -1 marks an entry that is not yet stored. SaveGroup returns the new ID and
        // writes it back into the entry, as the next two checks show.
        TGroupEntry first { groupKind, QStringLiteral("甲 \"one\""), -1, 0x00FF8040 };
        QCOMPARE(SaveGroup(store.db(), first), 0);
        QCOMPARE(first.ID, 0);
        // The second group gets ID 1, one past the first.
        TGroupEntry second { groupKind, QString(), -1, 0x123456 }; // an empty name is stored as it is
        QCOMPARE(SaveGroup(store.db(), second), 1);
        QCOMPARE(CountGroups(store.db(), groupKind, 1), 1);
        QCOMPARE(CountGroups(store.db(), groupKind, 2), 0);

        const std::vector<TGroupEntry> listed = ListGroups(store.db(), groupKind);
        QCOMPARE(listed.size(), std::size_t(2));
        QCOMPARE(listed[0].ID, 0);
        QCOMPARE(listed[0].Name, QStringLiteral("甲 \"one\"")); // stored as typed
        QCOMPARE(listed[1].Name, QString(""));
        QVERIFY(listed[0].GroupKind == groupKind);
        // The colour comes back only for office groups; system group entries list a colour of 0.
        QCOMPARE(listed[0].Color, groupKind == TGroupKind::Office ? 0x00FF8040 : 0);
    }

    // Once the entry carries ID 0, a second SaveGroup updates that row instead of inserting. The
    // table keeps one row, and the membership of 30000001 still resolves to the renamed group.
    void renameKeepsIDAndMembers()
    {
        Store store;
        TGroupEntry group { TGroupKind::System, QStringLiteral("old"), -1, 0 };
        SaveGroup(store.db(), group);
        store.exec(QStringLiteral("insert into systemGroups values (30000001, 0)"));
        group.Name = HostileText;
        QCOMPARE(SaveGroup(store.db(), group), 0);
        QCOMPARE(store.count(QStringLiteral("select count(1) from groups")), 1);

        World world(store);
        world.loadGroups();
        QCOMPARE(groupNames(world.systems[0]), QStringList { HostileText });
    }

    // The second save of the same entry changes the name and the colour together, and no second
    // office group appears.
    void officeGroupRecolour()
    {
        Store store;
        TGroupEntry group { TGroupKind::Office, QStringLiteral("corp"), -1, 0x0000FF };
        SaveGroup(store.db(), group);
        group.Color = 0x00FF00;
        group.Name = QStringLiteral("corp 2");
        SaveGroup(store.db(), group);
        World world(store);
        LoadOfficeGroups(world.galaxy);
        QCOMPARE(world.galaxy.OfficeGroups.Count(), 1);
        QCOMPARE(world.galaxy.OfficeGroups[0]->Colour, 0x00FF00);
        QCOMPARE(world.galaxy.OfficeGroups[0]->Name, QStringLiteral("corp 2"));
    }

    // System groups rows have the columns ID, name and description. Group 9 starts as the only
    // membership of 30000001, and 30000002 also belongs to 9.
    void systemGroupsSaveReplacesRows()
    {
        Store store;
        store.exec(QStringLiteral("insert into groups values (5, 'five', ''), (7, 'seven', ''), (9, 'nine', '')"));
        store.exec(QStringLiteral("insert into systemGroups values (30000001, 9), (30000002, 9)"));
        World world(store);
        world.loadGroups();
        TSystem* system = world.systems[0];
        QCOMPARE(groupNames(system), QStringList { QStringLiteral("nine") });
        // The new membership list 7, 5 is deliberately not in ID order.
        system->Groups = { world.galaxy.GroupByID(7), world.galaxy.GroupByID(5) };
        SaveSystemGroups(store.db(), *system);
        // Ordering by rowid shows insertion order. The rows come back as 7 then 5, the order of
        // system->Groups, and the old row for group 9 is gone.
        QSqlQuery q = RunQuery(store.db(), QStringLiteral("select groupID from systemGroups where systemID = 30000001 order by rowid"));
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        QCOMPARE(ids, (QList<int> { 7, 5 }));

        system->Groups.clear(); // every group unticked
        SaveSystemGroups(store.db(), *system);
        // An empty list leaves no rows for this system, while 30000002's membership of group 9
        // stays.
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemGroups where systemID = 30000001")), 0);
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemGroups where systemID = 30000002")), 1);
    }

    // Group 1 carries the description 'd', which the loader must copy into the model.
    void deleteGroupRemovesMemberships()
    {
        Store store;
        store.exec(QStringLiteral("insert into groups values (0, 'zero', ''), (1, 'one', 'd')"));
        store.exec(QStringLiteral("insert into systemGroups values (30000001, 0), (30000001, 1), (30000002, 0)"));
        World world(store);
        world.loadGroups();
        Tgroup* one = world.galaxy.GroupByID(1);
        QCOMPARE(one->Description, QStringLiteral("d"));

        // Deleting group 0 removes its row and every membership row that names it, for every
        // system.
        DeleteGroup(store.db(), TGroupKind::System, 0);
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemGroups where groupID = 0")), 0);
        QCOMPARE(store.count(QStringLiteral("select count(1) from groups")), 1);

        // A new group and a renamed one arrive with the reload; the survivor keeps its object.
        store.exec(QStringLiteral("update groups set name = 'uno' where ID = 1"));
        store.exec(QStringLiteral("insert into groups values (2, 'two', '')"));
        // LoadGroups runs on the already loaded galaxy. It keeps the surviving group object,
        // renames it, appends group 2, and drops the deleted group from each system's list.
        LoadGroups(world.galaxy);
        QCOMPARE(world.galaxy.Groups.Count(), 2);
        // Pointer identity: code that holds a Tgroup* from before the reload still sees the
        // current group.
        QCOMPARE(world.galaxy.GroupByID(1), one);
        QCOMPARE(one->Name, QStringLiteral("uno"));
        QCOMPARE(world.galaxy.Groups[1]->ID, 2);
        QCOMPARE(groupNames(world.systems[0]), QStringList { QStringLiteral("uno") });
        QVERIFY(world.systems[1]->Groups.empty());

        // A galaxy built from scratch shows the same memberships, so the database agrees with the
        // reloaded model.
        World fresh(store);
        fresh.loadGroups();
        QCOMPARE(groupNames(fresh.systems[0]), QStringList { QStringLiteral("uno") });
        QVERIFY(fresh.systems[1]->Groups.empty());
    }

    void systemGroupRowsOfUnknownObjectsSkipped()
    {
        Store store;
        store.exec(QStringLiteral("insert into groups values (3, 'three', '')"));
        // Of these rows, only (30000003, 3) names both a known system and a known group. The row
        // for group 4 and the row for system 30000077 are dropped.
        store.exec(QStringLiteral("insert into systemGroups values (30000001, 4), (30000077, 3), (30000003, 3)"));
        World world(store);
        world.loadGroups();
        QVERIFY(world.systems[0]->Groups.empty());
        QCOMPARE(groupNames(world.systems[2]), QStringList { QStringLiteral("three") });
    }

    // ---- office groups and stations

    void stationOfficesRoundTrip()
    {
        Store store;
        // Office groups get the colours 255 and 65280. The stationOffices rows name an unknown
        // station (60000099) and, for 60000002, an unknown group (5).
        store.exec(QStringLiteral("insert into officeGroups values (0, 'a', 255), (1, 'b', 65280)"));
        store.exec(QStringLiteral("insert into stationOffices values (60000099, 0), (60000002, 5)"));
        {
            World world(store);
            LoadOfficeGroups(world.galaxy);
            // The order 1 then 0 must survive the save and the reload.
            world.stations[0]->OfficeGroups = { world.galaxy.OfficeGroupByID(1), world.galaxy.OfficeGroupByID(0) };
            SaveStationOffices(store.db(), *world.stations[0]);
        }
        World world(store);
        LoadOfficeGroups(world.galaxy);
        LoadStationOffices(world.galaxy);
        QCOMPARE(world.stations[0]->OfficeGroups.size(), std::size_t(2));
        QCOMPARE(world.stations[0]->OfficeGroups[0]->ID, 1);
        QCOMPARE(world.stations[0]->OfficeGroups[1]->ID, 0);
        QVERIFY(world.stations[1]->OfficeGroups.empty()); // its row names a group that does not exist
        LoadStationOffices(world.galaxy); // running it again does not double the memberships
        QCOMPARE(world.stations[0]->OfficeGroups.size(), std::size_t(2));

        // Group 0 survives the deletion. Its address is taken first to check that the reload keeps
        // the same object.
        TOfficeGroup* kept = world.galaxy.OfficeGroupByID(0);
        DeleteGroup(store.db(), TGroupKind::Office, 1);
        QCOMPARE(store.count(QStringLiteral("select count(1) from stationOffices where officeGroupID = 1")), 0);
        // Reloading office groups on the same galaxy also removes the deleted group from each
        // station's list.
        LoadOfficeGroups(world.galaxy);
        QCOMPARE(world.stations[0]->OfficeGroups, (std::vector<TOfficeGroup*> { kept }));
    }

    void stationOfficesBeforeStationsLoaded()
    {
        Store store;
        store.exec(QStringLiteral("insert into officeGroups values (0, 'a', 255)"));
        store.exec(QStringLiteral("insert into stationOffices values (60000001, 0)"));
        World world(store);
        // With no station list at all, LoadStationOffices has nowhere to attach the row for
        // 60000001.
        world.galaxy.Stations.reset();
        LoadOfficeGroups(world.galaxy);
        LoadStationOffices(world.galaxy); // nothing to attach to, nothing breaks
        QCOMPARE(world.galaxy.OfficeGroups.Count(), 1);
    }

    void stationNotes()
    {
        Store store;
        const QSqlDatabase db = store.db();
        // A station with no note reads as a null string.
        QCOMPARE(ReadStationNote(db, 60000001), QString());
        SaveStationNote(db, 60000001, QString()); // nothing to delete
        QCOMPARE(store.count(QStringLiteral("select count(1) from stationNotes")), 0);

        // Station notes store double quotes as single quotes, as the read back two lines on shows.
        // HostileText has no double quote, so it must come back whole.
        SaveStationNote(db, 60000001, QStringLiteral("dock \"here\""));
        SaveStationNote(db, 60000002, QStringLiteral("first"));
        // A second save for the same station replaces its row, so the table still holds two rows.
        SaveStationNote(db, 60000002, HostileText);
        QCOMPARE(store.count(QStringLiteral("select count(1) from stationNotes")), 2);
        QCOMPARE(ReadStationNote(db, 60000001), QStringLiteral("dock 'here'"));
        QCOMPARE(ReadStationNote(db, 60000002), HostileText);

        std::vector<TStationNote> all = ListStationNotes(db);
        QCOMPARE(all.size(), std::size_t(2));
        // Saving an empty note deletes that station's row, leaving only 60000002 in the list.
        SaveStationNote(db, 60000001, QString());
        all = ListStationNotes(db);
        QCOMPARE(all.size(), std::size_t(1));
        QCOMPARE(all[0].StationID, 60000002);
        QCOMPARE(all[0].Note, HostileText);
    }

    // ---- agent notes

    void agentNote_data()
    {
        // hadRow seeds agent 3000001 with the note 'old', marked.
        QTest::addColumn<bool>("hadRow");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("storedNote");
        QTest::newRow("no note, no mark: no row") << false << QString() << false << 0 << QString();
        // A mark alone creates a row whose note is an empty string, not null; agentNote checks
        // that no note column is null.
        QTest::newRow("mark only") << false << QString() << true << 1 << QString("");
        // As with station notes, the double quotes are stored as single quotes.
        QTest::newRow("note only") << false << QStringLiteral("n \"q\"") << false << 1 << QStringLiteral("n 'q'");
        // Unmarking an agent that has no note deletes its row instead of keeping an empty,
        // unmarked one.
        QTest::newRow("unmarking without note deletes") << true << QString() << false << 0 << QString();
        QTest::newRow("update keeps one row") << true << HostileText << false << 1 << HostileText;
        QTest::newRow("update mark") << true << QString() << true << 1 << QString("");
    }
    // Agent 3000002's row is a neighbour that every save of 3000001 must leave as it is, so the
    // table always holds rows + 1 rows.
    void agentNote()
    {
        QFETCH(bool, hadRow);
        QFETCH(QString, note);
        QFETCH(bool, mark);
        QFETCH(int, rows);
        QFETCH(QString, storedNote);
        Store store;
        if (hadRow)
            store.exec(QStringLiteral("insert into agentNotes values (3000001, 'old', true)"));
        store.exec(QStringLiteral("insert into agentNotes values (3000002, 'other', false)"));
        {
            World world(store);
            world.agents[0]->Note = note;
            world.agents[0]->MyAgent = mark;
            SaveAgentNote(store.db(), *world.agents[0]);
        }
        QCOMPARE(store.count(QStringLiteral("select count(1) from agentNotes where agentID = 3000001")), rows);
        QCOMPARE(store.count(QStringLiteral("select count(1) from agentNotes")), rows + 1);

        // The loader thread's read, on a list of its own that also has an agent without a row.
        TKeyedList<TAgent> agents;
        TAgent* first = World::addAgent(agents, 3000001);
        TAgent* second = World::addAgent(agents, 3000002);
        LoadAgentNotes(store.db(), agents);
        // When the save left no row, the agent keeps its default: a null note and no mark.
        QCOMPARE(first->Note, rows ? storedNote : QString());
        QCOMPARE(first->MyAgent, rows ? mark : false);
        QCOMPARE(second->Note, QStringLiteral("other"));
        QCOMPARE(second->MyAgent, false);
        if (rows) {
            // The mark is stored as 1 or 0.
            QCOMPARE(store.scalar(QStringLiteral("select myAgent from agentNotes where agentID = 3000001")).toInt(),
                mark ? 1 : 0);
            QCOMPARE(store.count(QStringLiteral("select count(1) from agentNotes where agentNote is null")), 0);
        }
    }

    void agentNoteRowsOfUnknownAgentsSkipped()
    {
        Store store;
        // The row names an agent the list does not hold. It must not leak onto another agent or
        // stop the load.
        store.exec(QStringLiteral("insert into agentNotes values (3999999, 'ghost', true)"));
        TKeyedList<TAgent> agents;
        TAgent* agent = World::addAgent(agents, 3000001);
        LoadAgentNotes(store.db(), agents);
        QVERIFY(agent->Note.isEmpty());
        QVERIFY(!agent->MyAgent);
    }

    // ---- blocks

    void blockRoundTrip_data()
    {
        QTest::addColumn<int>("threshold");
        // Each row saves one of the two named thresholds over an earlier save of AvoidThreshold +
        // 1.
        QTest::newRow("avoid") << AvoidThreshold;
        QTest::newRow("block") << BlockedThreshold;
    }
    void blockRoundTrip()
    {
        QFETCH(int, threshold);
        Store store;
        // These two rows name no system of the galaxy. Loads skip them, and they stay in the table
        // to the end.
        store.exec(QStringLiteral("insert into systemBlocks values (30000099, 10, 'gone'), (7, 10, 'bad')"));
        World world(store);
        // The first save is overwritten by the next; one row per system remains.
        SaveBlock(store.db(), 30000002, AvoidThreshold + 1, QStringLiteral("first"));
        SaveBlock(store.db(), 30000002, threshold, QStringLiteral("pirates \"here\" 100%"));
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemBlocks where systemID = 30000002")), 1);
        // Double quotes become single quotes, and the percent sign is kept.
        QCOMPARE(BlockDescription(store.db(), 30000002), QStringLiteral("pirates 'here' 100%"));
        // A system without a block reads as a null description.
        QCOMPARE(BlockDescription(store.db(), 30000001), QString());

        world.systems[0]->BlockThreshold = 5; // a stale value is reset by the load
        LoadBlockThresholds(world.galaxy);
        QCOMPARE(world.systems[1]->BlockThreshold, threshold);
        // A system with no block row reads as 1 after the load, whatever value it held before.
        QCOMPARE(world.systems[0]->BlockThreshold, 1);

        // Only 30000002's row goes; the two foreign rows remain, giving the count of two.
        DeleteBlock(store.db(), 30000002);
        LoadBlockThresholds(world.galaxy);
        QCOMPARE(world.systems[1]->BlockThreshold, NoBlock);
        QCOMPARE(store.count(QStringLiteral("select count(1) from systemBlocks")), 2);
    }

    // ---- routes

    void routesFromEmptyTable()
    {
        Store store;
        World world(store);
        QVERIFY(LoadRoutes(store.db(), world.galaxy).empty());

        TRoute plan;
        plan.Name = QStringLiteral("trade \"run\"");
        // Whatever the third argument of Add is, every loaded entry reads Fixed as false.
        plan.Add(world.systems[2], 0, true);
        plan.Add(world.systems[0], 2, false);
        plan.Add(world.systems[3], 1, true);
        // Route IDs start at 1 on an empty table, and each save returns its new ID.
        QCOMPARE(SaveRoute(store.db(), plan), 1);
        TRoute single;
        // With one argument, the entry loads with RouteType 0.
        single.Add(world.systems[1], 0);
        QCOMPARE(SaveRoute(store.db(), single), 2);

        const auto routes = LoadRoutes(store.db(), world.galaxy);
        QCOMPARE(routes.size(), std::size_t(2));
        const TRoute& first = *routes[0];
        QCOMPARE(first.ID, 1);
        QCOMPARE(first.EntityID, 0);
        // A route name, too, is stored with its double quotes turned into single quotes.
        QCOMPARE(first.Name, QStringLiteral("trade 'run'"));
        QCOMPARE(first.Count(), 3);
        QCOMPARE(first.Entry(0)->System, world.systems[2]);
        QCOMPARE(first.Entry(1)->System, world.systems[0]);
        QCOMPARE(first.Entry(2)->System, world.systems[3]);
        QCOMPARE(int(first.Entry(2)->RouteType), 1);
        // An entry's text is the name of its system; systems[2] is S3.
        QCOMPARE(first.Systems[0].Text, QStringLiteral("S3"));
        for (int i = 0; i < first.Count(); ++i)
            QVERIFY(!first.Entry(i)->Fixed);
        QCOMPARE(routes[1]->Count(), 1);
        QCOMPARE(int(routes[1]->Entry(0)->RouteType), 0);

        // Deleting route 1 also removes its routeSystems rows. That leaves one route with ID 2, so
        // the next save gets 3, not 2.
        DeleteRoute(store.db(), 1);
        QCOMPARE(store.count(QStringLiteral("select count(1) from routeSystems where routeID = 1")), 0);
        QCOMPARE(store.count(QStringLiteral("select count(1) from routes")), 1);
        QCOMPARE(SaveRoute(store.db(), single), 3); // the maximum, not the count, decides
    }

    void routeOrderAndUnknownSystems()
    {
        Store store;
        // The route row carries EntityID 4, which the loader must copy as it is.
        store.exec(QStringLiteral("insert into routes values (8, 4, 'stored')"));
        // The rows are (routeID, systemID, idx, type), inserted out of order. By idx they run
        // 30000001, then 30000099 and 5 (neither in the galaxy, so skipped), then 30000002 and
        // 30000004. That yields systems[0], systems[1] and systems[3].
        store.exec(QStringLiteral("insert into routeSystems values (8, 30000004, 3, 1), (8, 30000001, 0, 0), "
                                  "(8, 30000099, 1, 2), (8, 5, 2, 2), (8, 30000002, 2, 2)"));
        World world(store);
        const auto routes = LoadRoutes(store.db(), world.galaxy);
        QCOMPARE(routes.size(), std::size_t(1));
        QCOMPARE(routes[0]->EntityID, 4);
        QCOMPARE(routes[0]->Count(), 3);
        QCOMPARE(routes[0]->Entry(0)->System, world.systems[0]);
        QCOMPARE(routes[0]->Entry(1)->System, world.systems[1]);
        QCOMPARE(routes[0]->Entry(2)->System, world.systems[3]);
    }

    // ---- region colour

    void regionColour()
    {
        // Region colours live in the map database, not the custom one, so this test builds a
        // map-schema store of its own.
        Store map(schema::mapCreateStatements(), QStringLiteral("map.db"));
        map.exec(QStringLiteral("insert into regions (regionID, regionName, color) values (10000001, 'A', 1), "
                                "(10000002, 'B', 2)"));
        SaveRegionColour(map.db(), 10000001, 0x00C08040);
        // Only region 10000001 changes; region 10000002 keeps its colour of 2.
        QCOMPARE(map.count(QStringLiteral("select color from regions where regionID = 10000001")), 0x00C08040);
        QCOMPARE(map.count(QStringLiteral("select color from regions where regionID = 10000002")), 2);
    }

    // ---- a save that fails half-way leaves the previous state

    void failedSaveKeepsPreviousState_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("state"); // a query over everything the save touches
        // %1 is the event, %2 the table and %3 the condition. RAISE(ABORT, 'x') fails that one
        // statement, and the test looks for the 'x' in the thrown error's message.
        const QString abort = QStringLiteral("CREATE TRIGGER fail BEFORE %1 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, 'x'); END");
        // Rowid order makes the snapshot change if a failed save merely reordered the memberships.
        const QString memberships = QStringLiteral("select group_concat(systemID || ':' || groupID) from "
                                                   "(select * from systemGroups order by rowid)");
        // System 30000001 is saved with groups 1 and 2; inserting the membership of group 2 is
        // made to fail.
        QTest::newRow("system groups") << QStringLiteral("systemGroups")
                                       << abort.arg(QStringLiteral("INSERT"), QStringLiteral("systemGroups"),
                                              QStringLiteral("new.groupID = 2"))
                                       << memberships;
        // SaveSystem writes the note as well as the memberships, so the snapshot joins both. The
        // note 'new note' must be undone along with the memberships.
        QTest::newRow("system note and groups")
            << QStringLiteral("system")
            << abort.arg(QStringLiteral("INSERT"), QStringLiteral("systemGroups"), QStringLiteral("new.groupID = 2"))
            << QStringLiteral("select group_concat(noteText) || '/' || (%1) from systemNotes").arg(memberships);
        // Station 60000001 is given office groups 1 and 2; inserting group 2 fails.
        QTest::newRow("station offices")
            << QStringLiteral("offices")
            << abort.arg(QStringLiteral("INSERT"), QStringLiteral("stationOffices"), QStringLiteral("new.officeGroupID = 2"))
            << QStringLiteral("select group_concat(stationID || ':' || officeGroupID) from stationOffices");
        // The routes row and the first system row of the new route go in before the second system
        // row (idx 1) fails. Both must be undone.
        QTest::newRow("route with its systems")
            << QStringLiteral("route")
            << abort.arg(QStringLiteral("INSERT"), QStringLiteral("routeSystems"), QStringLiteral("new.idx = 1"))
            << QStringLiteral("select (select group_concat(ID) from routes) || '/' || "
                              "(select group_concat(routeID || ':' || systemID) from routeSystems)");
        // Deleting group 1 fails when it reaches 30000002's membership of group 1. The groups row
        // and the memberships must both stay.
        QTest::newRow("group deletion")
            << QStringLiteral("deleteGroup")
            << abort.arg(QStringLiteral("DELETE"), QStringLiteral("systemGroups"), QStringLiteral("old.groupID = 1"))
            << QStringLiteral("select (select group_concat(ID) from groups) || '/' || (%1)").arg(memberships);
        QTest::newRow("office group deletion")
            << QStringLiteral("deleteOfficeGroup")
            << abort.arg(QStringLiteral("DELETE"), QStringLiteral("stationOffices"), QStringLiteral("old.officeGroupID = 1"))
            << QStringLiteral("select (select group_concat(ID) from officeGroups) || '/' || "
                              "(select group_concat(stationID || ':' || officeGroupID) from stationOffices)");
        // Every delete on routes fails. Because the snapshot covers both tables, any routeSystems
        // rows removed before that delete must come back as well.
        QTest::newRow("route deletion")
            << QStringLiteral("deleteRoute")
            << abort.arg(QStringLiteral("DELETE"), QStringLiteral("routes"), QStringLiteral("1"))
            << QStringLiteral("select (select group_concat(ID) from routes) || '/' || "
                              "(select group_concat(routeID || ':' || systemID) from routeSystems)");
    }
    // The seed gives every operation rows to change. Both groups and both office groups exist, and
    // route 1 has two systems.
    void failedSaveKeepsPreviousState()
    {
        QFETCH(QString, operation);
        QFETCH(QString, trigger);
        QFETCH(QString, state);
        Store store;
        store.exec(QStringLiteral("insert into groups values (1, 'one', ''), (2, 'two', '')"));
        store.exec(QStringLiteral("insert into systemGroups values (30000001, 2), (30000002, 1)"));
        store.exec(QStringLiteral("insert into systemNotes values (30000001, 0, 0, 'old note')"));
        store.exec(QStringLiteral("insert into officeGroups values (1, 'a', 1), (2, 'b', 2)"));
        store.exec(QStringLiteral("insert into stationOffices values (60000001, 2), (60000002, 1)"));
        store.exec(QStringLiteral("insert into routes values (1, 0, 'r')"));
        store.exec(QStringLiteral("insert into routeSystems values (1, 30000001, 0, 0), (1, 30000002, 1, 1)"));
        World world(store);
        world.loadGroups();
        const QString before = store.scalar(state).toString();
        // A non-empty snapshot makes the before-and-after comparison meaningful; group_concat over
        // no rows would give an empty string.
        QVERIFY(!before.isEmpty());
        // Each trigger fails a statement of the save after an earlier one has changed rows.
        store.exec(trigger);

        TSystem* system = world.systems[0];
        system->Note = QStringLiteral("new note");
        // Compared with the stored membership of group 2 alone, this list adds group 1 ahead of
        // it.
        system->Groups = { world.galaxy.GroupByID(1), world.galaxy.GroupByID(2) };
        TStation* station = world.stations[0];
        station->OfficeGroups = { world.galaxy.OfficeGroupByID(1), world.galaxy.OfficeGroupByID(2) };
        TRoute route;
        // The route for the "route" row. Its second entry is the one the idx = 1 trigger stops.
        route.Add(world.systems[2], 0);
        route.Add(world.systems[3], 1);

        const QSqlDatabase db = store.db();
        // Only the branch named by the data row runs. A deleteRoute row, or any other name, falls
        // through to DeleteRoute.
        try {
            if (operation == QLatin1String("systemGroups"))
                SaveSystemGroups(db, *system);
            else if (operation == QLatin1String("system"))
                SaveSystem(db, *system);
            else if (operation == QLatin1String("offices"))
                SaveStationOffices(db, *station);
            else if (operation == QLatin1String("route"))
                SaveRoute(db, route);
            else if (operation == QLatin1String("deleteGroup"))
                DeleteGroup(db, TGroupKind::System, 1);
            else if (operation == QLatin1String("deleteOfficeGroup"))
                DeleteGroup(db, TGroupKind::Office, 1);
            else
                DeleteRoute(db, 1);
            // Reached only if the save returned normally despite the trigger.
            QFAIL("the save did not report the failure");
        } catch (const EDatabaseError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1Char('x')), e.what());
        }
        // The database state must match the snapshot taken before the trigger existed.
        QCOMPARE(store.scalar(state).toString(), before);

        // The connection is usable afterwards: no transaction was left open.
        store.exec(QStringLiteral("DROP TRIGGER fail"));
        store.exec(QStringLiteral("insert into groups values (3, 'three', '')"));
        // Beginning and committing a new transaction here works only if the failed save did not
        // leave one open on this connection.
        QVERIFY_THROWS_NO_EXCEPTION(TTransaction(db).Commit());
    }

    // ---- a writer killed mid-save

    // kill -9 of a process while it saves, three times over: the file passes SQLite's integrity
    // check, every save the writer reported is there whole, and no save is there in part.
    void killedWriterLosesNoAcknowledgedSave()
    {
        Store store;
        // Unlike the other tests, this one restores full syncing for the file the writer process
        // saves into.
        store.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        QSet<qint32> acknowledged;
        for (int round = 0; round < 3; ++round) {
            QProcess writer;
            // The helper program's path comes from the QORMAP_SAVEWRITER macro, and the database
            // path is passed as its argument. Each line it prints is read as the ID of a saved
            // route.
            writer.start(
                QStringLiteral(QORMAP_SAVEWRITER), { store.dir.filePath(QStringLiteral("custom.db")) });
            QVERIFY(writer.waitForStarted());
            int lines = 0;
            // Rounds wait for at least 40, 57 and 74 reported saves before the kill.
            while (lines < 40 + 17 * round) {
                // Ten seconds without output fails the test and shows the writer's standard error.
                if (!writer.canReadLine() && !writer.waitForReadyRead(10000))
                    QFAIL(qPrintable(QStringLiteral("the writer stopped: %1")
                                         .arg(QString::fromLocal8Bit(writer.readAllStandardError()))));
                while (writer.canReadLine()) {
                    acknowledged.insert(writer.readLine().trimmed().toInt());
                    ++lines;
                }
            }
            // The kill comes while the writer keeps saving, so it may land in the middle of a
            // save.
            writer.kill(); // SIGKILL
            QVERIFY(writer.waitForFinished());
            // Lines already printed before the kill still count as reported saves.
            while (writer.canReadLine()) // saves reported before the kill landed
                acknowledged.insert(writer.readLine().trimmed().toInt());
        }
        // SQLite's integrity check returns the single row 'ok' when the file is sound.
        QCOMPARE(store.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // Every reported route must be stored whole: its routes row and all three system rows.
        for (const qint32 id : std::as_const(acknowledged)) {
            QCOMPARE(store.count(QStringLiteral("select count(1) from routes where ID = ?"), { id }), 1);
            QCOMPARE(
                store.count(QStringLiteral("select count(1) from routeSystems where routeID = ?"), { id }),
                3);
        }
        // No system rows may outlive their route.
        QCOMPARE(store.count(QStringLiteral("select count(1) from routeSystems where routeID not in "
                                            "(select ID from routes)")),
            0);
        // Every route in the file, reported or not, has exactly three systems, so no save left
        // only a part of itself.
        QCOMPARE(store.count(QStringLiteral("select count(1) from routeSystems")),
            3 * store.count(QStringLiteral("select count(1) from routes")));
        // acknowledged is a set, so an ID read twice counts once.
        QVERIFY(acknowledged.size() >= 40 + 57);
    }
};

// Runs the tests with a QCoreApplication, with no GUI. The moc include below supplies the Q_OBJECT
// code for a class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestUserData)
#include "tst_userdata.moc"
