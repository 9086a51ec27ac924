#include "model/uSchema.h"

#include "base/uDatabase.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <vector>

namespace schema {

namespace {

    // Column declarations: name and SQLite type. Names compare without letter case in SQLite,
    // which covers the different spellings the statements use.
    struct ColumnDecl {
        const char* name;
        // Spliced unchanged into both CREATE TABLE and ALTER TABLE ... ADD COLUMN statements.
        const char* type;
    };
    struct TableDecl {
        const char* name;
        // The order here becomes the column order of the created table and of the matching
        // TableSpec.
        std::vector<ColumnDecl> columns;
    };

    // Function-local static, built on the first call; every caller gets the same vector in the
    // same order, so position i names the same table in every list derived from it.
    const std::vector<TableDecl>& mapDecls()
    {
        static const std::vector<TableDecl> decls {
            { "solarSystems",
                { { "solarSystemID", "INTEGER" }, { "solarSystemName", "TEXT" },
                    { "constellationID", "INTEGER" }, { "regionID", "INTEGER" }, { "X", "REAL" },
                    { "Y", "REAL" }, { "Z", "REAL" }, { "security", "REAL" }, { "factionID", "INTEGER" },
                    { "luminosity", "REAL" } } },
            { "regions", { { "regionID", "INTEGER" }, { "regionName", "TEXT" }, { "color", "INTEGER" } } },
            { "constellations",
                { { "constellationID", "INTEGER" }, { "constellationName", "TEXT" }, { "X", "REAL" },
                    { "Y", "REAL" }, { "Z", "REAL" }, { "regionID", "INTEGER" },
                    { "factionID", "INTEGER" } } },
            { "factions", { { "factionID", "INTEGER" }, { "factionName", "TEXT" } } },
            { "corporations", { { "corporationID", "INTEGER" }, { "corporationName", "TEXT" } } },
            { "factionCorporations", { { "corporationID", "INTEGER" }, { "factionID", "INTEGER" } } },
            { "divisions", { { "divisionID", "INTEGER" }, { "divisionName", "TEXT" } } },
            { "stationServices", { { "serviceID", "INTEGER" }, { "serviceName", "TEXT" } } },
            { "stationOperationServices", { { "operationID", "INTEGER" }, { "serviceID", "INTEGER" } } },
            { "implants",
                { { "implantID", "INTEGER" }, { "implantName", "TEXT" }, { "attribute", "TEXT" },
                    { "bonus", "INTEGER" } } },
            { "corporationImplants",
                { { "corporationID", "INTEGER" }, { "implantID", "INTEGER" }, { "agentLevel", "INTEGER" } } },
            { "stations",
                { { "stationID", "INTEGER" }, { "stationName", "TEXT" }, { "operationID", "INTEGER" },
                    { "corporationID", "INTEGER" }, { "solarSystemID", "INTEGER" } } },
            { "agents",
                { { "agentID", "INTEGER" }, { "agentName", "TEXT" }, { "quality", "INTEGER" },
                    { "level", "INTEGER" }, { "stationID", "INTEGER" }, { "corporationID", "INTEGER" },
                    { "divisionID", "INTEGER" } } },
            { "jumps", { { "fromSolarSystemID", "INTEGER" }, { "toSolarSystemID", "INTEGER" } } },
        };
        return decls;
    }

    // Same ordering rule as mapDecls: createStatements keeps this order, which ensureCustomSchema
    // relies on when it pairs statements[i] with tables[i].
    const std::vector<TableDecl>& customDecls()
    {
        static const std::vector<TableDecl> decls {
            { "systemNotes",
                { { "systemID", "INTEGER" }, { "noteType", "INTEGER" }, { "entityID", "INTEGER" },
                    { "noteText", "TEXT" } } },
            { "systemGroups", { { "systemID", "INTEGER" }, { "groupID", "INTEGER" } } },
            { "groups", { { "ID", "INTEGER" }, { "name", "TEXT" }, { "description", "TEXT" } } },
            { "officeGroups", { { "ID", "INTEGER" }, { "name", "TEXT" }, { "color", "INTEGER" } } },
            { "stationOffices", { { "stationID", "INTEGER" }, { "officeGroupID", "INTEGER" } } },
            { "stationNotes", { { "stationID", "INTEGER" }, { "stationNote", "TEXT" } } },
            // myAgent holds the literals true and false, which SQLite stores as 1 and 0.
            { "agentNotes", { { "agentID", "INTEGER" }, { "agentNote", "TEXT" }, { "myAgent", "INTEGER" } } },
            { "systemBlocks",
                { { "systemID", "INTEGER" }, { "tresHold", "INTEGER" }, { "description", "TEXT" } } },
            { "routes", { { "ID", "INTEGER" }, { "entityID", "INTEGER" }, { "description", "TEXT" } } },
            { "routeSystems",
                { { "routeID", "INTEGER" }, { "systemID", "INTEGER" }, { "idx", "INTEGER" },
                    { "RouteType", "INTEGER" } } },
        };
        return decls;
    }

