/*
 * Opens SQLite files through named Qt SQL connections and runs statements on them, turning each
 * failure into an EDatabaseError whose text names the statement or path. Open checks the file with
 * FileProblem first and proves it is a database with a query on the schema. OpenSnapshot opens an
 * in-memory connection and fills it by SQLite's backup from the file. It picks how to open the
 * source from the file's log mode and from a journal left beside it, and repeats the copy when the
 * file's size or time changed meanwhile. TRowReader and RowEstimate work on the sqlite3 handle
 * that SqliteHandle takes from under Qt.
 */
#include "base/uDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

QString NextConnectionName()
{
    // The counter is static and atomic so that connections opened on any thread get distinct names
    // (qormap-1, qormap-2, ...), as Qt needs one name per connection.
    static std::atomic<int> counter { 0 };
    return QStringLiteral("qormap-%1").arg(++counter);
}

[[noreturn]] void Fail(const QString& what, const QSqlError& error)
{
    throw EDatabaseError((what + QStringLiteral(": ") + error.text()).toStdString());
}

// Open compares FileProblem's result with this same text to let CreateIfMissing accept a missing
// file.
const QString NoSuchFile = QStringLiteral("no such file");

std::filesystem::path FsPath(const QString& path)
{
    // encodeName gives the path in the file system's byte encoding.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Size and time of a file: a change means a writer was at work.
struct TFileStamp {
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Written {};
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp Stamp(const QString& path)
{
    // Errors are ignored: an unreadable file gives file_size's error value and last_write_time's
    // minimum each time, so two stamps of a missing file still compare equal.
    std::error_code ec;
    TFileStamp stamp;
    stamp.Size = std::filesystem::file_size(FsPath(path), ec);
    stamp.Written = std::filesystem::last_write_time(FsPath(path), ec);
    return stamp;
}

// Bytes 18 and 19 of the header are 2 in write-ahead-log mode.
bool InLogMode(const QString& path)
{
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    // A file shorter than 20 bytes, an empty one included, counts as not in log mode.
    return header.size() == 20 && (header[18] == 2 || header[19] == 2);
}

// How CopyDatabase opens its source.
enum class TSource {
    Shared, // read-only, with the usual locks and log files
    Unchanging, // read as it stands, without locks or the log files beside it
    PrivateCopy, // a copy of our own, opened for writing so that a left journal is rolled back
};

// Copies the file's database into target by SQLite's backup in one read transaction; returns
// SQLite's extended result code.
int CopyDatabase(const QString& path, TSource mode, sqlite3* target, QString* error)
{
    // The source is opened by a file: URI, percent-encoded from the absolute path, so that query
    // parameters can set its mode.
    QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    if (mode != TSource::PrivateCopy)
        uri += "?mode=ro";
    // Unchanging ends up with "?mode=ro&immutable=1", Shared with "?mode=ro", and PrivateCopy with
    // no parameters.
    if (mode == TSource::Unchanging)
        uri += "&immutable=1";
    const int flags = mode == TSource::PrivateCopy ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(uri.constData(), &source, flags | SQLITE_OPEN_URI, nullptr);
    QString message;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(source, 1);
        // A read waits up to 5000 ms for a writer's lock before failing as busy.
        sqlite3_busy_timeout(source, 5000);
        // A reader that closes last must neither checkpoint nor remove a writer's log.
        sqlite3_db_config(source, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The first read opens the one read transaction the copy runs in, and says what stops it
        // (a journal left beside the file among others) with its exact code. It reads the header
        // only: the copy needs no parsed schema on this side.
        rc = sqlite3_exec(source, "begin; pragma schema_version", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(source);
            message = QString::fromUtf8(sqlite3_errmsg(source));
        } else if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main")) {
            // A step of -1 copies every page at once, inside the read transaction opened above.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            // The step succeeded only with SQLITE_DONE; then finish's own code is kept, otherwise
            // the step's error.
            rc = rc == SQLITE_DONE ? finished : rc;
            if (rc != SQLITE_OK && sqlite3_errcode(target) != SQLITE_OK)
                message = QString::fromUtf8(sqlite3_errmsg(target));
        } else {
            rc = sqlite3_extended_errcode(target);
            message = QString::fromUtf8(sqlite3_errmsg(target));
        }
        // The read transaction ends whether or not the copy worked, before the source is closed.
        sqlite3_exec(source, "commit", nullptr, nullptr, nullptr);
    } else {
        // SQLite may return a handle even when the open fails; its message is used when there is
        // one, else the generic text for the code.
        message = QString::fromUtf8(source ? sqlite3_errmsg(source) : sqlite3_errstr(rc));
    }
    // SQLite accepts a null handle here, and a handle from a failed open has to be closed too.
    sqlite3_close(source);
    if (rc != SQLITE_OK && error)
        *error = message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : message;
    return rc;
}

// A writer that died mid-save left its journal beside the file: its rollback, which the
// application does at its next start, is done here on a private copy of both.
int CopyRolledBack(const QString& path, sqlite3* target, QString* error)
{
    // The temporary folder and both copies are removed when dir goes out of scope.
    const QTemporaryDir dir;
    const QString name = QFileInfo(path).fileName();
    const QString journal = QStringLiteral("-journal");
    // The journal is copied under the copy's name plus -journal, so SQLite finds it beside the
    // copy and, opening it for writing, rolls the unfinished save back.
    if (!dir.isValid() || !QFile::copy(path, dir.filePath(name))
        || !QFile::copy(path + journal, dir.filePath(name + journal))) {
        if (error)
            *error = QStringLiteral("cannot copy the file and its journal to roll back an unfinished save");
        return SQLITE_CANTOPEN;
    }
    return CopyDatabase(dir.filePath(name), TSource::PrivateCopy, target, error);
}

} // namespace

