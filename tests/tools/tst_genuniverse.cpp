// The universe generator: data invariants, the default universe's shape, determinism, its command line.
#include "model/uSchema.h"
#include "sqlitefile.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the first column of every row as int. If the statement fails to run, the list is empty.
QList<int> intColumn(const SqliteFile& f, const QString& statement)
{
    QList<int> values;
    QSqlQuery q(f.db());
    if (q.exec(statement))
        while (q.next())
            values << q.value(0).toInt();
    return values;
}

// Returns the first column of every row as text. If the statement fails to run, the list is empty.
QStringList textColumn(const SqliteFile& f, const QString& statement)
{
    QStringList values;
    QSqlQuery q(f.db());
    if (q.exec(statement))
        while (q.next())
            values << q.value(0).toString();
    return values;
}

// Reads the single value the statement yields, as an int.
int count(const SqliteFile& f, const QString& statement) { return f.value(statement).toInt(); }

// Regions no gate path from the smallest system ID reaches; each must be connected inside itself.
struct Reachability {
    // Regions with no system reached from system 30000001.
    int unreachableRegions = 0;
    // Set when a region has some systems reached from 30000001 and some not.
    bool partlyReachedRegion = false;
    // Set when an unreached region cannot be walked through entirely inside itself.
    bool disconnectedIsland = false;
};

// Builds directed neighbour lists from jumps, the region of every system, and each region's
// members in ascending ID order. It then walks outward from 30000001 and checks every region
// against that walk.
Reachability reachability(const SqliteFile& f)
{
    QHash<int, QList<int>> next;
    QSqlQuery j(f.db());
    j.exec(QStringLiteral("select fromSolarSystemID, toSolarSystemID from jumps"));
    while (j.next())
        next[j.value(0).toInt()] << j.value(1).toInt();
    QHash<int, int> regionOf;
    QHash<int, QList<int>> members;
    QSqlQuery s(f.db());
    s.exec(QStringLiteral("select solarSystemID, regionID from solarSystems order by solarSystemID"));
    while (s.next()) {
        regionOf.insert(s.value(0).toInt(), s.value(1).toInt());
        members[s.value(1).toInt()] << s.value(0).toInt();
    }
    // A breadth-first walk from start that returns every system reached, start included. With
    // onlyRegion 0 any system may be entered; otherwise only systems whose region is onlyRegion.
    auto reach = [&](int start, int onlyRegion) {
        QSet<int> seen { start };
        QList<int> queue { start };
        while (!queue.isEmpty()) {
            const int at = queue.takeFirst();
            for (int to : next.value(at)) {
                if ((onlyRegion == 0 || regionOf.value(to) == onlyRegion) && !seen.contains(to)) {
                    seen.insert(to);
                    queue << to;
                }
            }
        }
        return seen;
    };

    Reachability r;
    // 30000001 is the smallest system ID, as invariants checks before calling this.
    const QSet<int> main = reach(30000001, 0);
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        int reached = 0;
        for (int id : it.value())
            reached += main.contains(id) ? 1 : 0;
        // A region that the main walk never enters counts as unreachable. It must still be
        // connected: a walk from its lowest ID that stays inside the region must reach every
        // member. For example, 4 of 5 reached sets disconnectedIsland.
        if (reached == 0) {
            ++r.unreachableRegions;
            if (reach(it.value().first(), it.key()).size() != it.value().size())
                r.disconnectedIsland = true;
        } else if (reached != it.value().size()) {
            r.partlyReachedRegion = true;
        }
    }
    return r;
}

// A digest of every map table's rows in a fixed order.
QHash<QString, QByteArray> digest(const QString& mapPath)
{
    SqliteFile f(mapPath);
    QHash<QString, QByteArray> sums;
    for (const schema::TableSpec& t : schema::mapTables()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QSqlQuery q(f.db());
        // Rows are ordered by all their columns, so the digest does not depend on the order the
        // rows were inserted. The table name is quoted.
        q.exec(QStringLiteral("select %1 from \"%2\" order by %1").arg(t.columns.join(QStringLiteral(", ")), t.name));
        while (q.next())
            for (int c = 0; c < t.columns.size(); ++c)
                hash.addData((q.value(c).toString() + QLatin1Char('|')).toUtf8());
        sums.insert(t.name, hash.result());
    }
    return sums;
}

