#include "cli/cliparts.h"

#include "model/uSchema.h"
#include "routing/uDijkstra.h"
#include "routing/uLoaders.h"
#include "routing/uRoute.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace cli {

const QString ProgramName = QStringLiteral("qormap-cli");

namespace {

    // Opens an existing SQLite file read-only, so no statement can write to it.
    std::unique_ptr<TDbConnection> OpenReadOnly(const QString& path, QString* error)
    {
        auto connection = TDbConnection::Open(path, TOpenMode::ReadOnly, error);
        if (!connection)
            return nullptr;
        QSqlDatabase db = connection->Db();
        // One shared lock held for the whole run instead of one per statement. The tables are read
        // once, front to back: a small page cache serves that as well as a large one or a mapping,
        // and keeps the file's pages out of the command's memory.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("pragma locking_mode = exclusive"));
        pragma.exec(QStringLiteral("pragma cache_size = -256"));
        return connection;
    }

    // Ends the map connection's lock taken for the load: the application may write a region's
    // colour while a command computes.
    void ReleaseLock(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        query.exec(QStringLiteral("pragma locking_mode = normal"));
        query.exec(QStringLiteral("select count(1) from sqlite_master")); // the lock goes at the next read
    }

    // Why home cannot serve as the folder of the universe; empty when it can.
    QString HomeProblem(const QString& home)
    {
        const QFileInfo info(home);
        if (info.exists() && !info.isDir())
            return QStringLiteral("the home \"%1\" is a file, not a folder").arg(home);
        if (!info.exists() && FileProblem(home) != QStringLiteral("permission denied"))
            return QStringLiteral("the home folder \"%1\" does not exist").arg(home);
        return {};
    }

    // An empty user database in memory: a home without custom.db has no stored exclusions.
    std::unique_ptr<TDbConnection> OpenEmptyCustom(QString* error)
    {
        auto connection = TDbConnection::Open(QStringLiteral(":memory:"), TOpenMode::CreateIfMissing, error);
        if (connection && !schema::ensureCustomSchema(connection->Db(), error))
            return nullptr;
        return connection;
    }

    std::atomic<bool> InterruptSeen { false };

    void NoteInterrupt(int)
    {
        InterruptSeen.store(true);
    }

    QString PaddedRow(const QStringList& cells, const std::vector<qsizetype>& widths)
    {
        QString line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            const qsizetype width = widths[std::size_t(i)];
            line += i + 1 < cells.size() ? cells[i].leftJustified(width) : cells[i];
        }
        return line.trimmed() + QLatin1Char('\n');
    }

} // namespace

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// "--name value" or "--name=value"; advances i past what it used. False when the value is missing.
bool OptionValue(const QStringList& args, int& i, const QString& name, QString& value, bool& matched)
{
    const QString& arg = args[i];
    const QString flag = QStringLiteral("--") + name;
    matched = false;
    if (arg.startsWith(flag + QLatin1Char('='))) {
        matched = true;
        value = arg.mid(flag.size() + 1);
        ++i;
        return true;
    }
    if (arg != flag)
        return true;
    matched = true;
    if (i + 1 >= args.size())
        return false;
    value = args[i + 1];
    i += 2;
    return true;
}

// Every --prefer value must be known; the last one given counts.
bool TakePreference(const TArgs& parsed, quint8& preference, QString* error)
{
    for (const QString& value : parsed.Values.value(QStringLiteral("prefer")))
        if (!PreferenceFromName(value, preference))
            return Fail(
                error, QStringLiteral("--prefer takes shortest, high or low, not \"%1\"").arg(value));
    return true;
}

QString JumpsText(qint64 jumps)
{
    return QStringLiteral("%1 %2").arg(jumps).arg(
        jumps == 1 ? QStringLiteral("jump") : QStringLiteral("jumps"));
}

QString RegionName(const TSystem& system)
{
    return system.Region ? system.Region->Name : QStringLiteral("unknown");
}

// Appends "name  security  region", the name padded to width, and a line end. Plain appends:
// a name holding "%2" must not be taken for a place of the next value.
void AppendSystemRow(QString& text, const TSystem& system, qsizetype width)
{
    const QString security = SecurityText(system.Security);
    text += system.Name;
    text.append(QString(std::max<qsizetype>(width - system.Name.size(), 0) + 2, QLatin1Char(' ')));
    text.append(QString(std::max<qsizetype>(4 - security.size(), 0), QLatin1Char(' ')));
    text += security;
    text += QLatin1String("  ");
    text += RegionName(system);
    text += QLatin1Char('\n');
}

QString SystemRow(const TSystem& system, qsizetype width)
{
    QString row;
    AppendSystemRow(row, system, width);
    row.chop(1);
    return row;
}

QJsonObject SystemJson(const TSystem& system)
{
    QJsonObject entry;
    entry[QStringLiteral("name")] = system.Name;
    entry[QStringLiteral("id")] = system.ID;
    entry[QStringLiteral("security")] = SecurityText(system.Security).toDouble();
    entry[QStringLiteral("region")] = RegionName(system);
    return entry;
}