QString FileProblem(const QString& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(FsPath(path), ec);
    // ENOTDIR, raised when a part of the path is a file, counts as a missing file too.
    if (ec == std::errc::permission_denied)
        return QStringLiteral("permission denied");
    if (status.type() == std::filesystem::file_type::not_found || ec == std::errc::no_such_file_or_directory
        || ec == std::errc::not_a_directory)
        return NoSuchFile;
    if (ec)
        return QString::fromStdString(ec.message());
    if (status.type() == std::filesystem::file_type::directory)
        return QStringLiteral("is a folder, not a file");
    // A file that exists and is not a folder may still be unreadable, which access with R_OK
    // reports through errno.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return errno == EACCES ? QStringLiteral("permission denied")
                               : QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

sqlite3* SqliteHandle(const QSqlDatabase& db, const QString& what)
{
    // Qt's SQLite driver gives its handle as a QVariant holding a sqlite3*; the type name check is
    // what makes the cast below valid.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!db.isOpen() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(
            (what + QStringLiteral(": the connection is not an open SQLite database")).toStdString());
    return *static_cast<sqlite3* const*>(handle.constData());
}

std::unique_ptr<TDbConnection> TDbConnection::Open(const QString& path, TOpenMode mode, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return std::unique_ptr<TDbConnection>();
    };
    const QString problem = FileProblem(path);
    // A missing file passes only with CreateIfMissing; any other problem fails before Qt registers
    // anything.
    if (!problem.isEmpty() && !(problem == NoSuchFile && mode == TOpenMode::CreateIfMissing))
        return fail(QStringLiteral("%1: %2").arg(path, problem));

    // conn exists before the Qt connection is registered, so each failure return below destroys
    // it, and its destructor removes the registration.
    std::unique_ptr<TDbConnection> conn(new TDbConnection(NextConnectionName(), path));
    {
        // db and probe live in an inner block and are destroyed before conn, so no Qt object still
        // uses the connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn->m_name);
        db.setDatabaseName(path);
        // ReadOnly adds the read-only open flag; every mode waits up to 5000 ms on a lock.
        db.setConnectOptions(mode == TOpenMode::ReadOnly
                ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return fail(QStringLiteral("%1: %2").arg(path, db.lastError().text()));
        // SQLite opens lazily; reading the schema proves the file is a database.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(1) from sqlite_master")))
            return fail(QStringLiteral("%1: %2").arg(path, probe.lastError().text()));
    }
    return conn;
}

