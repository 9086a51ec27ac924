#pragma once
// Start-up decisions that need no window: opening the map and custom databases, and
// undoing what a failed start created.
#include "base/uDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

inline const QString MapDatabaseName = QStringLiteral("map.db");
inline const QString CustomDatabaseName = QStringLiteral("custom.db");
inline const QString FatalMapDatabase = QStringLiteral("fatal: unable to open map database");
inline const QString FatalCustomDatabase = QStringLiteral("fatal: unable to open custom database");

// Where the application keeps its files, and why that folder.
enum class THomeReason {
    Option, // --home
    Portable, // the executable's folder holds map.db
    UserData, // the user's data folder
};

struct THome {
    QString Folder; // absolute
    THomeReason Reason = THomeReason::Option;
    bool Created = false; // the user's data folder did not exist and was made by this start
};

// --home when given (option non-empty); else exeFolder when it holds map.db; else dataFolder.
// Makes nothing.
THome ChooseHome(const QString& option, const QString& exeFolder, const QString& dataFolder);

// Creates the user's data folder when home is that one and it is missing (setting Created);
// false, with the reason in error, when it cannot be made.
bool PrepareHome(THome& home, QString* error);

// The log's first lines: which folder and why.
QStringList HomeLogLines(const THome& home);

struct TStartupDatabases {
    std::unique_ptr<TDbConnection> Map;
    std::unique_ptr<TDbConnection> Custom;
    QString Fatal; // the message that ends the application; empty when both are open
    QString Detail; // what went wrong, for the error stream
    QString File; // the database file that failed
    bool CustomCreated = false; // custom.db did not exist and was made with the full schema
};

// Opens appFolder's map.db (never created; it must hold every table and column the load
// reads) and then custom.db (created with the full schema when missing; an existing file
// gains its missing tables and is otherwise left alone). On failure both connections are
// closed, Fatal is set and a custom.db created here is removed again.
TStartupDatabases OpenDatabases(const QString& appFolder);

// Said under the fatal message when appFolder has no map.db: the two commands that make one (a
// generated demo universe, or a universe imported from CSV files) with the folder filled in. The
// programs are named by their path when found in toolFolder (where the application is) or in the
// build tree's tools folder beside it. Empty when appFolder has a map.db.
QString NoUniverseHelp(const QString& appFolder, const QString& toolFolder);

// The warning said once at start when appFolder or custom.db (open as custom) cannot be
// written, so that settings, layout and notes would be lost; empty when both can.
QString StoreWarning(const QString& appFolder, const QSqlDatabase& custom);

// Notes which files of the application folder a start may create before the universe has
// loaded, so that a failed start can remove them again and leave the folder as it was.
class TStartupFiles {
public:
    explicit TStartupFiles(const QString& appFolder);
    // Marks custom.db as made by this start.
    void SetCustomCreated(bool created) { m_customCreated = created; }
    // Removes what this start created; every connection to those files must be closed.
    void RemoveCreated() const;

private:
    QString m_folder;
    bool m_coloursExisted = false;
    bool m_customCreated = false;
};