void ResetRouting(TGalaxy& galaxy, quint8 preference)
{
    galaxy.SecurityPreference = preference;
    galaxy.LoadBlockThresholds(); // the stored exclusions, without those of an earlier request
}

int UsageError(const TCliContext& context, const QString& command, const QString& message)
{
    context.Err << "error: " << message << "\nTry '" << ProgramName << ' ' << command << " --help'.\n";
    return ExitError;
}

TCommandUniverse OpenCommandUniverse(const TCliContext& context, TUniverseParts parts)
{
    QString error;
    std::unique_ptr<TUniverse> universe = OpenUniverse(context.Home, &error, parts);
    if (!universe)
        context.Err << error << '\n';
    return TCommandUniverse(universe.release(), TUniverseRelease { context.LeaveToExit });
}

// Reports each unknown name with the closest known ones; true when there was none.
bool AllNamesKnown(const TCliContext& context, const TGalaxy& galaxy, const QStringList& unknown)
{
    for (const QString& name : unknown)
        context.Err << UnknownNameText(galaxy, name) << '\n';
    return unknown.isEmpty();
}

void PrintRows(const TCliContext& context, bool json, const QJsonArray& rows, const QString& text)
{
    if (json)
        context.Out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    else
        context.Out << text;
}

QString Table(const std::vector<QStringList>& rows)
{
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        widths.resize(std::max(widths.size(), std::size_t(row.size())), 0);
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[std::size_t(i)] = std::max(widths[std::size_t(i)], row[i].size());
    }
    QString text;
    for (const QStringList& row : rows)
        text += PaddedRow(row, widths);
    return text;
}

std::unique_ptr<TUniverse> OpenUniverse(const QString& home, QString* error, TUniverseParts parts)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return std::unique_ptr<TUniverse>();
    };
    auto universe = std::make_unique<TUniverse>();
    const QString homeProblem = HomeProblem(home);
    if (!homeProblem.isEmpty())
        return fail(QStringLiteral("error: %1").arg(homeProblem));
    const QDir dir(home);
    QString reason;
    universe->Map = OpenReadOnly(dir.filePath(QStringLiteral("map.db")), &reason);
    if (!universe->Map)
        return fail(QStringLiteral("fatal: unable to open map database (%1)").arg(reason));
    // custom.db is copied in one short read, so the application's saves never wait for the
    // tool; an older file's missing tables and columns are added to the copy, empty.
    const QString customPath = dir.filePath(QStringLiteral("custom.db"));
    universe->Custom = FileProblem(customPath) == QStringLiteral("no such file")
        ? OpenEmptyCustom(&reason)
        : TDbConnection::OpenSnapshot(customPath, &reason);
    if (universe->Custom && !schema::ensureCustomSchema(universe->Custom->Db(), &reason))
        universe->Custom.reset();
    if (!universe->Custom)
        return fail(QStringLiteral("fatal: unable to open custom database (%1)").arg(reason));

    // Without a folder the galaxy keeps the default colours and writes no colors.cfg.
    universe->Galaxy = std::make_unique<TGalaxy>(QString());
    TGalaxy& galaxy = *universe->Galaxy;
    galaxy.AppFolder = home;
    galaxy.MapConnection = universe->Map->Db();
    galaxy.CustomConnection = universe->Custom->Db();
    try {
        // Routing needs no reference data; the market tests need the stations' operations.
        const bool withStations = parts == TUniverseParts::Stations;
        galaxy.Load(withStations                   ? TGalaxy::TLoadParts::Everything
                : parts == TUniverseParts::Routing ? TGalaxy::TLoadParts::RoutingOnly
                                                   : TGalaxy::TLoadParts::MapOnly);
        TJumpData jumps = ReadJumps(galaxy, galaxy.MapConnection, {});
        BuildRouteGraph(galaxy, jumps, {});
        AttachJumps(galaxy, std::move(jumps));
        galaxy.Graph->SetSuspended(false);
        galaxy.LoadBlockThresholds();
        if (withStations)
            TLoadHandlers(galaxy, TLoaderHost {})
                .StationsLoaded(
                    LoadStationsAndAgents(galaxy, galaxy.MapConnection, galaxy.CustomConnection, {}));
    } catch (const std::exception& e) {
        return fail(
            QStringLiteral("fatal: unable to load the universe: %1").arg(QString::fromUtf8(e.what())));
    }
    ReleaseLock(universe->Map->Db());
    return universe;
}

int EditDistance(const QString& a, const QString& b)
{
    return systemsearch::EditDistance(a, b);
}

TSystem* FindSystem(const TGalaxy& galaxy, const QString& name)
{
    return systemsearch::FindSystemByName(galaxy, name);
}

QStringList ClosestNames(const TGalaxy& galaxy, const QString& name, int count)
{
    return systemsearch::ClosestSystemNames(galaxy, name, count);
}

QString PreferenceName(quint8 preference)
{
    switch (preference) {
    case PreferHigh:
        return QStringLiteral("high");
    case PreferLow:
        return QStringLiteral("low");
    default:
        return QStringLiteral("shortest");
    }
}