    QList<TableSpec> toSpecs(const std::vector<TableDecl>& decls)
    {
        QList<TableSpec> specs;
        for (const TableDecl& t : decls) {
            // Columns and types are filled in step, so types[k] is always the type of columns[k].
            TableSpec spec { QString::fromLatin1(t.name), {}, {} };
            for (const ColumnDecl& c : t.columns) {
                spec.columns << QString::fromLatin1(c.name);
                spec.types << QString::fromLatin1(c.type);
            }
            specs << spec;
        }
        return specs;
    }

    // True when SQLite finds every declared table and column in the schema it already holds: no
    // statement to parse and run. A miss, or a view (which this lookup does not see), is left to
    // the full reading of the columns.
    bool allDeclaredPresent(const QSqlDatabase& db, const std::vector<TableDecl>& tables)
    {
        if (!db.isOpen())
            return false;
        // The native sqlite3 handle of the Qt connection, needed because the per-column lookup
        // below is a C API call rather than a statement.
        sqlite3* const handle = SqliteHandle(db, QStringLiteral("schema check"));
        // Stops at the first miss; an empty declaration list passes trivially and returns true.
        for (const TableDecl& t : tables)
            for (const ColumnDecl& c : t.columns)
                if (sqlite3_table_column_metadata(
                        handle, "main", t.name, c.name, nullptr, nullptr, nullptr, nullptr, nullptr)
                    != SQLITE_OK)
                    return false;
        return true;
    }

    // Table names are quoted: "groups" is a keyword in newer SQLite versions.
    QStringList createStatements(const std::vector<TableDecl>& decls, const char* prefix)
    {
        QStringList statements;
        for (const TableDecl& t : decls) {
            QStringList cols;
            for (const ColumnDecl& c : t.columns)
                cols << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
            // Example: groups with prefix "CREATE TABLE IF NOT EXISTS" gives CREATE TABLE IF NOT
            // EXISTS "groups" (ID INTEGER, name TEXT, description TEXT).
            statements << QStringLiteral("%1 \"%2\" (%3)")
                              .arg(QLatin1String(prefix), QLatin1String(t.name),
                                  cols.join(QStringLiteral(", ")));
        }
        return statements;
    }

    // Every table's and view's columns, read in one statement: lower-case table name to lower-case
    // column names. Empty when the statement fails, so that every table counts as missing.
    QHash<QString, QStringList> presentColumns(QSqlDatabase db)
    {
        QHash<QString, QStringList> present;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select lower(m.name), lower(p.name) from sqlite_master m, "
                                   "pragma_table_info(m.name) p where m.type in ('table', 'view')")))
            return {};
        // Rows arrive grouped by nothing in particular; operator[] creates the list on the first
        // column of each table and appends the rest.
        while (q.next())
            present[q.value(0).toString()] << q.value(1).toString();
        return present;
    }

    // The table's columns as present holds them; false when it has no such table.
    bool tableColumns(const QHash<QString, QStringList>& present, const QString& table, QStringList& columns)
    {
        // The key is lowered to match the lowered keys; the returned column names stay lower-case,
        // so callers compare them case-insensitively.
        const auto it = present.constFind(table.toLower());
        if (it == present.constEnd())
            return false;
        columns = *it;
        return true;
    }

} // namespace

const QList<TableSpec>& mapTables()
{
    // Converted once on first use; later calls return the same list.
    static const QList<TableSpec> specs = toSpecs(mapDecls());
    return specs;
}

const QList<TableSpec>& customTables()
{
    static const QList<TableSpec> specs = toSpecs(customDecls());
    return specs;
}

