#pragma once
// What the commands of qormap-cli share: their universe, usage errors, rows and name lookups.

#include "cli/clicommands.h"
#include "search/uSearchDistances.h"

#include <QJsonArray>
#include <QLocale>

#include <exception>
#include <memory>

namespace cli {

extern const QString ProgramName;

bool Fail(QString* error, const QString& message);

// "--name value" or "--name=value"; advances i past what it used. False when the value is missing.
bool OptionValue(const QStringList& args, int& i, const QString& name, QString& value, bool& matched);

// Every --prefer value must be known; the last one given counts.
bool TakePreference(const TArgs& parsed, quint8& preference, QString* error);

int UsageError(const TCliContext& context, const QString& command, const QString& message);

QString JumpsText(qint64 jumps);
QString RegionName(const TSystem& system);
// Appends "name  security  region", the name padded to width, and a line end.
void AppendSystemRow(QString& text, const TSystem& system, qsizetype width);
QString SystemRow(const TSystem& system, qsizetype width);
QJsonObject SystemJson(const TSystem& system);
// Rows of cells, each column padded to its widest cell.
QString Table(const std::vector<QStringList>& rows);

// The preference, and the stored exclusions without those of an earlier request.
void ResetRouting(TGalaxy& galaxy, quint8 preference);

// Frees the universe unless the process ends right after the command: freeing thousands of
// model objects just before the exit costs more than the route.
struct TUniverseRelease {
    bool LeaveToExit = false;
    void operator()(TUniverse* universe) const
    {
        if (!LeaveToExit)
            delete universe;
    }
};
using TCommandUniverse = std::unique_ptr<TUniverse, TUniverseRelease>;

// The universe for a command; null after reporting why it could not be opened.
TCommandUniverse OpenCommandUniverse(const TCliContext& context, TUniverseParts parts = TUniverseParts::Map);

// Reports each unknown name with the closest known ones; true when there was none.
bool AllNamesKnown(const TCliContext& context, const TGalaxy& galaxy, const QStringList& unknown);

void PrintRows(const TCliContext& context, bool json, const QJsonArray& rows, const QString& text);

// Parses a command's request, opens the universe for routing, checks every name of the request and
// runs the command; reports what failed before.
template <class TRequest>
int RunOnUniverse(const TCliContext& context, const QString& command, const QStringList& args,
    bool (*parse)(const QStringList&, TRequest&, QString*),
    int (*run)(const TCliContext&, TGalaxy&, const TRequest&))
{
    TRequest request;
    QString error;
    if (!parse(args, request, &error))
        return UsageError(context, command, error);
    // Routes need neither the map's places nor the constellations.
    const TCommandUniverse universe = OpenCommandUniverse(context, TUniverseParts::Routing);
    if (!universe)
        return ExitError;
    TGalaxy& galaxy = *universe->Galaxy;
    if (!AllNamesKnown(context, galaxy, UnknownNames(galaxy, request)))
        return ExitError;
    return run(context, galaxy, request);
}

// ---- the agents and stations commands
// A whole number for level and quality.
bool WholeNumber(const TComparison& comparison, const char* option, qint32& value, QString* error);
// The object called name among items (exact, else ignoring case); null with error set when none.
const void* Lookup(const std::vector<searchcriteria::TListItem>& items, const QString& kind, const QString& name,
    QString* error);

template <class T, bool Owns>
bool LookupIn(
    const TKeyedList<T, Owns>& list, const QString& kind, const QString& name, const T*& object, QString* error)
{
    std::vector<searchcriteria::TListItem> items;
    for (const auto& e : list)
        items.push_back({ e.Object->Name, e.Object });
    object = static_cast<const T*>(Lookup(items, kind, name, error));
    return name.isEmpty() || object;
}

QJsonValue JumpsJson(const std::vector<qint32>& jumps, std::size_t i);
QString JumpsCell(const std::vector<qint32>& jumps, std::size_t i);
// The fields separated by tabs, and a line end.
QString Line(const QStringList& fields);
// Every comparison option given as an operator and a number; false with error set otherwise.
bool TakeComparisons(const TArgs& parsed, const std::vector<std::pair<QString, TComparison*>>& comparisons,
    QString* error);

// The reference of --near (none without it); false after reporting an unknown name.
bool NearSystem(const TCliContext& context, const TGalaxy& galaxy, const QString& near, TSystem*& system);

// Opens the universe with its agents and stations, builds the criteria, finds the items and
// their jumps, and prints the rows.
template <class TRequest, class TCriteria, class TItem>
int RunItemSearch(const TCliContext& context, const QString& command, const QStringList& args,
    bool (*parse)(const QStringList&, TRequest&, QString*),
    bool (*criteriaOf)(const TGalaxy&, const TRequest&, TCriteria&, QString*),
    std::vector<TItem*> (*find)(const TGalaxy&, const TCriteria&, QString*, const QLocale&),
    std::vector<qint32> (*storeJumps)(
        TGalaxy&, const TSystem*, const std::vector<TItem*>&, searchdistances::TDistanceStats*),
    QJsonArray (*json)(const std::vector<TItem*>&, const std::vector<qint32>&),
    QString (*text)(const std::vector<TItem*>&, const std::vector<qint32>&))
{
    TRequest request;
    QString error;
    if (!parse(args, request, &error))
        return UsageError(context, command, error);
    const TCommandUniverse universe = OpenCommandUniverse(context, TUniverseParts::Stations);
    if (!universe)
        return ExitError;
    TGalaxy& galaxy = *universe->Galaxy;
    TCriteria criteria;
    TSystem* near = nullptr;
    if (!criteriaOf(galaxy, request, criteria, &error)) {
        context.Err << "error: " << error << '\n';
        return ExitError;
    }
    if (!NearSystem(context, galaxy, request.Near, near))
        return ExitError;
    ResetRouting(galaxy, request.Preference);
    std::vector<TItem*> items;
    try {
        items = find(galaxy, criteria, &error, QLocale::c());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        context.Err << "error: " << error << '\n';
        return ExitError;
    }
    std::vector<qint32> jumps;
    if (near)
        jumps = storeJumps(galaxy, near, items, nullptr);
    PrintRows(context, request.Json, json(items, jumps), text(items, jumps));
    return ExitOk;
}

// The --prefer option as every routing command declares it.
TOption PreferOption(const QString& help);
TOption JsonOption(const QString& help);

} // namespace cli