bool PreferenceFromName(const QString& name, quint8& preference)
{
    for (quint8 p : { quint8(PreferHigh), quint8(PreferLow), quint8(PreferShortest) })
        if (PreferenceName(p) == name) {
            preference = p;
            return true;
        }
    return false;
}

QStringList UnknownNames(const TGalaxy& galaxy, const QStringList& names)
{
    QStringList unknown;
    for (const QString& name : names)
        if (!FindSystem(galaxy, name) && !unknown.contains(name))
            unknown << name;
    return unknown;
}

QString ShortName(const QString& name)
{
    if (name.size() <= MaxNameLength)
        return QStringLiteral("\"%1\"").arg(name);
    return QStringLiteral("\"%1...\" (%2 characters)").arg(name.left(40)).arg(name.size());
}

QString UnknownNameText(const TGalaxy& galaxy, const QString& name)
{
    if (name.size() > MaxNameLength)
        return QStringLiteral("error: unknown system %1; no system has so long a name").arg(ShortName(name));
    return QStringLiteral("error: unknown system %1; closest: %2")
        .arg(ShortName(name), ClosestNames(galaxy, name).join(QStringLiteral(", ")));
}

// The reference of --near (none without it); false after reporting an unknown name.
bool NearSystem(const TCliContext& context, const TGalaxy& galaxy, const QString& near, TSystem*& system)
{
    system = nullptr;
    if (near.isEmpty())
        return true;
    if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, QStringList { near })))
        return false;
    system = FindSystem(galaxy, near);
    return true;
}

// A whole number for level and quality.
bool WholeNumber(const TComparison& comparison, const char* option, qint32& value, QString* error)
{
    if (comparison.Op == searchcriteria::TOperator::Any)
        return true;
    bool ok = false;
    value = comparison.Number.toInt(&ok);
    return ok
        || Fail(error,
            QStringLiteral("--%1 takes a whole number, not \"%2\"")
                .arg(QLatin1String(option), comparison.Number));
}

// The object called name among items (exact, else ignoring case); null with error set when none.
const void* Lookup(const std::vector<searchcriteria::TListItem>& items, const QString& kind,
    const QString& name, QString* error)
{
    if (name.isEmpty())
        return nullptr;
    for (const auto sensitivity : { Qt::CaseSensitive, Qt::CaseInsensitive })
        for (const searchcriteria::TListItem& item : items)
            if (item.Object && item.Text.compare(name, sensitivity) == 0)
                return item.Object;
    QStringList names;
    for (const searchcriteria::TListItem& item : items)
        if (item.Object)
            names << item.Text;
    Fail(error,
        QStringLiteral("unknown %1 \"%2\"; closest: %3")
            .arg(kind, name, systemsearch::ClosestNames(names, name).join(QStringLiteral(", "))));
    return nullptr;
}

QJsonValue JumpsJson(const std::vector<qint32>& jumps, std::size_t i)
{
    if (jumps.empty() || jumps[i] == searchdistances::NoJumps)
        return QJsonValue::Null;
    return jumps[i];
}

QString JumpsCell(const std::vector<qint32>& jumps, std::size_t i)
{
    return jumps.empty() ? QString() : searchdistances::JumpsText(jumps[i]);
}

QString Line(const QStringList& fields)
{
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

bool ParseComparison(const QString& text, TComparison& comparison)
{
    using searchcriteria::TOperator;
    comparison = TComparison();
    if (text.size() < 2)
        return false;
    const QChar op = text[0];
    const TOperator which = op == QLatin1Char('=') ? TOperator::Equal
        : op == QLatin1Char('>')                   ? TOperator::Greater
        : op == QLatin1Char('<')                   ? TOperator::Less
                                                   : TOperator::Any;
    bool ok = false;
    const QString number = text.mid(1).trimmed();
    number.toDouble(&ok);
    if (which == TOperator::Any || !ok)
        return false;
    comparison = { which, number };
    return true;
}

bool TakeComparisons(const TArgs& parsed, const std::vector<std::pair<QString, TComparison*>>& comparisons,
    QString* error)
{
    for (const auto& [name, comparison] : comparisons)
        for (const QString& value : parsed.Values.value(name))
            if (!ParseComparison(value, *comparison))
                return Fail(error,
                    QStringLiteral("--%1 takes an operator and a number such as =3, >2 or <0.5, not \"%2\"")
                        .arg(name, value));
    return true;
}

TOption PreferOption(const QString& help)
{
    return { .Name = QStringLiteral("prefer"), .Kind = TOptionKind::Value, .Value = QStringLiteral("WHAT"),
        .Choices = QStringLiteral("shortest|high|low"), .Help = help };
}

TOption JsonOption(const QString& help)
{
    return { .Name = QStringLiteral("json"), .Help = help };
}

TInterruptGuard::TInterruptGuard()
{
    InterruptSeen.store(false);
    m_previous = std::signal(SIGINT, NoteInterrupt);
}

TInterruptGuard::~TInterruptGuard()
{
    std::signal(SIGINT, m_previous == SIG_ERR ? SIG_DFL : m_previous);
}

bool TInterruptGuard::Interrupted() const
{
    return InterruptSeen.load();
}

} // namespace cli