/*
 * Start-up steps in the program's home folder: choose the home and create it when needed, describe
 * the choice for the log, open the map and custom SQLite databases with their schema checks, build
 * help text when no map.db exists, warn when settings or notes cannot be saved, and remember files
 * made at this start so a failed start can remove them. OpenDatabases gives either both
 * connections or neither, with the failure's text and file.
 */
#include "app/startup.h"

#include "mapview/uColors.h"
#include "model/uSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

THome ChooseHome(const QString& option, const QString& exeFolder, const QString& dataFolder)
{
    // Precedence: a --home option wins, then the program's own folder when it holds map.db, then
    // the user's data folder.
    if (!option.isEmpty())
        return { QDir(option).absolutePath(), THomeReason::Option };
    // The portable layout: the program unpacked beside its universe.
    if (QFileInfo(QDir(exeFolder).filePath(MapDatabaseName)).isFile())
        return { QDir(exeFolder).absolutePath(), THomeReason::Portable };
    return { QDir(dataFolder).absolutePath(), THomeReason::UserData };
}

bool PrepareHome(THome& home, QString* error)
{
    // Only the user-data home is ever created; an option or portable folder is used as it is.
    // Created is set only when mkpath made the folder here.
    if (home.Reason != THomeReason::UserData || QFileInfo(home.Folder).isDir())
        return true;
    if (!QDir().mkpath(home.Folder)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(home.Folder));
        return false;
    }
    home.Created = true;
    return true;
}

QStringList HomeLogLines(const THome& home)
{
    const QString folder = QDir::toNativeSeparators(home.Folder);
    switch (home.Reason) {
    case THomeReason::Option:
        return { QStringLiteral("home folder %1: given by --home").arg(folder) };
    case THomeReason::Portable:
        return { QStringLiteral("home folder %1: the program's folder, which holds %2").arg(folder, MapDatabaseName) };
    case THomeReason::UserData:
        break;
    }
    QStringList lines { QStringLiteral("home folder %1: the user's data folder, as the program's folder holds no %2")
                            .arg(folder, MapDatabaseName) };
    if (home.Created)
        lines << QStringLiteral("home folder %1: created").arg(folder);
    return lines;
}

TStartupDatabases OpenDatabases(const QString& appFolder)
{
    TStartupDatabases result;
    const QDir folder(appFolder);
    const QString mapPath = folder.filePath(MapDatabaseName);
    const QString customPath = folder.filePath(CustomDatabaseName);
    // Drops both connections, so a failure never leaves the map database open without the custom
    // one, and moves the result out with the fault text and the native path.
    auto fail = [&](const QString& fatal, const QString& detail, const QString& file) {
        result.Custom.reset();
        result.Map.reset();
        result.Fatal = fatal;
        result.Detail = detail;
        result.File = QDir::toNativeSeparators(file);
        return std::move(result);
    };

    QString error;
    // ExistingOnly, so a missing map.db is reported rather than created empty.
    result.Map = TDbConnection::Open(mapPath, TOpenMode::ExistingOnly, &error);
    if (!result.Map)
        return fail(FatalMapDatabase, error, mapPath);
    // Checked before anything is created, so a wrong map file ends the start untouched.
    const QString missing = schema::missingMapTableOrColumn(result.Map->Db());
    if (!missing.isEmpty()) {
        const QString message = QStringLiteral("map database: missing %1").arg(missing);
        return fail(message, message, mapPath);
    }

    // Taken before the open, so a file that this failed start created is removed while a file that
    // was already there is never deleted.
    const bool existed = QFileInfo::exists(customPath);
    result.Custom = TDbConnection::Open(
        customPath, existed ? TOpenMode::ExistingOnly : TOpenMode::CreateIfMissing, &error);
    if (!result.Custom) {
        if (!existed)
            QFile::remove(customPath);
        return fail(FatalCustomDatabase, error, customPath);
    }
    if (!schema::ensureCustomSchema(result.Custom->Db(), &error)) {
        // The connection is released before the file it opened is removed.
        result.Custom.reset();
        if (!existed)
            QFile::remove(customPath);
        return fail(FatalCustomDatabase, QStringLiteral("%1: %2").arg(customPath, error), customPath);
    }
    // Tells the caller the custom database is new, so a later failure can remove it.
    result.CustomCreated = !existed;
    return result;
}

namespace {

// A path as a POSIX shell reads it: in single quotes unless it is plain.
QString ShellWord(const QString& text)
{
    // Plain characters go unquoted; anything else is single-quoted with each quote written as
    // '\'', so it's becomes 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString ProgramPath(const QString& toolFolder, const QString& name)
{
    // Looks in toolFolder, then in its sibling tools folder; without an executable in either, the
    // bare name is returned for the shell's search path.
    for (const QString& folder : { toolFolder, QDir(toolFolder).filePath(QStringLiteral("../tools")) }) {
        const QFileInfo program(QDir(folder).filePath(name));
        if (program.isFile() && program.isExecutable())
            return ShellWord(QDir::cleanPath(program.absoluteFilePath()));
    }
    return name;
}

} // namespace

QString NoUniverseHelp(const QString& appFolder, const QString& toolFolder)
{
    // No help once map.db exists.
    if (QFileInfo::exists(QDir(appFolder).filePath(MapDatabaseName)))
        return {};
    const QString home = ShellWord(QDir::toNativeSeparators(QDir(appFolder).absolutePath()));
    return QCoreApplication::translate("startup",
        "还没有宇宙数据。用下面任一命令创建 map.db，然后重新启动：\n"
        "  生成演示宇宙：%1 --out %2\n"
        "  导入 CSV 文件：%3 import --from 文件夹 --home %2")
        .arg(ProgramPath(toolFolder, QStringLiteral("qormap-genuniverse")), home,
            ProgramPath(toolFolder, QStringLiteral("qormap-cli")));
}

QString StoreWarning(const QString& appFolder, const QSqlDatabase& custom)
{
    // SQLite needs the folder for its journal, so a folder that cannot be written loses the
    // notes as well.
    if (!QFileInfo(appFolder).isWritable())
        return QStringLiteral("cannot write to %1: settings, layout and notes will not be saved")
            .arg(QDir::toNativeSeparators(appFolder));
    // sqlite3_db_readonly returns 1 only for a read-only main database; 0 and -1 give no warning.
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
    // Removes only files that did not exist before this start; files the user already had are
    // left.
    if (!m_coloursExisted)
        QFile::remove(ColorsFilePath(m_folder));
    if (m_customCreated)
        QFile::remove(QDir(m_folder).filePath(CustomDatabaseName));
}
