// The schema module: create statements, the map check and adding missing user tables.
#include "model/uSchema.h"
#include "sqlitefile.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns a table's column names in declaration order, so comparing with a TableSpec's columns
// checks the order as well as the names. A table that does not exist yields no rows, so an empty
// list means the table is missing.
QStringList columnsOf(const SqliteFile& f, const QString& table)
{
    QStringList names;
    QSqlQuery q(f.db());
    q.prepare(QStringLiteral("select name from pragma_table_info(?)"));
    q.addBindValue(table);
    // If the query fails, the list stays empty, just as it does for a missing table.
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// Runs the statements in order and stops at the first one that fails, so later statements are
// never run after an error. An empty list returns true.
bool execAll(const SqliteFile& f, const QStringList& statements)
{
    for (const QString& s : statements)
        if (!f.exec(s))
            return false;
    return true;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test; QTemporaryDir deletes it with its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
    // The counter gives each call a new path (db1.db, db2.db, …), so every test and every data row
    // starts from an empty database file.
    QString newFile() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_files)); }

private slots:
    // SQLite matches table and column names without regard to case. The test checks that no two
    // table names in the map and custom lists together, and no two column names within one table,
    // differ only by case, since such pairs would clash in one file.
    void tableNamesAreDistinct()
    {
        QSet<QString> names;
        // The loop walks pointers to both lists, so one pass checks names across the map and
        // custom sets alike.
        for (const auto* tables : { &schema::mapTables(), &schema::customTables() }) {
            for (const schema::TableSpec& t : *tables) {
                QVERIFY2(!names.contains(t.name.toLower()), qPrintable(t.name));
                names.insert(t.name.toLower());
                QSet<QString> columns;
                for (const QString& c : t.columns)
                    columns.insert(c.toLower());
                // The set is smaller than the list only when two columns become equal after
                // lowercasing.
                QCOMPARE(columns.size(), t.columns.size());
            }
        }
    }

    void createStatementsBuildEveryColumn_data()
    {
        QTest::addColumn<bool>("map");
        QTest::newRow("map") << true;
        QTest::newRow("custom") << false;
    }
    // For each row, creates every table of one list in a fresh file and checks that the created
    // columns match the spec exactly, in order.
    void createStatementsBuildEveryColumn()
    {
        QFETCH(bool, map);
        SqliteFile f(newFile());
        const QStringList statements = map ? schema::mapCreateStatements() : schema::customCreateStatements();
        const QList<schema::TableSpec>& tables = map ? schema::mapTables() : schema::customTables();
        // There must be one create statement per table spec.
        QCOMPARE(statements.size(), tables.size());
        QVERIFY(execAll(f, statements));
        // Indexes refer to the map tables, so they are run only after the tables exist.
        if (map)
            QVERIFY(execAll(f, schema::mapIndexStatements()));
        for (const schema::TableSpec& t : tables)
            QCOMPARE(columnsOf(f, t.name), t.columns);
        // A complete map schema is reported as an empty string. A file holding only custom tables
        // lacks every map table, and the report is the first map table's name.
        QCOMPARE(schema::missingMapTableOrColumn(f.db()), map ? QString() : schema::mapTables().first().name);
    }

    // Running the custom create statements a second time must neither fail on the existing tables
    // nor clear them: the one inserted route is still counted afterwards.
    void customCreateStatementsCanRunTwice()
    {
        SqliteFile f(newFile());
        QVERIFY(execAll(f, schema::customCreateStatements()));
        QVERIFY(f.exec(QStringLiteral("insert into routes (ID, entityID, description) values (1, 0, 'r')")));
        QVERIFY(execAll(f, schema::customCreateStatements()));
        QCOMPARE(f.value(QStringLiteral("select count(1) from routes")).toInt(), 1);
    }

    // Statements in the spellings the application uses must run against the created schema.
    void applicationStatementsRun_data()
    {
        QTest::addColumn<bool>("map");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("binds");
        // Bind values are added in placeholder order. Rows without placeholders use the empty
        // list.
        const QVariantList none;
        const QVariantList one { 30000001 };
        // Five placeholders, matched by the five values of the "agent search" row. The tables are
        // empty, so the test checks only that the statement prepares and runs, not what it
        // returns.
        const QString agentSelect = QStringLiteral(
            "SELECT AG.AgentName, AG.AgentID, AG.Quality, AG.Level, AG.StationID, CORP.corporationID, "
            "CORP.CorporationName, DIV.divisionID, DIV.DivisionName, SOL.SolarSystemID , STAT.stationName\n"
            "FROM agents              AG\n    ,corporations        CORP\n    ,divisions           DIV\n"
            "    ,stations            STAT\n    ,solarsystems        SOL\n    ,corporationImplants CIMP\n"
            "    ,factionCorporations  FCC\nWHERE CORP.CorporationID = AG.CorporationID\n"
            "AND   DIV.DivisionID     = AG.DivisionID\nAND   STAT.StationID     = AG.StationID\n"
            "AND   SOL.SolarSystemID  = STAT.SolarSystemID\nAND CORP.corporationID = CIMP.corporationID\n"
            "AND FCC.corporationID = CORP.corporationID\nAND (FCC.factionID = ? \nAND\nSOL.regionID = ? \nAND\n"
            "10*SOL.security > ? \nAND\n(((AG.Level-1)*200)+(AG.Quality*5) > ?) \nAND\n"
            "CIMP.implantID = ? AND AG.level = CIMP.AgentLevel)");
        // Two placeholders: a LIKE pattern and a constellation ID, supplied by the "station
        // search" row.
        const QString stationSelect = QStringLiteral(
            "SELECT STAT.StationID, STAT.StationName, STAT.OperationID, STAT.CorporationID, STAT.SolarSystemID, "
            "CORP.CorporationName\nFROM stations                 STAT\n    ,corporations             CORP\n"
            "    ,solarsystems             SOL\nWHERE CORP.corporationID = STAT.corporationID\n"
            "AND   SOL.SolarSystemID  = STAT.SolarSystemID\nAND (STAT.stationName like ? \nOR\n"
            "SOL.constellationID = ? )");
        QTest::newRow("bounds") << true
                                << QStringLiteral("select min(X), max(X), min(Y), max(Y), min(Z), max(Z), "
                                                  "max(solarSystemId), min(luminosity), max(luminosity), "
                                                  "min(solarSystemId) from solarSystems")
                                << none;
        QTest::newRow("systems") << true
                                 << QStringLiteral("select SYS.solarSystemID, SYS.constellationID, SYS.X, SYS.y, "
                                                   "SYS.Z, REG.color, SYS.solarSystemName, REG.regionID, "
                                                   "REG.regionName, SYS.security, SYS.factionID, SYS.luminosity "
                                                   "from solarsystems SYS, regions REG where SYS.regionID = "
                                                   "REG.regionID")
                                 << none;
        QTest::newRow("constellations") << true
                                        << QStringLiteral("select constellationID, constellationName, X, Y, Z, "
                                                          "regionID, factionID from constellations")
                                        << none;
        QTest::newRow("faction of corporation")
            << true << QStringLiteral("select FactionID from factionCorporations where CorporationID = ?") << one;
        QTest::newRow("divisions") << true << QStringLiteral("select DivisionID, DivisionName from divisions")
                                   << none;
        QTest::newRow("operations") << true
                                    << QStringLiteral("select operationID, sum(serviceID) from "
                                                      "stationOperationServices group by operationID")
                                    << none;
        QTest::newRow("implants") << true
                                  << QStringLiteral("select implantID, implantName, attribute, bonus from implants")
                                  << none;
        QTest::newRow("implant offers")
            << true << QStringLiteral("select corporationID, implantID, agentLevel from corporationimplants") << none;
        QTest::newRow("stations")
            << true << QStringLiteral("SELECT StationID, StationName, OperationID, CorporationID, SolarSystemID from stations")
            << none;
        QTest::newRow("jumps") << true << QStringLiteral("select fromSolarSystemID, toSolarSystemID from jumps")
                               << none;
        QTest::newRow("agent search") << true << agentSelect << QVariantList { 500001, 10000001, 4, 150, 22101 };
        QTest::newRow("station search") << true << stationSelect << QVariantList { QStringLiteral("%a%"), 20000001 };
        // An update with no matching row still succeeds, so it proves only that the table and
        // columns exist.
        QTest::newRow("region colour") << true << QStringLiteral("update regions set color=? where regionID=?")
                                       << QVariantList { 255, 10000001 };

        // The custom rows mix spellings such as Groups and groups, or Officegroups. Both must
        // resolve to the one created table, which relies on SQLite's case-insensitive names.
        QTest::newRow("groups max") << false << QStringLiteral("select max(ID)+1 from Groups") << none;
        QTest::newRow("groups insert")
            << false << QStringLiteral("insert into Groups (ID, name) values(?,?)") << QVariantList { 0, "g" };
        QTest::newRow("groups insert lower")
            << false << QStringLiteral("insert into groups (ID, name) values(?,?)") << QVariantList { 1, "h" };
        QTest::newRow("groups load")
            << false << QStringLiteral("select ID, name, description from groups order by id") << none;
        QTest::newRow("groups update")
            << false << QStringLiteral("update Groups set name=? where ID=?") << QVariantList { "x", 0 };
        // Each row runs in its own fresh file, so this delete does not depend on the earlier
        // insert rows; it simply affects no rows.
        QTest::newRow("groups delete") << false << QStringLiteral("delete from groups where ID=?") << QVariantList { 0 };
        QTest::newRow("office groups") << false
                                       << QStringLiteral("select ID, name, color from Officegroups order by ID")
                                       << none;
        QTest::newRow("office group count")
            << false << QStringLiteral("select count(1) from officegroups where ID=?") << QVariantList { 1 };
        QTest::newRow("system note insert")
            << false
            << QStringLiteral("insert into systemNotes (systemID, NoteType, entityID, noteText) values (?, ?, ?, ?)")
            << QVariantList { 30000001, 0, 0, "n" };
        QTest::newRow("station note")
            << false << QStringLiteral("select stationNote from stationNotes where stationid=?") << QVariantList { 1 };
        // The SQL literal true is stored as the integer 1, as the later check on myAgent confirms.
        QTest::newRow("agent note mark")
            << false << QStringLiteral("insert into agentNotes (agentID, agentNote, myAgent) values (?, ?, true)")
            << QVariantList { 3008001, "" };
        QTest::newRow("agent note unmark")
            << false << QStringLiteral("update agentNotes set agentNote=?, myAgent=false where agentID = ?")
            << QVariantList { "", 3008001 };
        QTest::newRow("blocks") << false << QStringLiteral("select systemID, tresHold from systemBlocks") << none;
        QTest::newRow("route systems")
            << false << QStringLiteral("select systemID, RouteType  from routeSystems where routeID = ? order by idx")
            << QVariantList { 1 };
        QTest::newRow("office membership")
            << false << QStringLiteral("select stationID, officeGroupID from stationOffices order by stationID")
            << none;
        QTest::newRow("system groups") << false << QStringLiteral("select systemID, groupID from systemGroups")
                                       << none;
    }
    // Creates only the schema named by the row. prepare already fails on an unknown table or
    // column, and the driver's error text is shown when either step fails.
    void applicationStatementsRun()
    {
        QFETCH(bool, map);
        QFETCH(QString, statement);
        QFETCH(QVariantList, binds);
        SqliteFile f(newFile());
        QVERIFY(execAll(f, map ? schema::mapCreateStatements() : schema::customCreateStatements()));
        QSqlQuery q(f.db());
        QVERIFY2(q.prepare(statement), qPrintable(q.lastError().text()));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // On an empty table, max(ID)+1 is NULL rather than 1. After inserting ID 4 it gives 5.
    void newGroupIdFollowsTheLargest()
    {
        SqliteFile f(newFile());
        QVERIFY(execAll(f, schema::customCreateStatements()));
        QVERIFY(f.value(QStringLiteral("select max(ID)+1 from Groups")).isNull());
        QVERIFY(f.exec(QStringLiteral("insert into Groups (ID, name) values(?,?)"), { 4, "a" }));
        QCOMPARE(f.value(QStringLiteral("select max(ID)+1 from Groups")).toInt(), 5);
        QVERIFY(f.exec(QStringLiteral("insert into agentNotes (agentID, agentNote, myAgent) values (?, ?, true)"),
            { 7, "" }));
        // The value read back for myAgent is 1 after inserting with the literal true.
        QCOMPARE(f.value(QStringLiteral("select myAgent from agentNotes where agentID = 7")).toInt(), 1);
    }

    // Each change is applied to a complete map schema. A missing column is reported as
    // "table.column", a missing table by its name alone, and a complete schema as an empty string.
    void missingMapTableOrColumn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dropped column") << "alter table solarSystems drop column luminosity"
                                        << "solarSystems.luminosity";
        // Dropping the last column checks that the final entry of a table's column list is
        // compared too.
        QTest::newRow("dropped last column") << "alter table jumps drop column toSolarSystemID"
                                             << "jumps.toSolarSystemID";
        QTest::newRow("dropped table") << "drop table agents"
                                       << "agents";
        // After a rename, the expected name is gone, so the old name color is reported; the new
        // name colour does not count.
        QTest::newRow("renamed column") << "alter table regions rename column color to colour"
                                        << "regions.color";
        // A column spelled with different case still counts as present, so the column check
        // ignores case.
        QTest::newRow("other spelling") << "alter table stations rename column solarSystemID to SOLARSYSTEMid"
                                        << "";
        // Columns the spec does not list are not reported.
        QTest::newRow("extra column") << "alter table stations add column extra TEXT"
                                      << "";
    }
    void missingMapTableOrColumn()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        SqliteFile f(newFile());
        QVERIFY(execAll(f, schema::mapCreateStatements()));
        QVERIFY(f.exec(change));
        QCOMPARE(schema::missingMapTableOrColumn(f.db()), expected);
    }

    // In a file with no tables, only one name is reported, solarSystems, rather than a list of
    // everything that is missing.
    void missingMapTableInAnEmptyFile()
    {
        SqliteFile f(newFile());
        QCOMPARE(schema::missingMapTableOrColumn(f.db()), QStringLiteral("solarSystems"));
    }

    // The file starts with a GROUPS table in upper case and an older two-column systemBlocks.
    // ensureCustomSchema must create every missing table, add missing columns, keep the existing
    // rows, and recognise GROUPS as groups instead of creating a second table.
    void ensureCustomSchemaAddsMissingTablesAndColumns()
    {
        SqliteFile f(newFile());
        QVERIFY(f.exec(QStringLiteral("create table GROUPS (ID INTEGER, name TEXT, description TEXT)")));
        QVERIFY(f.exec(QStringLiteral("insert into groups (ID, name, description) values (3, 'mine', 'd')")));
        // An older layout of one table keeps its rows and gains the columns it lacks.
        QVERIFY(f.exec(QStringLiteral("create table systemBlocks (systemID INTEGER, tresHold INTEGER)")));
        // 2147483647 is the largest 32-bit signed integer; the check at 264 shows that the value
        // survives the change to the table unaltered.
        QVERIFY(f.exec(QStringLiteral("insert into systemBlocks values (30000001, 2147483647)")));

        QString error;
        QVERIFY2(schema::ensureCustomSchema(f.db(), &error), qPrintable(error));
        for (const schema::TableSpec& t : schema::customTables())
            QVERIFY2(!columnsOf(f, t.name).isEmpty(), qPrintable(t.name));
        QCOMPARE(f.value(QStringLiteral("select name from groups where ID = 3")).toString(), QStringLiteral("mine"));
        QCOMPARE(f.value(QStringLiteral("select count(1) from groups")).toInt(), 1);
        // The two original columns plus the added description column. The existing row reads NULL
        // for description.
        QCOMPARE(columnsOf(f, QStringLiteral("systemBlocks")).size(), 3);
        QCOMPARE(f.value(QStringLiteral("select tresHold from systemBlocks")).toInt(), 2147483647);
        QVERIFY(f.value(QStringLiteral("select description from systemBlocks")).isNull());

        // A second run must succeed and create nothing. The number of tables in sqlite_master
        // equals the number of custom table specs, which also shows that the GROUPS table was not
        // duplicated.
        QVERIFY(schema::ensureCustomSchema(f.db(), &error));
        QCOMPARE(f.value(QStringLiteral("select count(1) from sqlite_master where type = 'table'")).toInt(),
            schema::customTables().size());
    }

    // Failure must be reported through the return value and a non-empty error text, in two cases:
    // a file opened read-only that lacks most tables, and a database handle that was never opened.
    void ensureCustomSchemaReportsFailure()
    {
        const QString path = newFile();
        {
            // The inner scope destroys the writing SqliteFile before the same path is opened again
            // read-only.
            SqliteFile create(path);
            QVERIFY(create.exec(QStringLiteral("create table routes (ID INTEGER)")));
        }
        // QSQLITE_OPEN_READONLY is the Qt SQLite driver's option for a read-only connection, so
        // the attempt to create tables fails.
        SqliteFile readOnly(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(readOnly.db().isOpen());
        QString error;
        QVERIFY(!schema::ensureCustomSchema(readOnly.db(), &error));
        QVERIFY(!error.isEmpty());
        // sqlite_master still lists only the routes table, so the failed call left the file
        // unchanged.
        QCOMPARE(readOnly.value(QStringLiteral("select count(1) from sqlite_master")).toInt(), 1);

        // A default-constructed QSqlDatabase is invalid and not open.
        QSqlDatabase closed;
        error.clear();
        QVERIFY(!schema::ensureCustomSchema(closed, &error));
        QVERIFY(!error.isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs every private slot with a QCoreApplication. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
