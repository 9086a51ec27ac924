/*
 * Imports a folder of CSV files into a new map.db, and exports map.db back to one CSV file per
 * table. ImportUniverse builds the database under a side name with the suffix ".import", inside
 * one transaction. TImporter reads the tables in kTableOrder, checking each row against the keys
 * read from earlier files and binding it into a prepared insert. The finished file is synced and
 * then loaded the way the application loads it, with an empty in-memory custom database. Only
 * after that, and after any optional region central tables are written, is it renamed over map.db.
 * UniverseCsvTables, built once from the schema and kNotes, fixes the files, their columns and
 * their column order for both import and export.
 */
#include "app/uUniverseCsv.h"

#include "analysis/uProcessRegionCentral.h"
#include "analysis/uRegionCentral.h"
#include "app/startup.h"
#include "base/uCsv.h"
#include "base/uDatabase.h"
#include "base/uFileIO.h"
#include "model/uGalaxy.h"
#include "model/uSchema.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <stdexcept>

namespace {

// Every error in this file travels as a std::runtime_error carrying this text, so callers of
// ImportUniverse and ExportUniverse read the message through what().
[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// What the README and the import say of each column beyond its name and type.
struct TColumnNote {
    const char* Table;
    const char* Column;
    // A required column must appear in the header and must not be null in any row. An optional one
    // may be missing from the file entirely; every one of its values is then bound as NULL.
    bool Required;
    const char* Meaning;
};

// The files in the order they are read: what a row refers to is read before it.
const char* const kTableOrder[] = { "regions", "constellations", "solarSystems", "jumps", "factions",
    "corporations", "factionCorporations", "divisions", "stationServices", "stationOperationServices",
    "implants", "corporationImplants", "stations", "agents" };
// These are regions, constellations, solarSystems and jumps. The missing-file message in
// TImporter::Run names exactly UniverseCsvTables()[0] to [3], so that message has to change along
// with this count.
constexpr int kRequiredTables = 4; // the first ones: the universe itself

// Matched by table and exact column name. Every column that the schema gives a table in
// kTableOrder needs an entry here, or BuildTables stops the program.
const TColumnNote kNotes[] = {
    { "regions", "regionID", true, "the region's key" },
    { "regions", "regionName", true, "its name" },
    { "regions", "color", false, "map colour as 0x00BBGGRR (blue, green, red); empty or 0: the default" },
    { "constellations", "constellationID", true, "the constellation's key" },
    { "constellations", "constellationName", true, "its name" },
    { "constellations", "X", false, "position in metres" },
    { "constellations", "Y", false, "position in metres" },
    { "constellations", "Z", false, "position in metres" },
    { "constellations", "regionID", true, "the region it lies in" },
    { "constellations", "factionID", false, "the faction holding it; empty: none" },
    { "solarSystems", "solarSystemID", true, "the system's key, 30000001 to 34194304" },
    { "solarSystems", "solarSystemName", true, "its name, as routes and searches show it" },
    { "solarSystems", "constellationID", true, "its constellation (a key of constellations.csv)" },
    { "solarSystems", "regionID", true, "its region (a key of regions.csv)" },
    { "solarSystems", "X", true, "position in metres; the map is drawn from X and Z" },
    { "solarSystems", "Y", true, "position in metres; the 3D view uses it too" },
    { "solarSystems", "Z", true, "position in metres" },
    { "solarSystems", "security", true, "security status, -1.0 to 1.0" },
    { "solarSystems", "factionID", false, "the faction holding it; empty: none" },
    { "solarSystems", "luminosity", false, "the star's luminosity" },
    { "jumps", "fromSolarSystemID", true, "a gate in this system" },
    { "jumps", "toSolarSystemID", true, "leads to this one; a link given one way is added the other way" },
    { "factions", "factionID", true, "the faction's key" },
    { "factions", "factionName", true, "its name" },
    { "corporations", "corporationID", true, "the corporation's key" },
    { "corporations", "corporationName", true, "its name" },
    { "factionCorporations", "corporationID", true, "a corporation" },
    { "factionCorporations", "factionID", true, "the faction it belongs to" },
    { "divisions", "divisionID", true, "the agent division's key" },
    { "divisions", "divisionName", true, "its name" },
    { "stationServices", "serviceID", true, "the service's key, a power of two" },
    { "stationServices", "serviceName", true, "its name" },
    { "stationOperationServices", "operationID", true, "a station operation" },
    { "stationOperationServices", "serviceID", true, "a service stations of that operation offer" },
    { "implants", "implantID", true, "the implant's key" },
    { "implants", "implantName", true, "its name" },
    { "implants", "attribute", false, "the attribute it raises" },
    { "implants", "bonus", false, "by how much" },
    { "corporationImplants", "corporationID", true, "a corporation" },
    { "corporationImplants", "implantID", true, "an implant its agents give" },
    { "corporationImplants", "agentLevel", true, "the agents' level" },
    { "stations", "stationID", true, "the station's key" },
    { "stations", "stationName", true, "its name" },
    { "stations", "operationID", false, "its operation (the services it offers)" },
    { "stations", "corporationID", false, "the corporation that owns it" },
    { "stations", "solarSystemID", true, "the system it stands in" },
    { "agents", "agentID", true, "the agent's key" },
    { "agents", "agentName", true, "its name" },
    { "agents", "quality", false, "quality, -20 to 20" },
    { "agents", "level", true, "level, 1 to 5" },
    { "agents", "stationID", true, "the station it works in" },
    { "agents", "corporationID", true, "its corporation" },
    { "agents", "divisionID", true, "its division" },
};

// Takes each name in kTableOrder, finds its schema table, and gives each schema column, in schema
// order, the Required flag and Meaning from kNotes. That column order is later used for the insert
// parameters, the export select and the exported header. qFatal is used here because a missing
// table or note is an error in the program's own constants, not in any input.
QList<TCsvTableInfo> BuildTables()
{
    QList<TCsvTableInfo> tables;
    for (int i = 0; i < int(std::size(kTableOrder)); ++i) {
        const QString name = QLatin1String(kTableOrder[i]);
        const auto spec = std::find_if(schema::mapTables().begin(), schema::mapTables().end(),
            [&](const schema::TableSpec& t) { return t.name == name; });
        if (spec == schema::mapTables().end())
            qFatal("no map table %s", kTableOrder[i]);
        // Fields in order: table name, file name such as "regions.csv", whether the file must
        // exist (only for index 0 to 3), and the columns, filled below.
        TCsvTableInfo table { name, name + QStringLiteral(".csv"), i < kRequiredTables, {} };
        for (qsizetype c = 0; c < spec->columns.size(); ++c) {
            const auto note = std::find_if(std::begin(kNotes), std::end(kNotes), [&](const TColumnNote& n) {
                return name == QLatin1String(n.Table) && spec->columns[c] == QLatin1String(n.Column);
            });
            if (note == std::end(kNotes))
                qFatal("no note for %s.%s", kTableOrder[i], qPrintable(spec->columns[c]));
            table.Columns.push_back(
                { spec->columns[c], spec->types[c], note->Required, QString::fromUtf8(note->Meaning) });
        }
        tables.push_back(table);
    }
    return tables;
}

// ---------------------------------------------------------------- reading values

std::string_view Trimmed(std::string_view v)
{
    // Only spaces and tabs are stripped, so "  12\t" becomes "12" while other whitespace stays and
    // makes a number fail to parse.
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

// A leading plus is allowed, as spreadsheets write it; a sign after it is not.
std::string_view Unsigned(std::string_view v)
{
    // "+5" becomes "5". "+-5", "++5" and a lone "+" are left as they are and then rejected,
    // because from_chars accepts no leading plus.
    if (v.size() > 1 && v.front() == '+' && v[1] != '-' && v[1] != '+')
        v.remove_prefix(1);
    return v;
}

// Succeeds only when the whole trimmed text is consumed and fits in 64 bits. "12abc" fails because
// parsing stops at 'a', an empty field fails on the emptiness test, and a value that is too large
// gives result_out_of_range.
bool ParseInteger(std::string_view text, qint64& value)
{
    const std::string_view v = Unsigned(Trimmed(text));
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Same rule as ParseInteger. from_chars also accepts forms such as "1e5", "inf" or "nan";
// ReadValue rejects the non-finite ones afterwards.
bool ParseReal(std::string_view text, double& value)
{
    const std::string_view v = Unsigned(Trimmed(text));
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// A value as messages quote it, cut when long.
QString Quoted(std::string_view text)
{
    QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Keeps 37 characters and adds three dots, so a quoted value is never more than 40 characters
    // between the quotes.
    if (value.size() > 40)
        value = value.left(37) + QStringLiteral("...");
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Chosen from the schema type in ReadHeader: INTEGER gives Integer, REAL gives Real, and any other
// type gives Text.
enum class TKind { Integer, Real, Text };

// One parsed cell: no value, a whole number, a real number or text (possibly the empty text).
struct TValue {
    // Is says which member holds the value. T does not own its bytes; it points into the reader's
    // current record and is valid only until the reader moves to the next one.
    enum { Null, Int, Real, Text } Is = Null;
    qint64 I = 0;
    double D = 0;
    std::string_view T;
};

// ---------------------------------------------------------------- writing map.db

// A statement on the raw handle: every value is bound, never written into the text.
class TInsert {
public:
    TInsert(sqlite3* db, const QString& sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            Fail(QStringLiteral("map.db: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    // Finalizes on destruction, so ReadTable and AddReverseJumps prepare one statement per table
    // and release it when they return or throw.
    ~TInsert() { sqlite3_finalize(m_statement); }
    TInsert(const TInsert&) = delete;
    TInsert& operator=(const TInsert&) = delete;

    void Bind(int column, const TValue& v)
    {
        // SQLite numbers parameters from 1, while plan and row columns are numbered from 0.
        const int i = column + 1;
        switch (v.Is) {
        case TValue::Null:
            sqlite3_bind_null(m_statement, i);
            break;
        case TValue::Int:
            sqlite3_bind_int64(m_statement, i, v.I);
            break;
        case TValue::Real:
            sqlite3_bind_double(m_statement, i, v.D);
            break;
        case TValue::Text:
            // Stepped before the reader moves on, so the bytes stay where they are.
            sqlite3_bind_text(m_statement, i, v.T.data(), int(v.T.size()), SQLITE_STATIC);
            break;
        }
    }
    // An insert that succeeds ends with SQLITE_DONE; any other result, a constraint violation for
    // example, throws with SQLite's message. The reset makes the statement ready for the next row,
    // whose values are all bound again.
    void Step()
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            Fail(QStringLiteral("map.db: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        sqlite3_reset(m_statement);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Runs statements that return no rows. The message sqlite3_exec hands back is preferred over the
// connection's, and it is freed with sqlite3_free before the throw.
void Exec(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        Fail(QStringLiteral("map.db: %1").arg(text));
    }
}

QString InsertStatement(const TCsvTableInfo& table)
{
    // For regions with columns regionID, regionName and color this gives: insert into "regions"
    // (regionID, regionName, color) values (?, ?, ?). The parameter order is the column order of
    // table.Columns, which is also the plan order used by Bind.
    QStringList names, marks;
    for (const TCsvColumnInfo& c : table.Columns) {
        names << c.Name;
        marks << QStringLiteral("?");
    }
    return QStringLiteral("insert into \"%1\" (%2) values (%3)")
        .arg(table.Table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString Plural(qint64 n, const char* one, const char* many)
{
    // Plural(1, "row", "rows") gives "1 row"; 0 and 2 give "0 rows" and "2 rows".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Removes a file when it goes, unless kept.
struct TRemoveUnlessKept {
    // ImportUniverse relies on this: any Fail thrown before the rename removes the half-written
    // file. An empty Path, as for region central tables that were not requested, removes nothing.
    QString Path;
    bool Keep = false;
    ~TRemoveUnlessKept()
    {
        if (!Keep && !Path.isEmpty())
            QFile::remove(Path);
    }
};

// Writes the file's bytes to the disk before it is renamed into place.
void SyncFile(const QString& path)
{
    QFile file(path);
    // fsync on the descriptor of the opened file pushes its data to disk. This is needed because
    // the import turned SQLite's own syncing off.
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void MoveIntoPlace(const QString& from, const QString& to)
{
    // On POSIX, rename replaces an existing target in one step, so an existing map.db is either
    // the old file or the complete new one. errno is read straight after the failing call.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        Fail(QStringLiteral("cannot move %1 to %2: %3")
                 .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                     QString::fromLocal8Bit(std::strerror(errno))));
}

// Reads the files into a new map database, checking each row on the way.
class TImporter {
public:
    // The caller must have opened a transaction and created the map tables on db before Run;
    // ImportUniverse does both.
    TImporter(sqlite3* db, QString folder)
        : m_db(db)
        , m_folder(std::move(folder))
    {
    }

    // Reads the files in kTableOrder, so every check can look up keys from files read earlier. A
    // missing required file throws, and a missing optional file leaves its table empty and adds a
    // report line. Each file adds one line with its row count, and a second line when some rows
    // were counted as skipped.
    void Run(TImportReport& report)
    {
        for (const TCsvTableInfo& table : UniverseCsvTables()) {
            const QString path = QDir(m_folder).filePath(table.File);
            if (!QFileInfo::exists(path)) {
                if (table.Required)
                    Fail(QStringLiteral("%1: the file is missing; %2, %3, %4 and %5 are needed")
                             .arg(table.File, UniverseCsvTables()[0].File, UniverseCsvTables()[1].File,
                                 UniverseCsvTables()[2].File, UniverseCsvTables()[3].File));
                report.Lines << QStringLiteral("%1: no file, the table stays empty").arg(table.File);
                continue;
            }
            TCsvReader reader(TCsvReader::ReadFile(path, table.File), table.File);
            // Skips are counted per file. m_skipReason is set by MakeCheck inside ReadTable, so it
            // belongs to this file by the time the report line below uses it.
            m_skipped = 0;
            const qint64 rows = ReadTable(table, reader);
            QString line = QStringLiteral("%1: %2").arg(table.File, Plural(rows, "row", "rows"));
            if (table.Table == QLatin1String("jumps")) {
                // Runs right after jumps.csv, while m_jumps holds exactly the links that file gave
                // between known systems.
                report.JumpsAdded = AddReverseJumps(table);
                line += QStringLiteral("; %1 given in one direction only, added in the other")
                            .arg(Plural(report.JumpsAdded, "link", "links"));
            }
            report.Lines << line;
            if (m_skipped > 0)
                report.Lines << QStringLiteral("%1: %2 %3")
                                    .arg(table.File, Plural(m_skipped, "row", "rows"), m_skipReason);
        }
        // solarSystems.csv is required, but a file holding only its header would otherwise pass; a
        // universe without systems is refused here.
        if (m_systems.isEmpty())
            Fail(QStringLiteral("solarSystems.csv: the file holds no systems"));
        report.Systems = m_systems.size();
    }

    // Keys are the solarSystemIDs read, and values the line each came from. The map is complete
    // only after Run, and OrphanedUserData reads it then.
    const QHash<qint32, qsizetype>& Systems() const { return m_systems; }

private:
    struct TPlan {
        int Field = -1; // in the file's records; -1: the file lacks the column
        TKind Kind = TKind::Text;
        bool Required = false;
        QString Name;
    };

    // The file's header matched against the table's columns.
    std::vector<TPlan> ReadHeader(const TCsvTableInfo& table, TCsvReader& reader)
    {
        if (!reader.Next())
            Fail(QStringLiteral("%1:1: the file is empty; its first line names the columns").arg(table.File));
        // The plan follows table.Columns. A column the header lacks keeps Field -1, and ReadValue
        // then gives it no value, which binds as NULL.
        std::vector<TPlan> plan(std::size_t(table.Columns.size()));
        for (qsizetype c = 0; c < table.Columns.size(); ++c) {
            const TCsvColumnInfo& column = table.Columns[c];
            plan[std::size_t(c)].Name = column.Name;
            plan[std::size_t(c)].Required = column.Required;
            plan[std::size_t(c)].Kind = column.Type == QLatin1String("INTEGER") ? TKind::Integer
                : column.Type == QLatin1String("REAL")                          ? TKind::Real
                                                                                : TKind::Text;
        }
        // Kept so that ReadTable can demand the same number of fields on every data line.
        m_headerFields = reader.Count();
        // Header names are trimmed and matched without regard to case, so "RegionID " fills
        // regionID. Header fields that match no column are read but never bound, and a column
        // matched by two header fields fails.
        for (int f = 0; f < reader.Count(); ++f) {
            const QString name = reader.Text(f).trimmed();
            for (qsizetype c = 0; c < table.Columns.size(); ++c) {
                if (name.compare(table.Columns[c].Name, Qt::CaseInsensitive) != 0)
                    continue;
                if (plan[std::size_t(c)].Field >= 0)
                    reader.Fail(QStringLiteral("the column %1 is named twice").arg(table.Columns[c].Name));
                plan[std::size_t(c)].Field = f;
            }
        }
        for (const TPlan& p : plan)
            if (p.Required && p.Field < 0)
                reader.Fail(QStringLiteral("the header has no column %1").arg(p.Name));
        return plan;
    }

    // Resets v first, so nothing from the previous row leaks into this one. A missing column or a
    // null field gives no value, and a null field in a required column fails. Text columns keep
    // the raw field. Integers must fit in 32 bits, and reals must parse and be finite, so "inf"
    // fails at the second test.
    void ReadValue(const TCsvReader& reader, const TPlan& p, TValue& v) const
    {
        v = TValue();
        if (p.Field < 0)
            return;
        if (reader.IsNull(p.Field)) {
            if (p.Required)
                reader.Fail(QStringLiteral("%1 is empty").arg(p.Name));
            return;
        }
        const std::string_view text = reader.Field(p.Field);
        // An empty but non-null field in a required number column does not take this branch; it
        // goes on to parsing, which fails on the empty text.
        if (p.Kind == TKind::Text || (text.empty() && !p.Required)) {
            // A quoted empty field in a number column is the empty text some files hold for "none".
            v.Is = TValue::Text;
            v.T = text;
            return;
        }
        if (p.Kind == TKind::Integer) {
            if (!ParseInteger(text, v.I))
                reader.Fail(QStringLiteral("%1 %2 is not a whole number").arg(p.Name, Quoted(text)));
            // The application reads every whole number of map.db as 32 bits.
            if (v.I != qint64(qint32(v.I)))
                reader.Fail(QStringLiteral("%1 %2 is outside -2147483648 to 2147483647").arg(p.Name, Quoted(text)));
            v.Is = TValue::Int;
            return;
        }
        if (!ParseReal(text, v.D))
            reader.Fail(QStringLiteral("%1 %2 is not a number").arg(p.Name, Quoted(text)));
        if (!std::isfinite(v.D))
            reader.Fail(QStringLiteral("%1 %2 is not a finite number").arg(p.Name, Quoted(text)));
        v.Is = TValue::Real;
    }

    // The ID index of name in the plan.
    static int Col(const std::vector<TPlan>& plan, const char* name)
    {
        for (std::size_t i = 0; i < plan.size(); ++i)
            if (plan[i].Name == QLatin1String(name))
                return int(i);
        qFatal("no column %s", name);
    }

    // A key the model is keyed by: once only.
    static void Unique(const TCsvReader& reader, QHash<qint32, qsizetype>& seen, const QString& column, qint64 id)
    {
        const auto it = seen.constFind(qint32(id));
        if (it != seen.constEnd())
            reader.Fail(QStringLiteral("%1 %2 is given twice (first on line %3)").arg(column).arg(id).arg(*it));
        seen.insert(qint32(id), reader.Line());
    }

    using TCheck = std::function<bool(const std::vector<TValue>& row, const TCsvReader& reader)>;

    // The check of a table's rows against what was read before; it answers false for a row the
    // application's loaders skip, and m_skipReason says what such rows are.
    TCheck MakeCheck(const QString& table, const std::vector<TPlan>& plan)
    {
        // plan is captured by reference only while MakeCheck runs; the lambdas it returns hold
        // plain indices.
        auto col = [&plan](const char* name) { return std::size_t(Col(plan, name)); };
        // A value that was left out reads as 0 here, because TValue starts with I = 0.
        auto key = [](const std::vector<TValue>& row, std::size_t c) { return qint32(row[c].I); };
        if (table == QLatin1String("regions"))
            return [this, c = col("regionID")](const std::vector<TValue>& row, const TCsvReader& reader) {
                Unique(reader, m_regions, QStringLiteral("regionID"), row[c].I);
                return true;
            };
        if (table == QLatin1String("constellations")) {
            m_skipReason = QStringLiteral("with a region that is not in regions.csv (kept; the application "
                                          "shows such constellations without a region)");
            return [this, key, c = col("constellationID"), r = col("regionID")](
                       const std::vector<TValue>& row, const TCsvReader& reader) {
                Unique(reader, m_constellations, QStringLiteral("constellationID"), row[c].I);
                // An unknown region only counts as skipped, while in solarSystems below an unknown
                // region or constellation throws.
                return m_regions.contains(key(row, r));
            };
        }
        if (table == QLatin1String("solarSystems"))
            return [this, c = col("solarSystemID"), r = col("regionID"), k = col("constellationID")](
                       const std::vector<TValue>& row, const TCsvReader& reader) {
                const qint64 system = row[c].I;
                // The bounds are checked before Unique, so a value outside them is reported as out
                // of range rather than recorded.
                if (system < FirstSystemID || system > LastSystemID)
                    reader.Fail(QStringLiteral("solarSystemID %1 is outside %2 to %3")
                                    .arg(system)
                                    .arg(FirstSystemID)
                                    .arg(LastSystemID));
                Unique(reader, m_systems, QStringLiteral("solarSystemID"), system);
                if (!m_regions.contains(qint32(row[r].I)))
                    reader.Fail(QStringLiteral("regionID %1 is not in regions.csv").arg(row[r].I));
                if (!m_constellations.contains(qint32(row[k].I)))
                    reader.Fail(QStringLiteral("constellationID %1 is not in constellations.csv").arg(row[k].I));
                return true;
            };
        if (table == QLatin1String("jumps")) {
            m_skipReason = QStringLiteral("with a system that is not in solarSystems.csv (kept; the application "
                                          "skips such rows)");
            return [this, key, f = col("fromSolarSystemID"), t = col("toSolarSystemID")](
                       const std::vector<TValue>& row, const TCsvReader&) {
                const qint32 from = key(row, f), to = key(row, t);
                if (!m_systems.contains(from) || !m_systems.contains(to))
                    return false;
                // Packs from into the high 32 bits and to into the low ones. Each ID goes through
                // quint32 first so the shift and the OR work on plain unsigned bits.
                m_jumps.push_back(quint64(quint32(from)) << 32 | quint32(to));
                return true;
            };
        }
        if (table == QLatin1String("corporations"))
            return [this, key, c = col("corporationID")](const std::vector<TValue>& row, const TCsvReader&) {
                // Kept only so that agents can check their corporation; corporations may repeat.
                m_corporations.insert(key(row, c));
                return true;
            };
        if (table == QLatin1String("divisions"))
            return [this, key, c = col("divisionID")](const std::vector<TValue>& row, const TCsvReader&) {
                m_divisions.insert(key(row, c));
                return true;
            };
        if (table == QLatin1String("stations")) {
            m_skipReason = QStringLiteral("with a system that is not in solarSystems.csv (kept; the application "
                                          "skips such rows)");
            return [this, key, c = col("stationID"), s = col("solarSystemID")](
                       const std::vector<TValue>& row, const TCsvReader&) {
                // A station whose system is unknown is still recorded, with false, so an agent at
                // that station counts as skipped instead of failing. When a stationID repeats, the
                // last row wins.
                const bool inSystem = m_systems.contains(key(row, s));
                m_stations.insert(key(row, c), inSystem);
                return inSystem;
            };
        }
        if (table == QLatin1String("agents")) {
            m_skipReason = QStringLiteral("with a station, corporation or division that is not in its file "
                                          "(kept; the application skips such rows)");
            // The agent search joins each agent with its station, the station's system, its
            // corporation and its division.
            return [this, key, s = col("stationID"), c = col("corporationID"), d = col("divisionID")](
                       const std::vector<TValue>& row, const TCsvReader&) {
                const auto station = m_stations.constFind(key(row, s));
                // An agent passes only when its station is known and lies in a known system, and
                // its corporation and division are both known.
                return station != m_stations.constEnd() && *station && m_corporations.contains(key(row, c))
                    && m_divisions.contains(key(row, d));
            };
        }
        return [](const std::vector<TValue>&, const TCsvReader&) { return true; };
    }

    // For each data line: check the field count, read every value, run the check (which may throw
    // or count a skip), bind all columns, step the insert. The row count includes skipped rows
    // because they are inserted too, and the header line is not counted.
    qint64 ReadTable(const TCsvTableInfo& table, TCsvReader& reader)
    {
        const std::vector<TPlan> plan = ReadHeader(table, reader);
        const TCheck check = MakeCheck(table.Table, plan);
        TInsert insert(m_db, InsertStatement(table));
        std::vector<TValue> row(plan.size());
        qint64 rows = 0;
        while (reader.Next()) {
            if (reader.Count() != m_headerFields)
                reader.Fail(QStringLiteral("the line has %1, the header %2")
                                .arg(Plural(reader.Count(), "field", "fields"))
                                .arg(m_headerFields));
            for (std::size_t c = 0; c < plan.size(); ++c)
                ReadValue(reader, plan[c], row[c]);
            if (!check(row, reader))
                ++m_skipped;
            for (std::size_t c = 0; c < plan.size(); ++c)
                insert.Bind(int(c), row[c]);
            insert.Step();
            ++rows;
        }
        return rows;
    }

    // Every link read one way only gets its other direction; returns how many were added.
    qint64 AddReverseJumps(const TCsvTableInfo& table)
    {
        // Sorting lets binary_search work below, and removing duplicates adds each missing reverse
        // only once. For A→B given twice and B→C once, the list becomes {A→B, B→C} and two
        // reverses are added.
        std::sort(m_jumps.begin(), m_jumps.end());
        m_jumps.erase(std::unique(m_jumps.begin(), m_jumps.end()), m_jumps.end());
        TInsert insert(m_db, InsertStatement(table));
        qint64 added = 0;
        for (const quint64 jump : m_jumps) {
            // Swaps the halves: A<<32|B becomes B<<32|A. A link from a system to itself equals its
            // own reverse and is skipped.
            const quint64 reverse = (jump << 32) | (jump >> 32);
            if (reverse == jump || std::binary_search(m_jumps.begin(), m_jumps.end(), reverse))
                continue;
            TValue from, to;
            from.Is = to.Is = TValue::Int;
            // The low half, the original to-system, becomes the new from, so A→B inserts B→A.
            // Added links are not put into m_jumps, so each search still runs against the links
            // read from the file.
            from.I = qint32(quint32(jump));
            to.I = qint32(quint32(jump >> 32));
            insert.Bind(0, from);
            insert.Bind(1, to);
            insert.Step();
            ++added;
        }
        return added;
    }

    sqlite3* m_db;
    QString m_folder;
    // The field count of the current file's header, replaced at each ReadHeader.
    int m_headerFields = 0;
    qint64 m_skipped = 0;
    QString m_skipReason;
    QHash<qint32, qsizetype> m_regions, m_constellations, m_systems; // key to line
    QSet<qint32> m_corporations, m_divisions;
    QHash<qint32, bool> m_stations; // to whether its system is known
    std::vector<quint64> m_jumps; // from << 32 | to, both known
};

// What custom.db holds for systems the new universe lacks; it is kept as it is.
QStringList OrphanedUserData(const QString& customPath, const QHash<qint32, qsizetype>& systems)
{
    if (!QFileInfo::exists(customPath))
        return {};
    QString error;
    const std::unique_ptr<TDbConnection> custom = TDbConnection::OpenSnapshot(customPath, &error);
    if (!custom || !schema::ensureCustomSchema(custom->Db(), &error))
        Fail(QStringLiteral("custom.db: %1").arg(error));
    auto count = [&](const char* sql) {
        qint64 n = 0;
        for (TRowReader q(custom->Db(), QLatin1String(sql)); q.Next();)
            if (!systems.contains(q.Int(0)))
                ++n;
        return n;
    };
    const qint64 notes = count("select systemID from systemNotes");
    const qint64 groups = count("select systemID from systemGroups");
    if (notes == 0 && groups == 0)
        return {};
    return { QStringLiteral("custom.db: %1 and %2 name systems that are not in this universe; kept")
                 .arg(Plural(notes, "note", "notes"), Plural(groups, "group entry", "group entries")) };
}

// The check load after import runs against this in-memory database with the custom schema, so it
// neither reads nor depends on the user's custom.db.
std::unique_ptr<TDbConnection> EmptyCustom()
{
    QString error;
    auto connection = TDbConnection::Open(QStringLiteral(":memory:"), TOpenMode::CreateIfMissing, &error);
    if (!connection || !schema::ensureCustomSchema(connection->Db(), &error))
        Fail(QStringLiteral("custom database in memory: %1").arg(error));
    return connection;
}

} // namespace

const QList<TCsvTableInfo>& UniverseCsvTables()
{
    // Built once on first use; initialisation of a function-local static runs a single time, even
    // with several threads.
    static const QList<TCsvTableInfo> tables = BuildTables();
    return tables;
}

// Loads in a fixed order: the galaxy from both connections, then jumps read from map, the route
// graph built, jumps attached, the graph resumed, and finally stations and agents handed to the
// load handlers. The galaxy keeps both database handles.
std::unique_ptr<TGalaxy> LoadWholeUniverse(const QSqlDatabase& map, const QSqlDatabase& custom)
{
    auto galaxy = std::make_unique<TGalaxy>(QString());
    galaxy->MapConnection = map;
    galaxy->CustomConnection = custom;
    galaxy->Load();
    TJumpData jumps = ReadJumps(*galaxy, map, {});
    BuildRouteGraph(*galaxy, jumps, {});
    AttachJumps(*galaxy, std::move(jumps));
    galaxy->Graph->SetSuspended(false);
    TLoadHandlers(*galaxy, TLoaderHost {}).StationsLoaded(LoadStationsAndAgents(*galaxy, map, custom, {}));
    return galaxy;
}

// Any exception from GenerateRegionCentral becomes an error text. On failure the text is prefixed,
// stored in *error when given, and false is returned. progress, when set, receives systems done
// and the system count; the adapter holds it by reference and is used only during this call.
bool WriteRegionCentralTables(TGalaxy& galaxy, const QString& path, const QString& generator, int threads,
    const std::function<void(int done, int count)>& progress, QString* error)
{
    TCentralOptions options;
    options.Threads = threads;
    if (progress)
        options.OnProgress = [&progress](const TCentralProgress& p) { progress(p.SystemsDone, p.SystemCount); };
    TCentralResult result;
    try {
        result = GenerateRegionCentral(galaxy, options);
    } catch (const std::exception& e) {
        result.Error = QString::fromUtf8(e.what());
    }
    if (!result.Error.isEmpty()) {
        if (error)
            *error = QStringLiteral("region central tables: %1").arg(result.Error);
        return false;
    }
    return WriteRegionCentral(path, result.Data, generator, error);
}

TImportReport ImportUniverse(const TImportOptions& options)
{
    const QDir home(options.Home);
    const QFileInfo homeInfo(options.Home);
    // Both folders are checked first, and an existing map.db is refused unless Replace is set, so
    // nothing is created when the call cannot succeed.
    if (!homeInfo.isDir())
        Fail(QStringLiteral("the home folder \"%1\" does not exist").arg(options.Home));
    if (!QFileInfo(options.From).isDir())
        Fail(QStringLiteral("the folder \"%1\" does not exist").arg(options.From));
    const QString mapPath = home.filePath(MapDatabaseName);
    if (QFileInfo::exists(mapPath) && !options.Replace)
        Fail(QStringLiteral("%1 already exists (use --replace to replace it)").arg(QDir::toNativeSeparators(mapPath)));

    TImportReport report;
    TRemoveUnlessKept part { mapPath + QStringLiteral(".import") };
    // Removes any ".import" file left over from an earlier run, since opening with CreateIfMissing
    // would otherwise reuse it.
    QFile::remove(part.Path);
    {
        QString error;
        const std::unique_ptr<TDbConnection> connection
            = TDbConnection::Open(part.Path, TOpenMode::CreateIfMissing, &error);
        if (!connection)
            Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(part.Path), error));
        sqlite3* const db = SqliteHandle(connection->Db(), QStringLiteral("import"));
        // The file is moved into place only once complete and checked: no journal is needed.
        Exec(db, QStringLiteral("pragma journal_mode = off"));
        // Writes are not waited for during the import; SyncFile makes the closed file durable
        // before it is renamed.
        Exec(db, QStringLiteral("pragma synchronous = off"));
        // Schema creation, every insert and the indexes all go into this one transaction.
        Exec(db, QStringLiteral("begin"));
        for (const QString& statement : schema::mapCreateStatements())
            Exec(db, statement);
        TImporter importer(db, options.From);
        try {
            importer.Run(report);
        } catch (...) {
            // Rolls back and rethrows. When the exception leaves ImportUniverse, part's destructor
            // deletes the file.
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
            throw;
        }
        // Indexes are created after the bulk inserts, still inside the transaction.
        for (const QString& statement : schema::mapIndexStatements())
            Exec(db, statement);
        Exec(db, QStringLiteral("commit"));
        // Only reports; custom.db itself is left as it is.
        report.Lines << OrphanedUserData(home.filePath(CustomDatabaseName), importer.Systems());
    }
    // The block above has closed the connection, so every page has been written before the sync.
    SyncFile(part.Path);

    // The written file is loaded as the application loads it.
    TRemoveUnlessKept tablesPart;
    {
        QString error;
        const std::unique_ptr<TDbConnection> map = TDbConnection::Open(part.Path, TOpenMode::ReadOnly, &error);
        if (!map)
            Fail(QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(part.Path), error));
        const std::unique_ptr<TDbConnection> custom = EmptyCustom();
        std::unique_ptr<TGalaxy> galaxy;
        try {
            // Any load failure is wrapped so the message says it comes from the imported universe;
            // part is then removed by its destructor.
            galaxy = LoadWholeUniverse(map->Db(), custom->Db());
        } catch (const std::exception& e) {
            Fail(QStringLiteral("the imported universe does not load: %1").arg(QString::fromUtf8(e.what())));
        }
        if (options.RegionCentral) {
            // Written under a side name as well, and moved only after map.db has been moved into
            // place.
            tablesPart.Path = RegionCentralDataPath(options.Home) + QStringLiteral(".import");
            if (!WriteRegionCentralTables(*galaxy, tablesPart.Path, QStringLiteral("qormap-cli import"),
                    options.Threads, options.OnProgress, &error))
                Fail(error);
        }
    }

    MoveIntoPlace(part.Path, mapPath);
    // Keep is set once the file has been renamed, so the destructor does not try to remove the
    // side path.
    part.Keep = true;
    if (options.RegionCentral) {
        MoveIntoPlace(tablesPart.Path, RegionCentralDataPath(options.Home));
        tablesPart.Keep = true;
    }
    return report;
}

// Opens map.db read-only and fails if a map table or column is missing. It creates the output
// folder and, unless replace is set, refuses when any target file exists, checking every file
// before writing any. Each table goes to its own file in UniverseCsvTables order, and one line per
// file is returned.
QStringList ExportUniverse(const QString& home, const QString& to, bool replace)
{
    const QString mapPath = QDir(home).filePath(MapDatabaseName);
    QString error;
    const std::unique_ptr<TDbConnection> map = TDbConnection::Open(mapPath, TOpenMode::ReadOnly, &error);
    if (!map)
        Fail(QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(mapPath), error));
    const QString missing = schema::missingMapTableOrColumn(map->Db());
    if (!missing.isEmpty())
        Fail(QStringLiteral("map database: missing %1").arg(missing));
    if (!QDir().mkpath(to))
        Fail(QStringLiteral("cannot create folder %1").arg(QDir::toNativeSeparators(to)));
    const QDir out(to);
    if (!replace)
        for (const TCsvTableInfo& table : UniverseCsvTables())
            if (QFileInfo::exists(out.filePath(table.File)))
                Fail(QStringLiteral("%1 already exists (use --replace to replace it)")
                         .arg(QDir::toNativeSeparators(out.filePath(table.File))));

    sqlite3* const db = SqliteHandle(map->Db(), QStringLiteral("export"));
    QStringList lines;
    // One read transaction: the files show one state of map.db.
    Exec(db, QStringLiteral("begin"));
    // Rolls back on every exit, normal return included; a read transaction has nothing to commit.
    struct TEnd {
        sqlite3* Db;
        ~TEnd() { sqlite3_exec(Db, "rollback", nullptr, nullptr, nullptr); }
    } end { db };
    for (const TCsvTableInfo& table : UniverseCsvTables()) {
        QStringList names;
        for (const TCsvColumnInfo& c : table.Columns)
            names << c.Name;
        QByteArray buffer;
        TCsvWriter writer(buffer);
        for (const QString& name : names)
            writer.Text(name);
        writer.EndRecord();
        // QSaveFile writes to a temporary file and replaces the target only when committed, so a
        // failure leaves the old file as it was.
        QSaveFile file(out.filePath(table.File));
        if (!file.open(QIODevice::WriteOnly))
            Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        sqlite3_stmt* statement = nullptr;
        // Selects the columns in table.Columns order, the same order as the header written above.
        const QByteArray sql
            = QStringLiteral("select %1 from \"%2\"").arg(names.join(QStringLiteral(", ")), table.Table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            Fail(QStringLiteral("map.db: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        // Finalizes the statement at the end of each table's pass through the loop, or when a Fail
        // throws.
        struct TFinalize {
            sqlite3_stmt* S;
            ~TFinalize() { sqlite3_finalize(S); }
        } finalize { statement };
        qint64 rows = 0;
        int step = 0;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0; c < int(names.size()); ++c) {
                // Chooses by the stored type of each value, not the declared column type, so text
                // kept in an integer column is written as text. NULL and empty text reach the
                // writer as different calls.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_NULL:
                    writer.Null();
                    break;
                case SQLITE_INTEGER:
                    writer.Int(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    writer.Real(sqlite3_column_double(statement, c));
                    break;
                default: {
                    // The text is fetched before its byte count, the order SQLite needs for the
                    // count to describe the UTF-8 form. A null pointer is written as empty text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    writer.Text(std::string_view(text ? text : "", std::size_t(sqlite3_column_bytes(statement, c))));
                }
                }
            }
            writer.EndRecord();
            ++rows;
            // The buffer is flushed once it passes 1 << 20 bytes (1 MiB), which bounds memory
            // whatever the table's size.
            if (buffer.size() > (1 << 20)) {
                if (file.write(buffer) != buffer.size())
                    Fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
                buffer.clear();
            }
        }
        // The step loop stops at the first result that is not a row; anything other than
        // SQLITE_DONE is an error.
        if (step != SQLITE_DONE)
            Fail(QStringLiteral("map.db: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        // A full disk may show only at the flush: the file then keeps what it held.
        QString failure;
        // Writes the last chunk and commits. CommitChecked's message is preferred, and the file's
        // errorString is used when it gives none.
        if (file.write(buffer) != buffer.size() || !CommitChecked(file, &failure))
            Fail(failure.isEmpty() ? QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                                   : failure);
        // For example "regions.csv: 3 rows"; the header line is not counted.
        lines << QStringLiteral("%1: %2").arg(table.File, Plural(rows, "row", "rows"));
    }
    return lines;
}