std::unique_ptr<TDbConnection> TDbConnection::OpenSnapshot(const QString& path, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, message);
        return std::unique_ptr<TDbConnection>();
    };
    const QString problem = FileProblem(path);
    if (!problem.isEmpty())
        return fail(problem);
    // The in-memory database is the backup target; CreateIfMissing lets ":memory:" through when
    // FileProblem finds no file by that name.
    std::unique_ptr<TDbConnection> copy = Open(QStringLiteral(":memory:"), TOpenMode::CreateIfMissing, error);
    if (!copy)
        return nullptr;
    sqlite3* target = SqliteHandle(copy->Db(), path);
    QString reason;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // In write-ahead-log mode without a log beside it the file holds every commit, but an
        // ordinary open would create the -wal and -shm files: it is read as it stands instead,
        // and read again if a writer changed it meanwhile.
        const TFileStamp before = Stamp(path);
        const TFileStamp journalBefore = Stamp(path + QStringLiteral("-journal"));
        const bool unchanging = InLogMode(path) && !QFileInfo::exists(path + QStringLiteral("-wal"));
        int rc = CopyDatabase(path, unchanging ? TSource::Unchanging : TSource::Shared, target, &reason);
        // A read-only connection gets SQLITE_READONLY_ROLLBACK when a journal beside the file
        // needs rolling back; the copy is then redone on a private copy.
        const bool leftJournal = rc == SQLITE_READONLY_ROLLBACK;
        if (leftJournal)
            rc = CopyRolledBack(path, target, &reason);
        // The file, and the journal when one was used, must match their stamps from before the
        // copy.
        const bool steady = Stamp(path) == before
            && (!leftJournal || Stamp(path + QStringLiteral("-journal")) == journalBefore);
        // A shared read is kept at once, since SQLite's locks guard it; an immutable or
        // rolled-back copy counts only when steady, and otherwise the loop copies again, up to 5
        // times in all.
        if ((!unchanging && !leftJournal) || steady)
            return rc == SQLITE_OK ? std::move(copy) : fail(reason);
    }
    return fail(QStringLiteral("the file kept changing while it was read"));
}

TDbConnection::~TDbConnection()
{
    {
        // Passing false keeps an unopened connection from being opened just to be closed, and the
        // inner block releases db before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery RunQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    // Forward-only lets Qt skip keeping rows for moving backwards.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        Fail(sql, query.lastError());
    // Values bind to the placeholders in the order given.
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        Fail(sql, query.lastError());
    return query;
}

QVariant QueryScalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query = RunQuery(db, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

TPreparedQuery::TPreparedQuery(const QSqlDatabase& db, const QString& sql)
    : m_query(db)
    , m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        Fail(sql, m_query.lastError());
}

QSqlQuery& TPreparedQuery::Run(const QVariantList& values)
{
    // finish releases the previous run's results so that the statement can run again; the same
    // query object is returned each time, so its rows hold only until the next Run.
    m_query.finish();
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values[i]);
    if (!m_query.exec())
        Fail(m_sql, m_query.lastError());
    return m_query;
}

TRowReader::TRowReader(const QSqlDatabase& db, const QString& sql)
    : m_sql(sql)
{
    m_db = SqliteHandle(db, sql);
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is compiled, since no tail pointer is asked for.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

TRowReader::~TRowReader()
{
    sqlite3_finalize(m_statement);
}

void TRowReader::Fail(const QString& what) const
{
    throw EDatabaseError((m_sql + QStringLiteral(": ") + what).toStdString());
}

bool TRowReader::Next()
{
    // Any code other than a row or done throws with SQLite's message.
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        Fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    return false;
}

qint32 TRowReader::Int(int column) const
{
    // The 64-bit value is cut to 32 bits.
    return qint32(sqlite3_column_int64(m_statement, column));
}
qint64 TRowReader::Int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}
bool TRowReader::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
bool TRowReader::IsInteger(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}
double TRowReader::Double(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString TRowReader::Text(int column) const
{
    // column_text is called before column_bytes, so the count is that of the UTF-8 text; a NULL
    // column gives a null pointer and an empty QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

QVariant TRowReader::Value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(Double(column));
    case SQLITE_NULL:
        return QVariant();
    default:
        // Text and blobs both come back as text.
        return QVariant(Text(column));
    }
}

TTransaction::TTransaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (!m_db.transaction())
        Fail(QStringLiteral("begin transaction"), m_db.lastError());
}

TTransaction::~TTransaction()
{
    // m_done stays false when Commit was never called or threw, so leaving the scope rolls back.
    if (!m_done)
        m_db.rollback();
}

void TTransaction::Commit()
{
    if (!m_db.commit())
        Fail(QStringLiteral("commit"), m_db.lastError());
    m_done = true;
}

qint64 RowEstimate(const QSqlDatabase& db, const QString& table)
{
    sqlite3* handle = SqliteHandle(db, table);
    // max(rowid) reads the end of the table's rowid tree rather than every row.
    const QByteArray sql = QStringLiteral("select max(rowid) from \"%1\"").arg(table).toUtf8();
    sqlite3_stmt* statement = nullptr;
    qint64 rows = 0;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        rows = std::max<qint64>(0, sqlite3_column_int64(statement, 0));
    // finalize runs even when prepare failed and left statement null.
    sqlite3_finalize(statement);
    return rows;
}
