/*
 * Moves user data between the in-memory galaxy and the custom database, plus one write to the map
 * database's regions. Loaders read rows and attach them to objects already in the galaxy, skipping
 * rows whose system, station, group or agent the model does not hold. Group lists are merged by ID
 * so surviving objects keep their identity. Group assignments resolve IDs through GroupByID and
 * OfficeGroupByID, so they only attach groups already loaded into those lists. Savers write one
 * object at a time by count-then-insert-or-update or by delete-then-reinsert, and multi-statement
 * saves run inside a TTransaction.
 */
#include "model/uUserData.h"

#include "base/functions.h"
#include "base/uDatabase.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <set>

namespace userdata {

namespace {

// Reload merge: surviving IDs keep their objects, new IDs are appended, vanished ones are
// detached by `detach` and freed.
template <class T, class Fill, class Detach>
void MergeByID(TKeyedList<T>& list, QSqlQuery& q, Fill fill, Detach detach)
{
    // Every ID present in the result, used afterwards to find objects whose rows are gone.
    std::set<qint32> seen;
    while (q.next()) {
        const qint32 id = q.value(0).toInt();
        seen.insert(id);
        T* object = nullptr;
        // Linear scan per row; it does not stop at a match, so with equal IDs in the list the last
        // one is updated.
        for (const auto& e : list)
            if (e.Object->ID == id)
                object = e.Object;
        if (!object) {
            object = new T;
            object->ID = id;
            // New objects are keyed by the decimal text of their ID and appended at the end of the
            // list.
            list.Add(QString::number(id), object);
        }
        fill(*object, q);
    }
    // Walks backwards so Delete(i) never shifts an index still to be visited.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (!seen.count(list.Object(i)->ID)) {
            // detach runs before Delete so no system or station still points at the object when
            // its entry is removed.
            detach(list.Object(i));
            list.Delete(i);
        }
}

} // namespace

void LoadGroups(TGalaxy& galaxy)
{
    // Ordered by ID, so groups new to the list are appended in ascending ID order.
    QSqlQuery q = RunQuery(galaxy.CustomConnection, QStringLiteral("select ID, name, description from groups order by id"));
    MergeByID(
        galaxy.Groups, q,
        [](Tgroup& group, const QSqlQuery& row) {
            group.Name = row.value(1).toString();
            group.Description = row.value(2).toString();
        },
        [&galaxy](Tgroup* gone) {
            // Strips the vanished group from every system's group list.
            for (const auto& e : galaxy.Systems)
                erase(e.Object->Groups, gone);
        });
}

void LoadOfficeGroups(TGalaxy& galaxy)
{
    QSqlQuery q = RunQuery(galaxy.CustomConnection, QStringLiteral("select ID, name, color from officeGroups order by id"));
    MergeByID(
        galaxy.OfficeGroups, q,
        [](TOfficeGroup& group, const QSqlQuery& row) {
            group.Name = row.value(1).toString();
            // The stored colour is read as a 64-bit integer before conversion to TColor.
            group.Colour = TColor(row.value(2).toLongLong());
        },
        [&galaxy](TOfficeGroup* gone) {
            // Stations may be null; with no station list there are no references to strip.
            if (galaxy.Stations)
                for (const auto& e : *galaxy.Stations)
                    std::erase(e.Object->OfficeGroups, gone);
        });
}

