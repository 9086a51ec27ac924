#pragma once
// A universe as one CSV file per table of map.db: the columns each file holds, the import that
// builds a checked map.db from such files, and the export that writes them from map.db.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TGalaxy;
class QSqlDatabase;

struct TCsvColumnInfo {
    QString Name; // as the header spells it; matched without letter case
    QString Type; // INTEGER, REAL or TEXT
    bool Required = false; // the header must hold it and every row a value
    QString Meaning;
};

struct TCsvTableInfo {
    QString Table; // in map.db
    QString File; // Table + ".csv"
    bool Required = false; // the import refuses a folder without this file
    QList<TCsvColumnInfo> Columns; // every column of the table, in map.db's order
};

// Every table of map.db as a file, in the order the import reads them.
const QList<TCsvTableInfo>& UniverseCsvTables();

struct TImportOptions {
    QString From; // the folder of CSV files
    QString Home; // the folder whose map.db is written
    bool Replace = false; // an existing map.db is replaced only when set
    bool RegionCentral = true; // also write data/regionCentral.xml for the new universe
    int Threads = 0; // for the region central tables; 0: one per core
    // A line of progress while the region central tables are computed; called on the calling thread.
    std::function<void(int done, int count)> OnProgress;
};

struct TImportReport {
    QStringList Lines; // what was read, added and skipped, and what custom.db keeps, one fact each
    qint64 Systems = 0;
    qint64 JumpsAdded = 0; // links given in one direction only, added in the other
};

// Reads the files, writes map.db in one transaction to a temporary file beside it, loads that file
// as the application does (every check of the load), writes the region central tables, and only
// then moves both into place. Throws std::runtime_error with the message ("solarSystems.csv:12:
// security 'abc' is not a number") when anything fails; the home folder is then as it was.
TImportReport ImportUniverse(const TImportOptions& options);

// Writes one file per table of Home's map.db into folder To (created if missing). Existing files
// are replaced only with replace. Returns a line per file written; throws std::runtime_error.
QStringList ExportUniverse(const QString& home, const QString& to, bool replace);

// The universe in map loaded as the application loads it (every check of the load), with its jumps,
// the route graph (running), stations and agents; custom supplies the notes and groups. Throws on
// any check of the load that fails.
std::unique_ptr<TGalaxy> LoadWholeUniverse(const QSqlDatabase& map, const QSqlDatabase& custom);

// Computes the loaded universe's region central tables and writes them to path. False with a
// message in error when it cannot.
bool WriteRegionCentralTables(TGalaxy& galaxy, const QString& path, const QString& generator, int threads,
    const std::function<void(int done, int count)>& progress, QString* error);