// v & (v - 1) clears the lowest set bit, so it is zero only when exactly one bit is set. 8 & 7
// gives 0; 12 & 11 gives 8. Zero and negative values are rejected first.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

} // namespace

class TestGenUniverse : public QObject {
    Q_OBJECT

private:
    // One directory holds every generated universe for the whole run. Slots find them by the names
    // given in initTestCase.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Puts "--out" and the named directory in front of args.
    bool generate(const QString& name, const QStringList& args, QString* output = nullptr)
    {
        return testsupport::runGenerator(QStringList { QStringLiteral("--out"), path(name) } + args, output);
    }

private slots:
    // Generates every universe the slots read, once: tiny, default, and scale 0.05 at seeds 7 and
    // 8, twice each. sameSeedSameUniverse compares those copies.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString output;
        QVERIFY2(generate(QStringLiteral("tiny"), { QStringLiteral("--preset"), QStringLiteral("tiny") }, &output),
            qPrintable(output));
        QVERIFY2(generate(QStringLiteral("default"), {}, &output), qPrintable(output));
        for (const char* seed : { "7", "8" }) {
            for (const char* copy : { "a", "b" }) {
                QVERIFY2(generate(QStringLiteral("small-%1%2").arg(QLatin1String(seed), QLatin1String(copy)),
                             { QStringLiteral("--seed"), QLatin1String(seed), QStringLiteral("--scale"),
                                 QStringLiteral("0.05") },
                             &output),
                    qPrintable(output));
            }
        }
    }

    // Each row gives a universe's directory and the bounds on its number of unreachable regions.
    void invariants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minUnreachable");
        QTest::addColumn<int>("maxUnreachable");
        QTest::newRow("tiny") << "tiny" << 1 << 1;
        QTest::newRow("default") << "default" << 2 << 3;
        QTest::newRow("small") << "small-7a" << 1 << 3;
    }
    void invariants()
    {
        QFETCH(QString, name);
        QFETCH(int, minUnreachable);
        QFETCH(int, maxUnreachable);
        SqliteFile f(path(name + QStringLiteral("/map.db")));
        QVERIFY(f.db().isOpen());
        // An empty string means every map table and column the schema lists is present.
        QCOMPARE(schema::missingMapTableOrColumn(f.db()), QString());

        // Systems: IDs, links to regions and constellations, names, security.
        QCOMPARE(count(f, "select min(solarSystemID) from solarSystems"), 30000001);
        // Equal distinct and total counts mean no system ID repeats.
        QCOMPARE(count(f, "select count(distinct solarSystemID) from solarSystems"),
            count(f, "select count(1) from solarSystems"));
        QCOMPARE(count(f, "select count(1) from solarSystems s where not exists (select 1 from regions r "
                          "where r.regionID = s.regionID)"),
            0);
        // A system's constellation must exist and belong to the same region as the system.
        QCOMPARE(count(f, "select count(1) from solarSystems s where not exists (select 1 from constellations c "
                          "where c.constellationID = s.constellationID and c.regionID = s.regionID)"),
            0);
        QCOMPARE(count(f, "select count(1) from constellations c where not exists (select 1 from solarSystems s "
                          "where s.constellationID = c.constellationID)"),
            0);
        // Names must be unique both as written and in lower case.
        for (const char* column : { "solarSystemName", "lower(solarSystemName)" })
            QCOMPARE(count(f, QStringLiteral("select count(distinct %1) from solarSystems").arg(QLatin1String(column))),
                count(f, "select count(1) from solarSystems"));
        QCOMPARE(count(f, "select count(distinct lower(regionName)) from regions"), count(f, "select count(1) from regions"));
        QCOMPARE(count(f, "select count(distinct lower(constellationName)) from constellations"),
            count(f, "select count(1) from constellations"));
        const QStringList systemNames = textColumn(f, "select solarSystemName from solarSystems");
        // A name starts and ends with a letter or digit and may hold blanks and hyphens between,
        // so it has at least two characters. Names with a hyphen and names with a blank must both
        // occur.
        static const QRegularExpression ascii(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 -]*[A-Za-z0-9]$"));
        for (const QString& n : systemNames)
            QVERIFY2(ascii.match(n).hasMatch(), qPrintable(n));
        QVERIFY(!systemNames.filter(QStringLiteral("-")).isEmpty());
        QVERIFY(!systemNames.filter(QStringLiteral(" ")).isEmpty());
        // Security stays within -1..1, and both negative systems and systems at 0.45 or above must
        // exist.
        QCOMPARE(count(f, "select count(1) from solarSystems where security < -1 or security > 1"), 0);
        QVERIFY(count(f, "select count(1) from solarSystems where security < 0") > 0);
        QVERIFY(count(f, "select count(1) from solarSystems where security >= 0.45") > 0);
        // Systems without a faction, whether null or empty, and systems with a positive faction
        // must both occur.
        QVERIFY(count(f, "select count(1) from solarSystems where factionID is null or factionID = ''") > 0);
        QVERIFY(count(f, "select count(1) from solarSystems where factionID > 0") > 0);
        QCOMPARE(count(f, "select count(1) from solarSystems where luminosity <= 0"), 0);

        // Regions: colours and names.
        QCOMPARE(count(f, "select count(1) from regions where color < 0 or color > 16777215"), 0);
        QVERIFY(count(f, "select count(1) from regions where color = 0") > 0);
        QVERIFY(count(f, "select count(1) from regions where color > 0") > 0);
        // At least one region name has a character in U+4E00..U+9FFF.
        bool chinese = false;
        for (const QString& n : textColumn(f, "select regionName from regions"))
            for (QChar c : n)
                chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
        QVERIFY(chinese);

        // Gates: every link both ways, between existing systems, no loops or repeats.
        QCOMPARE(count(f, "select count(1) from jumps j where not exists (select 1 from jumps r where "
                          "r.fromSolarSystemID = j.toSolarSystemID and r.toSolarSystemID = j.fromSolarSystemID)"),
            0);
        QCOMPARE(count(f, "select count(1) from jumps where fromSolarSystemID = toSolarSystemID"), 0);
        // Equal distinct and total counts mean no pair of systems is linked twice in the same
        // direction.
        QCOMPARE(count(f, "select count(1) from (select distinct fromSolarSystemID, toSolarSystemID from jumps)"),
            count(f, "select count(1) from jumps"));
        QCOMPARE(count(f, "select count(1) from jumps j where not exists (select 1 from solarSystems s "
                          "where s.solarSystemID = j.toSolarSystemID)"),
            0);
        // Every region is either fully reached from 30000001 or unreached and connected inside
        // itself. The unreached count must fall within the row's bounds.
        const Reachability r = reachability(f);
        QVERIFY(!r.partlyReachedRegion);
        QVERIFY(!r.disconnectedIsland);
        QVERIFY2(r.unreachableRegions >= minUnreachable && r.unreachableRegions <= maxUnreachable,
            qPrintable(QString::number(r.unreachableRegions)));

        // Services: distinct powers of two, exactly one market.
        const QList<int> services = intColumn(f, "select serviceID from stationServices");
        QVERIFY(!services.isEmpty());
        QCOMPARE(QSet<int>(services.cbegin(), services.cend()).size(), services.size());
        for (int id : services)
            QVERIFY2(isPowerOfTwo(id), qPrintable(QString::number(id)));
        int markets = 0;
        // Exactly one service has the name 市场, compared after toLower.
        for (const QString& n : textColumn(f, "select serviceName from stationServices"))
            markets += n.toLower() == QString::fromUtf8("市场") ? 1 : 0;
        QCOMPARE(markets, 1);
        QCOMPARE(count(f, "select count(1) from stationOperationServices o where not exists (select 1 from "
                          "stationServices s where s.serviceID = o.serviceID)"),
            0);

        // Stations and agents refer to what exists; agents' levels and qualities in range.
        QCOMPARE(count(f, "select count(1) from stations t where not exists (select 1 from solarSystems s "
                          "where s.solarSystemID = t.solarSystemID)"),
            0);
        QCOMPARE(count(f, "select count(1) from stations t where not exists (select 1 from corporations c "
                          "where c.corporationID = t.corporationID)"),
            0);
        // Every station's operation offers at least one service, and some station offers 市场.
        QCOMPARE(count(f, "select count(1) from stations t where not exists (select 1 from stationOperationServices o "
                          "where o.operationID = t.operationID)"),
            0);
        QVERIFY(count(f, "select count(1) from stations t, stationOperationServices o, stationServices v where "
                         "o.operationID = t.operationID and v.serviceID = o.serviceID and v.serviceName = '市场'")
            > 0);
        QCOMPARE(count(f, "select count(1) from agents a where not exists (select 1 from stations t where "
                          "t.stationID = a.stationID) or not exists (select 1 from divisions d where d.divisionID = "
                          "a.divisionID) or not exists (select 1 from corporations c where c.corporationID = "
                          "a.corporationID)"),
            0);
        // Agent levels lie in 1..5 and qualities in -20..20.
        QCOMPARE(count(f, "select count(1) from agents where level not between 1 and 5 or quality not between -20 and 20"),
            0);
        QCOMPARE(count(f, "select count(1) from corporationImplants ci where not exists (select 1 from implants i "
                          "where i.implantID = ci.implantID)"),
            0);
        QCOMPARE(count(f, "select count(1) from factionCorporations fc where not exists (select 1 from factions x "
                          "where x.factionID = fc.factionID)"),
            0);
        // A station name is its system's name, a Roman numeral, " - Moon " and a number, then two
        // or more words. The first capture must equal the name of the station's system.
        static const QRegularExpression stationName(QStringLiteral("^(.+) [IVX]+ - Moon \\d+ - .+ .+$"));
        QSqlQuery q(f.db());
        QVERIFY(q.exec(QStringLiteral("select t.stationName, s.solarSystemName from stations t, solarSystems s "
                                      "where s.solarSystemID = t.solarSystemID")));
        while (q.next()) {
            const QRegularExpressionMatch m = stationName.match(q.value(0).toString());
            QVERIFY2(m.hasMatch() && m.captured(1) == q.value(1).toString(), qPrintable(q.value(0).toString()));
        }

        // The user database: every table, no rows.
        SqliteFile custom(path(name + QStringLiteral("/custom.db")));
        // Each user table has exactly the schema's columns in order and holds no rows.
        for (const schema::TableSpec& t : schema::customTables()) {
            QSqlQuery columns(custom.db());
            columns.prepare(QStringLiteral("select name from pragma_table_info(?)"));
            columns.addBindValue(t.name);
            QVERIFY(columns.exec());
            QStringList names;
            while (columns.next())
                names << columns.value(0).toString();
            QCOMPARE(names, t.columns);
            QCOMPARE(count(custom, QStringLiteral("select count(1) from \"%1\"").arg(t.name)), 0);
        }
    }

    void tinyShape()
    {
        SqliteFile f(path(QStringLiteral("tiny/map.db")));
        // The tiny preset has 3 regions and at most 60 systems.
        QCOMPARE(count(f, "select count(1) from regions"), 3);
        QVERIFY(count(f, "select count(1) from solarSystems") <= 60);
        // Each listed security must occur exactly, with the doubles compared by equality.
        for (double sec : { 0.44, 0.45, 0.55, 0.0, 1.0, -1.0 }) {
            QSqlQuery q(f.db());
            q.prepare(QStringLiteral("select count(1) from solarSystems where security = ?"));
            q.addBindValue(sec);
            QVERIFY(q.exec() && q.next());
            QVERIFY2(q.value(0).toInt() > 0, qPrintable(QString::number(sec)));
        }
        // Both empty forms of factionID occur.
        QVERIFY(count(f, "select count(1) from solarSystems where factionID is null") > 0);
        // The empty form must be text '' stored apart from null, not only null.
        QVERIFY(count(f, "select count(1) from solarSystems where typeof(factionID) = 'text' and factionID = ''") > 0);
        QVERIFY(count(f, "select count(1) from agents") >= 3);
    }

    void defaultShape()
    {
        SqliteFile f(path(QStringLiteral("default/map.db")));
        // Returns whether the value lies in lo..hi. On a miss it logs the statement and value, so
        // a failing QVERIFY still shows which count was off.
        auto between = [&](const char* statement, double lo, double hi) {
            const double v = f.value(QLatin1String(statement)).toDouble();
            if (v < lo || v > hi)
                qWarning("%s gave %g, expected %g .. %g", statement, v, lo, hi);
            return v >= lo && v <= hi;
        };
        QVERIFY(between("select count(1) from regions", 60, 70));
        QVERIFY(between("select count(1) from constellations", 1000, 1200));
        QVERIFY(between("select count(1) from solarSystems", 5000, 5400));
        // Each gate is stored in both directions, so half the rows is the number of gates.
        QVERIFY(between("select count(1) / 2 from jumps", 6400, 7400));
        QVERIFY(between("select count(1) from factions", 18, 22));
        QVERIFY(between("select count(1) from corporations", 230, 270));
        // The share of corporations that belong to some faction.
        QVERIFY(between("select 1.0 * count(distinct corporationID) / (select count(1) from corporations) "
                        "from factionCorporations",
            0.7, 1.0));
        QVERIFY(between("select count(1) from divisions", 22, 28));
        QVERIFY(between("select count(1) from stationServices", 24, 24));
        QVERIFY(between("select count(distinct operationID) from stationOperationServices", 55, 65));
        QVERIFY(between("select count(1) from stations", 4500, 5500));
        QVERIFY(between("select count(distinct solarSystemID) from stations", 1350, 1650));
        QVERIFY(between("select count(1) from agents", 9000, 11000));
        QVERIFY(between("select count(distinct level) from agents", 5, 5));
        QVERIFY(between("select count(1) from implants", 100, 140));
        QVERIFY(between("select count(1) from corporationImplants", 350, 450));
        // avg of a comparison is the share of systems for which it holds: 22..28 % at 0.45 and
        // above, 14..19 % at 0 up to 0.45.
        QVERIFY(between("select avg(security >= 0.45) from solarSystems", 0.22, 0.28));
        QVERIFY(between("select avg(security >= 0 and security < 0.45) from solarSystems", 0.14, 0.19));
        QVERIFY(between("select avg(factionID is null or factionID = '') from solarSystems", 0.2, 0.8));
        // The largest absolute X or Z coordinate must fall within the given range.
        QVERIFY(between("select max(max(abs(X)), max(abs(Z))) from solarSystems", 3e16, 5e17));
        // The number of unused IDs inside the used range. For example, IDs 30000001..30005300
        // holding 5200 systems leave 100 gaps.
        QVERIFY(between("select max(solarSystemID) - min(solarSystemID) + 1 - count(1) from solarSystems", 1, 200));
        // Between 40 and 70 region names contain a lower-case ASCII letter.
        QVERIFY(between("select count(1) from regions where regionName glob '*[a-z]*'", 40, 70));

        // Most gates inside constellations, fewer between constellations, fewest between regions.
        QSqlQuery q(f.db());
        // The three sums count jump rows that cross regions, that cross constellations within one
        // region, and that stay inside one constellation. Both directions are counted, which
        // leaves the ordering unchanged.
        QVERIFY(q.exec(QStringLiteral(
            "select sum(a.regionID <> b.regionID), sum(a.regionID = b.regionID and a.constellationID <> "
            "b.constellationID), sum(a.constellationID = b.constellationID) from jumps j, solarSystems a, "
            "solarSystems b where a.solarSystemID = j.fromSolarSystemID and b.solarSystemID = j.toSolarSystemID")));
        QVERIFY(q.next());
        const int region = q.value(0).toInt();
        const int constellation = q.value(1).toInt();
        const int system = q.value(2).toInt();
        QVERIFY2(region > 0 && region < constellation && constellation < system,
            qPrintable(QStringLiteral("%1 %2 %3").arg(region).arg(constellation).arg(system)));

        // High security lies in one core: its gates rarely lead straight into negative security.
        QVERIFY(between("select avg(b.security < 0) from jumps j, solarSystems a, solarSystems b where "
                        "a.solarSystemID = j.fromSolarSystemID and b.solarSystemID = j.toSolarSystemID and "
                        "a.security >= 0.45",
            0.0, 0.05));

        // The default universe leaves two or three regions without a gate path from 30000001.
        const Reachability r = reachability(f);
        QVERIFY(r.unreachableRegions >= 2 && r.unreachableRegions <= 3);
    }

    // Two runs with the same seed give identical digests for every table. Seed 8 differs from seed
    // 7 in each table listed.
    void sameSeedSameUniverse()
    {
        const QHash<QString, QByteArray> a = digest(path(QStringLiteral("small-7a/map.db")));
        // One digest for each map table.
        QCOMPARE(a.size(), schema::mapTables().size());
        QCOMPARE(digest(path(QStringLiteral("small-7b/map.db"))), a);
        const QHash<QString, QByteArray> other = digest(path(QStringLiteral("small-8a/map.db")));
        QCOMPARE(digest(path(QStringLiteral("small-8b/map.db"))), other);
        for (const char* table : { "solarSystems", "jumps", "regions", "stations", "agents" })
            QVERIFY2(other.value(QLatin1String(table)) != a.value(QLatin1String(table)), table);
    }

    void scaleGrowsTheUniverse()
    {
        SqliteFile small(path(QStringLiteral("small-7a/map.db")));
        SqliteFile full(path(QStringLiteral("default/map.db")));
        const int smallSystems = count(small, "select count(1) from solarSystems");
        const int fullSystems = count(full, "select count(1) from solarSystems");
        // Scale 0.05 is 1/20, and the small count must lie between a 25th and a 15th of the full
        // one. With 5200 full systems that is 208..346, using integer division.
        QVERIFY2(smallSystems >= fullSystems / 25 && smallSystems <= fullSystems / 15,
            qPrintable(QString::number(smallSystems)));
        // The small universe has fewer than a tenth of the full universe's stations.
        QVERIFY(count(small, "select count(1) from stations") < count(full, "select count(1) from stations") / 10);
    }

    void refusesToOverwrite()
    {
        const QString dir = QStringLiteral("overwrite");
        QVERIFY(generate(dir, { QStringLiteral("--preset"), QStringLiteral("tiny") }));
        {
            // The block ends this SqliteFile before the generator runs again.
            SqliteFile custom(path(dir + QStringLiteral("/custom.db")));
            QVERIFY(custom.exec(QStringLiteral("insert into groups (ID, name) values (1, 'keep')")));
        }
        QString output;
        // Without --force the generator refuses, says "already exists" and leaves the user's row
        // in custom.db.
        QVERIFY(!generate(dir, { QStringLiteral("--preset"), QStringLiteral("tiny") }, &output));
        QVERIFY2(output.contains(QStringLiteral("already exists")), qPrintable(output));
        {
            SqliteFile custom(path(dir + QStringLiteral("/custom.db")));
            QCOMPARE(count(custom, "select count(1) from groups"), 1);
        }
        // With --force custom.db is written fresh with no groups, and no map.db.part is left
        // behind.
        QVERIFY(generate(dir, { QStringLiteral("--preset"), QStringLiteral("tiny"), QStringLiteral("--force") }));
        SqliteFile custom(path(dir + QStringLiteral("/custom.db")));
        QCOMPARE(count(custom, "select count(1) from groups"), 0);
        QVERIFY(!QFile::exists(path(dir + QStringLiteral("/map.db.part"))));
    }

    // The region central tables beside map.db fall under the same rule, even alone.
    void regionCentralFile()
    {
        const QString dir = QStringLiteral("central");
        QVERIFY(generate(dir, { QStringLiteral("--preset"), QStringLiteral("tiny") }));
        const QString central = path(dir + QStringLiteral("/data/regionCentral.xml"));
        const QByteArray first = testsupport::readFile(central);
        // The file starts indented by two blanks, uses CRLF line ends and ends with a trailer
        // comment. The tiny preset writes 38 system elements.
        QVERIFY(first.startsWith("  <regionCentral>\r\n  <region>\r\n  <regionID>10000001</regionID>\r\n"));
        QVERIFY(first.endsWith("</regionCentral>\r\n<!-- generated by qormap-genuniverse -->\r\n"));
        QCOMPARE(first.count("<system>"), 38);
        // Only the central file remains, so it alone must make the generator refuse.
        QVERIFY(QFile::remove(path(dir + QStringLiteral("/map.db"))));
        QVERIFY(QFile::remove(path(dir + QStringLiteral("/custom.db"))));
        testsupport::writeFile(central, "keep");
        QString output;
        QVERIFY(!generate(dir, { QStringLiteral("--preset"), QStringLiteral("tiny") }, &output));
        QVERIFY2(output.contains(QStringLiteral("regionCentral.xml already exists")), qPrintable(output));
        // The refused run creates no map.db and leaves the file's content as "keep".
        QVERIFY(!QFile::exists(path(dir + QStringLiteral("/map.db"))));
        QCOMPARE(testsupport::readFile(central), QByteArray("keep"));
        QVERIFY(generate(dir, { QStringLiteral("--preset"), QStringLiteral("tiny"), QStringLiteral("--force") }));
        // The forced run writes exactly the first content again.
        QCOMPARE(testsupport::readFile(central), first);
    }

    void badArguments_data()
    {
        // In each row, "@" stands in args for a directory made per row, and complaint is text the
        // output must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("complaint");
        const QString out = QStringLiteral("--out");
        QTest::newRow("no out") << QStringList { "--preset", "tiny" } << "--out";
        QTest::newRow("unknown preset") << QStringList { out, "@", "--preset", "huge" } << "huge";
        QTest::newRow("seed not a number") << QStringList { out, "@", "--seed", "abc" } << "abc";
        QTest::newRow("negative seed") << QStringList { out, "@", "--seed", "-1" } << "-1";
        QTest::newRow("scale zero") << QStringList { out, "@", "--scale", "0" } << "scale";
        QTest::newRow("scale too large") << QStringList { out, "@", "--scale", "1000" } << "scale";
        QTest::newRow("scale not a number") << QStringList { out, "@", "--scale", "nan" } << "scale";
        // --scale is refused together with the tiny preset.
        QTest::newRow("scale for tiny") << QStringList { out, "@", "--preset", "tiny", "--scale", "2" } << "tiny";
        QTest::newRow("unknown option") << QStringList { out, "@", "--frobnicate" } << "frobnicate";
        QTest::newRow("stray argument") << QStringList { out, "@", "extra" } << "extra";
        // --out given with no value is refused.
        QTest::newRow("missing value") << QStringList { out } << "out";
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, complaint);
        // The directory is named after the data tag with blanks turned into hyphens, so each row
        // gets its own.
        const QString dir = path(QStringLiteral("bad-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        args.replaceInStrings(QStringLiteral("@"), dir);
        QString output;
        QVERIFY(!testsupport::runGenerator(args, &output));
        // The output must name the generator and the complaint, and no map.db may be created.
        QVERIFY2(output.contains(QStringLiteral("qormap-genuniverse")) && output.contains(complaint),
            qPrintable(output));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/map.db")));
    }

    void helpNamesEveryOption()
    {
        QString output;
        // --help succeeds and names every option.
        QVERIFY(testsupport::runGenerator({ QStringLiteral("--help") }, &output));
        for (const char* option : { "--out", "--preset", "--seed", "--scale", "--force" })
            QVERIFY2(output.contains(QLatin1String(option)), option);
    }
};

// The generator runs as a separate process and no widgets are used, so no GUI application is
// needed.
QTEST_GUILESS_MAIN(TestGenUniverse)
#include "tst_genuniverse.moc"