QStringList mapCreateStatements()
{
    // Plain CREATE TABLE fails on a table that already exists, so these statements suit only a map
    // file being built from empty.
    return createStatements(mapDecls(), "CREATE TABLE");
}

QStringList mapIndexStatements()
{
    // No IF NOT EXISTS either: running this list twice on one file fails at the first index.
    return {
        QStringLiteral("CREATE INDEX idx_solarSystems_id ON solarSystems (solarSystemID)"),
        QStringLiteral("CREATE INDEX idx_regions_id ON regions (regionID)"),
        QStringLiteral("CREATE INDEX idx_constellations_id ON constellations (constellationID)"),
        QStringLiteral("CREATE INDEX idx_corporations_id ON corporations (corporationID)"),
        QStringLiteral("CREATE INDEX idx_factionCorporations_corp ON factionCorporations (corporationID)"),
        QStringLiteral("CREATE INDEX idx_divisions_id ON divisions (divisionID)"),
        QStringLiteral("CREATE INDEX idx_corporationImplants_corp ON corporationImplants (corporationID)"),
        QStringLiteral("CREATE INDEX idx_stations_id ON stations (stationID)"),
        QStringLiteral("CREATE INDEX idx_stations_system ON stations (solarSystemID)"),
        QStringLiteral("CREATE INDEX idx_agents_station ON agents (stationID)"),
        QStringLiteral("CREATE INDEX idx_jumps_from ON jumps (fromSolarSystemID)"),
    };
}

QStringList customCreateStatements()
{
    // IF NOT EXISTS lets these run against an existing custom file without touching its tables.
    return createStatements(customDecls(), "CREATE TABLE IF NOT EXISTS");
}

bool ensureCustomSchema(QSqlDatabase db, QString* error)
{
    // error may be null when the caller only needs the boolean; the lambda always returns false so
    // each failure path is one return.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("custom database is not open"));

    const std::vector<TableDecl>& tables = customDecls();
    // Fast path: when every declared column is found there is nothing to create or alter.
    if (allDeclaredPresent(db, tables))
        return true;
    // statements[i] is the CREATE statement of tables[i], since both come from customDecls in the
    // same order.
    const QStringList statements = customCreateStatements();
    QStringList needed;
    const QHash<QString, QStringList> columns = presentColumns(db);
    // Example: a file whose systemBlocks lacks description yields ALTER TABLE "systemBlocks" ADD
    // COLUMN description TEXT; a file with no routes table yields the full CREATE for routes
    // instead.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const QString table = QLatin1String(tables[i].name);
        QStringList present;
        if (!tableColumns(columns, table, present)) {
            // A missing table gets its whole CREATE statement, which already carries every column,
            // so no ALTERs are queued for it.
            needed << statements[qsizetype(i)];
            continue;
        }
        // An older file lacks columns added since; saves would fail on them later.
        for (const ColumnDecl& column : tables[i].columns)
            if (!present.contains(QLatin1String(column.name), Qt::CaseInsensitive))
                needed << QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2 %3")
                              .arg(table, QLatin1String(column.name), QLatin1String(column.type));
    }
    if (needed.isEmpty())
        return true;

    // All statements run in one transaction, so a failure partway leaves the file as it was rather
    // than half-upgraded.
    if (!db.transaction())
        return fail(db.lastError().text());
    for (const QString& statement : needed) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            // The query's error text is captured before rollback, which issues statements of its
            // own.
            const QString text = q.lastError().text();
            db.rollback();
            return fail(text);
        }
    }
    if (!db.commit()) {
        // Read before rollback, since the rollback could replace the connection's last error.
        const QString text = db.lastError().text();
        db.rollback();
        return fail(text);
    }
    return true;
}

QString missingMapTableOrColumn(QSqlDatabase db)
{
    // Example: a map file whose regions table lacks color returns "regions.color"; if
    // presentColumns itself fails, the first declared table, solarSystems, is reported.
    if (allDeclaredPresent(db, mapDecls()))
        return {};
    const QHash<QString, QStringList> columns = presentColumns(db);
    for (const TableSpec& table : mapTables()) {
        QStringList present;
        if (!tableColumns(columns, table.name, present))
            return table.name;
        for (const QString& column : table.columns) {
            if (!present.contains(column, Qt::CaseInsensitive))
                return table.name + QLatin1Char('.') + column;
        }
    }
    return {};
}

} // namespace schema
