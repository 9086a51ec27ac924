#include "app/startup.h"

#include "mapview/uColors.h"
#include "model/uSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

TStartupDatabases OpenDatabases(const QString& appFolder)
{
    TStartupDatabases result;
    const QDir folder(appFolder);
    const QString mapPath = folder.filePath(MapDatabaseName);
    const QString customPath = folder.filePath(CustomDatabaseName);
    auto fail = [&](const QString& fatal, const QString& detail, const QString& file) {
        result.Custom.reset();
        result.Map.reset();
        result.Fatal = fatal;
        result.Detail = detail;
        result.File = QDir::toNativeSeparators(file);
        return std::move(result);
    };

    QString error;
    result.Map = TDbConnection::Open(mapPath, TOpenMode::ExistingOnly, &error);
    if (!result.Map)
        return fail(FatalMapDatabase, error, mapPath);
    // Checked before anything is created, so a wrong map file ends the start untouched.
    const QString missing = schema::missingMapTableOrColumn(result.Map->Db());
    if (!missing.isEmpty()) {
        const QString message = QStringLiteral("map database: missing %1").arg(missing);
        return fail(message, message, mapPath);
    }

    const bool existed = QFileInfo::exists(customPath);
    result.Custom = TDbConnection::Open(
        customPath, existed ? TOpenMode::ExistingOnly : TOpenMode::CreateIfMissing, &error);
    if (!result.Custom) {
        if (!existed)
            QFile::remove(customPath);
        return fail(FatalCustomDatabase, error, customPath);
    }
    if (!schema::ensureCustomSchema(result.Custom->Db(), &error)) {
        result.Custom.reset();
        if (!existed)
            QFile::remove(customPath);
        return fail(FatalCustomDatabase, QStringLiteral("%1: %2").arg(customPath, error), customPath);
    }
    result.CustomCreated = !existed;
    return result;
}

QString StoreWarning(const QString& appFolder, const QSqlDatabase& custom)
{
    // SQLite needs the folder for its journal, so a folder that cannot be written loses the
    // notes as well.
    if (!QFileInfo(appFolder).isWritable())
        return QStringLiteral("cannot write to %1: settings, layout and notes will not be saved")
            .arg(QDir::toNativeSeparators(appFolder));
    if (sqlite3_db_readonly(SqliteHandle(custom, CustomDatabaseName), "main") == 1)
        return QStringLiteral("cannot write to %1: notes, groups, exclusions and routes will not be saved")
            .arg(QDir::toNativeSeparators(QDir(appFolder).filePath(CustomDatabaseName)));
    return {};
}

TStartupFiles::TStartupFiles(const QString& appFolder)
    : m_folder(appFolder)
    , m_coloursExisted(QFileInfo::exists(ColorsFilePath(appFolder)))
{
}

void TStartupFiles::RemoveCreated() const
{
    if (!m_coloursExisted)
        QFile::remove(ColorsFilePath(m_folder));
    if (m_customCreated)
        QFile::remove(QDir(m_folder).filePath(CustomDatabaseName));
}