namespace {

// The system of a custom-database row, or nullptr for IDs the model does not know.
TSystem* KnownSystem(const TGalaxy& galaxy, const QVariant& id)
{
    const qint32 value = id.toInt();
    // A null or non-numeric value reads as 0 and yields nullptr; values at or below 30000000 are
    // never looked up.
    return value > 30000000 ? galaxy.SystemByID(value) : nullptr;
}

// Objects of a keyed list by ID, so a load does one lookup per row instead of a scan; the first
// of equal IDs wins, as a front-to-back search would find it.
template <class T, bool Owns>
QHash<qint32, T*> IndexByID(const TKeyedList<T, Owns>& list)
{
    QHash<qint32, T*> index;
    // One slot per list entry avoids rehashing while the index is built.
    index.reserve(list.Count());
    for (const auto& e : list)
        if (!index.contains(e.Object->ID))
            index.insert(e.Object->ID, e.Object);
    return index;
}

// User text as it is bound: the quoting rule applied, and never NULL, so an empty text is
// stored as an empty text.
QString Bound(const QString& text)
{
    QString bound = SqlSafeText(text);
    return bound.isNull() ? QStringLiteral("") : bound;
}

// User text bound as typed: system notes and group names come back byte for byte, double
// quotes included; never NULL.
QString Verbatim(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

void LoadSystemGroups(TGalaxy& galaxy)
{
    // Rows whose system or group the model does not know are dropped; this loader appends to each
    // system's Groups without clearing it first.
    for (QSqlQuery q = RunQuery(galaxy.CustomConnection, QStringLiteral("select systemID, groupID from systemGroups"));
         q.next();) {
        TSystem* system = KnownSystem(galaxy, q.value(0));
        Tgroup* group = galaxy.GroupByID(q.value(1).toInt());
        if (system && group)
            system->Groups.push_back(group);
    }
}

void LoadSystemNotes(TGalaxy& galaxy)
{
    // Reads every note type; when a system has several rows, the last one read sets Note.
    for (QSqlQuery q = RunQuery(galaxy.CustomConnection, QStringLiteral("select systemID, noteText from systemNotes"));
         q.next();)
        if (TSystem* system = KnownSystem(galaxy, q.value(0)))
            system->Note = q.value(1).toString();
}

void LoadBlockThresholds(TGalaxy& galaxy)
{
    // Every system is reset to 1 first, so a system whose row was deleted since the last load
    // falls back to 1 rather than keeping its old threshold.
    for (const auto& e : galaxy.Systems)
        e.Object->BlockThreshold = 1;
    for (QSqlQuery q = RunQuery(galaxy.CustomConnection, QStringLiteral("select systemID, tresHold from systemBlocks"));
         q.next();)
        if (TSystem* system = KnownSystem(galaxy, q.value(0)))
            system->BlockThreshold = q.value(1).toInt();
}

void LoadStationOffices(TGalaxy& galaxy)
{
    if (!galaxy.Stations)
        return;
    const QHash<qint32, TStation*> stations = IndexByID(*galaxy.Stations);
    // Clears existing assignments so a reload replaces them rather than appending duplicates.
    for (TStation* station : stations)
        station->OfficeGroups.clear();
    for (QSqlQuery q = RunQuery(galaxy.CustomConnection,
             QStringLiteral("select stationID, officeGroupID from stationOffices order by stationID"));
         q.next();) {
        // QHash::value returns nullptr for a station ID not in the index, which skips the row.
        TStation* station = stations.value(q.value(0).toInt());
        TOfficeGroup* group = galaxy.OfficeGroupByID(q.value(1).toInt());
        if (station && group)
            station->OfficeGroups.push_back(group);
    }
}

// ---------------------------------------------------------------- system notes and groups

namespace {

void WriteSystemNote(const QSqlDatabase& db, const TSystem& system)
{
    // Only note type 0 is read back or written here.
    constexpr qint32 noteType = 0;
    const qint32 rows =
        QueryScalar(db, QStringLiteral("select count(1) from systemNotes where systemID = ?"), { system.ID }).toInt();
    // An existing row is left alone when its text matches, updated when the note has text, and
    // deleted when the note is empty; with no row, one is inserted only for a non-empty note.
    if (rows > 0) {
        // Unchanged text is left alone, so bytes that do not read as UTF-8 are not rewritten.
        const QVariant stored = QueryScalar(db,
            QStringLiteral("select noteText from systemNotes where systemID = ? and noteType = ?"),
            { system.ID, noteType });
        // A null result (no type-0 row, or NULL text) skips the comparison and falls through to
        // the write.
        if (!stored.isNull() && stored.toString() == system.Note)
            return;
        if (!system.Note.isEmpty())
            RunQuery(db,
                QStringLiteral("update systemNotes set noteText=? where systemID = ? and noteType = ?"),
                { Verbatim(system.Note), system.ID, noteType });
        else
            RunQuery(db, QStringLiteral("delete from systemNotes where systemID = ? and noteType = ?"),
                { system.ID, noteType });
    } else if (!system.Note.isEmpty()) {
        // entityID is written as 0.
        RunQuery(db,
            QStringLiteral(
                "insert into systemNotes (systemID, NoteType, entityID, noteText) values (?, ?, ?, ?)"),
            { system.ID, noteType, 0, Verbatim(system.Note) });
    }
}

void WriteSystemGroups(const QSqlDatabase& db, const TSystem& system)
{
    // Delete then reinsert replaces the whole membership set; a group listed twice in
    // system.Groups gives two rows.
    RunQuery(db, QStringLiteral("delete from systemGroups where systemID = ?"), { system.ID });
    // Prepared once and rerun for each group.
    TPreparedQuery insert(db, QStringLiteral("insert into systemGroups (systemID, groupID) values (?, ?)"));
    for (const Tgroup* group : system.Groups)
        insert.Run({ system.ID, group->ID });
}

} // namespace

// Opens no transaction of its own, unlike SaveSystemGroups, so it runs in whatever state the
// caller has the connection in.
void SaveSystemNote(const QSqlDatabase& db, const TSystem& system) { WriteSystemNote(db, system); }

void SaveSystemGroups(const QSqlDatabase& db, const TSystem& system)
{
    TTransaction transaction(db);
    WriteSystemGroups(db, system);
    transaction.Commit();
}

void SaveSystem(const QSqlDatabase& db, const TSystem& system)
{
    // Note and group membership are written together, so both land in one commit.
    TTransaction transaction(db);
    WriteSystemNote(db, system);
    WriteSystemGroups(db, system);
    transaction.Commit();
}

// ---------------------------------------------------------------- group management

namespace {

// The statements of one kind of group, as the group window issues them.
struct TGroupStatements {
    QString List, Count, Next, Insert, Update, Delete, DeleteMembers;
};

const TGroupStatements& StatementsOf(TGroupKind kind)
{
    // Statements for system groups, kept in TGroupStatements field order: List, Count, Next,
    // Insert, Update, Delete, DeleteMembers.
    static const TGroupStatements system {
        QStringLiteral("select ID, name from groups order by ID"),
        QStringLiteral("select count(1) from groups where ID=?"),
        QStringLiteral("select max(ID)+1 from Groups"),
        QStringLiteral("insert into Groups (ID, name) values(?,?)"),
        QStringLiteral("update Groups set name=? where ID=?"),
        QStringLiteral("delete from groups where ID=?"),
        QStringLiteral("delete from systemGroups where groupID=?"),
    };
    // Office groups carry a colour, so their List, Insert and Update statements have one column
    // more than the system ones.
    static const TGroupStatements office {
        QStringLiteral("select ID, name, color from Officegroups order by ID"),
        QStringLiteral("select count(1) from officegroups where ID=?"),
        QStringLiteral("select max(ID)+1 from officeGroups"),
        QStringLiteral("insert into officeGroups (ID, name, color) values(?,?,?)"),
        QStringLiteral("update officeGroups set name=?, color=? where ID=?"),
        QStringLiteral("delete from officegroups where ID=?"),
        QStringLiteral("delete from stationOffices where officeGroupID=?"),
    };
    // Any kind other than Office gets the system-group statements.
    return kind == TGroupKind::Office ? office : system;
}

} // namespace

std::vector<TGroupEntry> ListGroups(const QSqlDatabase& db, TGroupKind kind)
{
    std::vector<TGroupEntry> entries;
    for (QSqlQuery q = RunQuery(db, StatementsOf(kind).List); q.next();) {
        // Field order is kind, name, ID, colour; system groups keep colour 0.
        TGroupEntry entry { kind, q.value(1).toString(), q.value(0).toInt(), 0 };
        if (kind == TGroupKind::Office)
            entry.Color = TColor(q.value(2).toLongLong());
        entries.push_back(std::move(entry));
    }
    return entries;
}

qint32 CountGroups(const QSqlDatabase& db, TGroupKind kind, qint32 id)
{
    return QueryScalar(db, StatementsOf(kind).Count, { id }).toInt();
}

// Example: with IDs 2 and 5 in the table this returns 6; with an empty table it returns 0.
qint32 NextGroupID(const QSqlDatabase& db, TGroupKind kind)
{
    // The maximum of an empty table is NULL, which reads as 0.
    return QueryScalar(db, StatementsOf(kind).Next).toInt();
}

void InsertGroup(const QSqlDatabase& db, const TGroupEntry& entry)
{
    // Group names are bound with Verbatim, not Bound, so the text is stored exactly as typed.
    const QString name = Verbatim(entry.Name);
    if (entry.GroupKind == TGroupKind::Office)
        RunQuery(db, StatementsOf(entry.GroupKind).Insert, { entry.ID, name, entry.Color });
    else
        RunQuery(db, StatementsOf(entry.GroupKind).Insert, { entry.ID, name });
}

void UpdateGroup(const QSqlDatabase& db, const TGroupEntry& entry)
{
    const QString name = Verbatim(entry.Name);
    if (entry.GroupKind == TGroupKind::Office)
        RunQuery(db, StatementsOf(entry.GroupKind).Update, { name, entry.Color, entry.ID });
    else
        RunQuery(db, StatementsOf(entry.GroupKind).Update, { name, entry.ID });
}

qint32 SaveGroup(const QSqlDatabase& db, TGroupEntry& entry)
{
    // The count, the new ID and the write see one state of the table; the entry keeps its ID
    // until the write has committed.
    TTransaction transaction(db);
    qint32 id = entry.ID;
    // Example: an entry with ID 0 and no such row, in a table whose highest ID is 7, is inserted
    // as 8 and the entry's ID becomes 8 after the commit; an existing ID is updated in place.
    if (CountGroups(db, entry.GroupKind, entry.ID) < 1) {
        TGroupEntry stored = entry;
        stored.ID = id = NextGroupID(db, entry.GroupKind);
        InsertGroup(db, stored);
    } else {
        UpdateGroup(db, entry);
    }
    transaction.Commit();
    // The entry changes only after Commit has been reached, so a write that never commits leaves
    // the caller's entry as it was.
    entry.ID = id;
    return id;
}

void DeleteGroup(const QSqlDatabase& db, TGroupKind kind, qint32 id)
{
    TTransaction transaction(db);
    // The group row and every membership row that names it are removed in the same transaction.
    RunQuery(db, StatementsOf(kind).Delete, { id });
    RunQuery(db, StatementsOf(kind).DeleteMembers, { id });
    transaction.Commit();
}

// ---------------------------------------------------------------- station offices and notes

void SaveStationOffices(const QSqlDatabase& db, const TStation& station)
{
    TTransaction transaction(db);
    // Same delete-then-reinsert pattern as WriteSystemGroups, but inside its own transaction.
    RunQuery(db, QStringLiteral("delete from stationOffices where stationID = ?"), { station.ID });
    TPreparedQuery insert(db, QStringLiteral("insert into stationOffices (stationID,officeGroupID) values (?, ?)"));
    for (const TOfficeGroup* group : station.OfficeGroups)
        insert.Run({ station.ID, group->ID });
    transaction.Commit();
}

QString ReadStationNote(const QSqlDatabase& db, qint32 stationID)
{
    // With no row the scalar is an invalid QVariant, which reads as an empty string.
    return QueryScalar(db, QStringLiteral("select stationNote from stationNotes where stationid=?"), { stationID })
        .toString();
}

void SaveStationNote(const QSqlDatabase& db, qint32 stationID, const QString& note)
{
    // An empty note deletes the row; there is no empty-text row to keep.
    if (note.isEmpty()) {
        RunQuery(db, QStringLiteral("delete from stationNotes where stationid=?"), { stationID });
        return;
    }
    const qint32 rows =
        QueryScalar(db, QStringLiteral("select count(1) from stationNotes where stationid=?"), { stationID }).toInt();
    // Count-then-insert-or-update keeps at most one row per station as long as every write goes
    // through here.
    if (rows < 1)
        RunQuery(db, QStringLiteral("insert into stationNotes (stationID, stationNote) values (?,?)"),
            { stationID, Bound(note) });
    else
        RunQuery(db, QStringLiteral("update stationNotes set stationNote= ? where stationID = ?"),
            { Bound(note), stationID });
}

std::vector<TStationNote> ListStationNotes(const QSqlDatabase& db)
{
    std::vector<TStationNote> notes;
    for (QSqlQuery q = RunQuery(db, QStringLiteral("select stationID, stationNote from stationNotes")); q.next();)
        notes.push_back({ q.value(0).toInt(), q.value(1).toString() });
    return notes;
}

// ---------------------------------------------------------------- agent notes

void LoadAgentNotes(const QSqlDatabase& db, const TKeyedList<TAgent>& agents)
{
    const QHash<qint32, TAgent*> byID = IndexByID(agents);
    for (QSqlQuery q = RunQuery(db, QStringLiteral("select agentID, agentNote, myAgent from agentNotes")); q.next();)
        if (TAgent* agent = byID.value(q.value(0).toInt())) {
            agent->Note = q.value(1).toString();
            // myAgent holds 1 or 0, which toBool turns into true or false.
            agent->MyAgent = q.value(2).toBool();
        }
}

void SaveAgentNote(const QSqlDatabase& db, const TAgent& agent)
{
    // A row is kept only while it carries something. Example: an agent with an empty note and
    // MyAgent false has its existing row deleted, and gets no new row if it had none.
    const bool keep = !agent.Note.isEmpty() || agent.MyAgent;
    const qint32 rows =
        QueryScalar(db, QStringLiteral("select count(1) from agentNotes where agentID = ?"), { agent.ID }).toInt();
    if (rows > 0) {
        if (keep)
            RunQuery(db, QStringLiteral("update agentNotes set agentNote=?, myAgent=? where agentID = ?"),
                { Bound(agent.Note), agent.MyAgent, agent.ID });
        else
            RunQuery(db, QStringLiteral("delete from agentNotes where agentID = ?"), { agent.ID });
    } else if (keep) {
        RunQuery(db, QStringLiteral("insert into agentNotes (agentID, agentNote, myAgent) values (?, ?, ?)"),
            { agent.ID, Bound(agent.Note), agent.MyAgent });
    }
}

// ---------------------------------------------------------------- blocks

QString BlockDescription(const QSqlDatabase& db, qint32 systemID)
{
    // Empty when the system has no block row.
    return QueryScalar(db, QStringLiteral("select description from systemBlocks where systemID = ?"), { systemID })
        .toString();
}

void SaveBlock(const QSqlDatabase& db, qint32 systemID, qint32 threshold, const QString& description)
{
    // Upsert by count: one statement inserts or updates threshold and description together.
    const qint32 rows =
        QueryScalar(db, QStringLiteral("select count(1) from systemBlocks where systemID = ?"), { systemID }).toInt();
    if (rows < 1)
        RunQuery(db, QStringLiteral("insert into systemBlocks (systemID, tresHold, description) values (?, ?, ?)"),
            { systemID, threshold, Bound(description) });
    else
        RunQuery(db, QStringLiteral("update systemBlocks set tresHold=?, description=? where systemID=?"),
            { threshold, Bound(description), systemID });
}

void DeleteBlock(const QSqlDatabase& db, qint32 systemID)
{
    RunQuery(db, QStringLiteral("delete from systemBlocks where systemID = ?"), { systemID });
}

// ---------------------------------------------------------------- saved routes

std::vector<std::unique_ptr<TRoute>> LoadRoutes(const QSqlDatabase& db, const TGalaxy& galaxy)
{
    std::vector<std::unique_ptr<TRoute>> routes;
    // Routes are built first and their systems read afterwards, each through one reused prepared
    // statement.
    for (QSqlQuery q = RunQuery(db, QStringLiteral("select ID, description, entityID from routes")); q.next();) {
        auto route = std::make_unique<TRoute>();
        route->ID = q.value(0).toInt();
        route->Name = q.value(1).toString();
        route->EntityID = q.value(2).toInt();
        routes.push_back(std::move(route));
    }
    TPreparedQuery systems(
        db, QStringLiteral("select systemID, RouteType  from routeSystems where routeID = ? order by idx"));
    // Systems come back ordered by idx, the position SaveRoute wrote, so each route rebuilds in
    // its saved order.
    for (const auto& route : routes) {
        // IDs outside the system range are skipped like unknown systems, so one bad row cannot
        // hide every saved route.
        for (QSqlQuery& q = systems.Run({ route->ID }); q.next();)
            if (TSystem* system = KnownSystem(galaxy, q.value(0)))
                route->Add(system, quint8(q.value(1).toInt()));
    }
    return routes;
}

qint32 SaveRoute(const QSqlDatabase& db, const TRoute& route)
{
    TTransaction transaction(db);
    // Example: with highest ID 3 the new route gets 4; on an empty table max is NULL, reads as 0,
    // and the first route gets 1.
    const qint32 id = QueryScalar(db, QStringLiteral("select max(ID) from routes")).toInt() + 1;
    // entityID is written as 0.
    RunQuery(db, QStringLiteral("insert into routes (ID, entityID, description) values (?, ?, ?)"),
        { id, 0, Bound(route.Name) });
    TPreparedQuery insert(
        db, QStringLiteral("insert into routeSystems (routeID, systemID, idx, RouteType) values (?, ?, ?, ?)"));
    qint32 idx = 0;
    // idx advances only for written lines, so skipped lines without an entry or system leave no
    // gaps: positions stay 0, 1, 2 and so on.
    for (const TRoute::Line& line : route.Systems)
        if (line.Entry && line.Entry->System)
            insert.Run({ id, line.Entry->System->ID, idx++, qint32(line.Entry->RouteType) });
    transaction.Commit();
    return id;
}

void DeleteRoute(const QSqlDatabase& db, qint32 routeID)
{
    TTransaction transaction(db);
    // Member rows are removed before the route row, both in one transaction.
    RunQuery(db, QStringLiteral("delete from routeSystems where routeID = ?"), { routeID });
    RunQuery(db, QStringLiteral("delete from routes where ID = ?"), { routeID });
    transaction.Commit();
}

// ---------------------------------------------------------------- map database

void SaveRegionColour(const QSqlDatabase& mapDb, qint32 regionID, TColor colour)
{
    // Writes to the map database, not the custom one, so the caller must pass the map connection.
    RunQuery(mapDb, QStringLiteral("update regions set color=? where regionID=?"), { colour, regionID });
}

} // namespace userdata
