#pragma once
// The pieces of qormap-cli's commands, each command in a file of its own: the universe loaded
// read-only from a home folder, name lookup with suggestions, and each command's request, result
// and their text and JSON forms.

#include "analysis/uClosestRegions.h"
#include "analysis/uRegionCentral.h"
#include "base/uDatabase.h"
#include "cli/command.h"
#include "model/uGalaxy.h"
#include "online/uOnline.h"
#include "routing/uPlan.h"
#include "search/uAgentSearch.h"
#include "search/uStationSearch.h"
#include "search/uSystemSearch.h"
#include "tracking/uLogparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace cli {

// Longer names are refused at once: no system is named like that, and the closest-name search
// would take long over so long a text.
constexpr qsizetype MaxNameLength = 100;

// While it lives, an interrupt (SIGINT) is noted instead of ending the process; the handler
// that was there before comes back when it goes.
class TInterruptGuard {
public:
    TInterruptGuard();
    ~TInterruptGuard();
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;
    bool Interrupted() const;

private:
    void (*m_previous)(int) = nullptr;
};

// The universe as the commands need it: opened read-only, nothing written to the home folder.
// custom.db is read once, as a copy, and no lock on either file is held after the load, so the
// application beside the tool saves as usual.
struct TUniverse {
    std::unique_ptr<TDbConnection> Map;
    // An in-memory copy of custom.db with every table and column (missing ones empty); an
    // empty user database when custom.db is absent.
    std::unique_ptr<TDbConnection> Custom;
    std::unique_ptr<TGalaxy> Galaxy; // declared last: freed before the connections
};

// What a command reads of the universe.
enum class TUniverseParts {
    Routing, // systems with their names, regions and security, the jumps and the exclusions
    Map, // the whole map with the user's notes and groups
    Stations, // also the reference data, stations and agents (the market tests need them)
};

// Loads the parts asked for, the jumps and the route graph, and the stored block thresholds.
// Null with error set on failure ("fatal: ..." texts).
std::unique_ptr<TUniverse> OpenUniverse(
    const QString& home, QString* error, TUniverseParts parts = TUniverseParts::Map);

// ---- names
// Levenshtein distance, ignoring case.
int EditDistance(const QString& a, const QString& b);
// The system of that name: exact first, otherwise ignoring case; null when none.
TSystem* FindSystem(const TGalaxy& galaxy, const QString& name);
// Up to count system names closest to name by edit distance, nearest first, ties by name.
QStringList ClosestNames(const TGalaxy& galaxy, const QString& name, int count = 5);
// The names that no system carries, each once, in the order given.
QStringList UnknownNames(const TGalaxy& galaxy, const QStringList& names);
// The name as messages quote it: names longer than MaxNameLength cut, with their length.
QString ShortName(const QString& name);
// The error line for a name no system carries: the closest names, or for a name longer than
// MaxNameLength only its shortened form.
QString UnknownNameText(const TGalaxy& galaxy, const QString& name);

// ---- the route command
struct TRouteRequest {
    QString From;
    QString To;
    QStringList Via;
    QStringList Avoid;
    QStringList Block;
    quint8 Preference = 2; // TGalaxy::SecurityPreference
    bool Json = false;
};

// False with error set on bad usage.
bool ParseRouteArgs(const QStringList& args, TRouteRequest& request, QString* error);

// "shortest", "high", "low" and back; an unknown text gives false.
QString PreferenceName(quint8 preference);
bool PreferenceFromName(const QString& name, quint8& preference);

struct TRouteResult {
    bool Reachable = false;
    std::vector<TSystem*> Systems; // start first; on failure the legs that succeeded
    TSystem* LegFrom = nullptr; // the leg that failed
    TSystem* LegTo = nullptr;
};

// Applies the preference and the given exclusions over the stored ones, read again from the custom
// database (the stricter wins; nothing is stored), and builds the current route through From, the
// Via systems and To. Every name must be known (see UnknownNames). Throws EDatabaseError when the
// stored exclusions cannot be read.
TRouteResult PlanRoute(TGalaxy& galaxy, const TRouteRequest& request);

// Names of the request that no system carries, each once, in the order given.
QStringList UnknownNames(const TGalaxy& galaxy, const TRouteRequest& request);

// Security as shown: one decimal, never "-0.0" (the planner's route list shows it the same way).
using ::SecurityText;
// One line per system (name, security, region), then the number of jumps; or "DESTINATION UNREACHABLE".
QString RouteText(const TRouteResult& result);
QJsonObject RouteJson(const TRouteRequest& request, const TRouteResult& result);

// ---- the optimise command
struct TOptimiseRequest {
    QString Start;
    QStringList Waypoints; // in the order given
    QString End; // empty: the last place is free
    QStringList Fixed; // systems of the plan whose entries keep their places
    quint8 Preference = 2; // TGalaxy::SecurityPreference
    bool Json = false;
};

// False with error set on bad usage.
bool ParseOptimiseArgs(const QStringList& args, TOptimiseRequest& request, QString* error);
// Names of the request that no system carries, each once, in the order given.
QStringList UnknownNames(const TGalaxy& galaxy, const TOptimiseRequest& request);

// The plan as the planner holds it: the start checked, the waypoints unchecked in the given
// order, the end checked, and every entry of a --fixed system checked. Every name must be known;
// false with error set when a --fixed system is not in the plan or when a system is planned twice
// where the two entries could meet (a leg from a system to itself has no route): next to each
// other, or either of them free to move. A round trip (start and end the same) is allowed.
bool BuildOptimisePlan(const TGalaxy& galaxy, const TOptimiseRequest& request, TPlan& plan, QString* error);

struct TOptimiseResult {
    std::vector<TPlanEntry> Order; // the optimised plan with its check marks
    qint32 JumpsBefore = -1; // through the given order; -1 when a leg has no route
    qint32 JumpsAfter = -1; // through the optimised order; -1 when no order has a route
    QStringList Errors; // segments whose optimisation ended on an error ("p:%d s:%d t:%d idx:%d")
    bool Final = true; // false when stopped early: the best order found until then
};

// What watches a running optimisation: Stop is asked between candidates (true ends it with the
// best order so far); Progress gets a status line now and then.
struct TOptimiseWatch {
    std::function<bool()> Stop;
    std::function<void(const QString&)> Progress;
};

// Applies the preference over the stored exclusions (read again from the custom database) and
// runs the planner's optimiser over the plan.
TOptimiseResult OptimiseRoute(
    TGalaxy& galaxy, const TPlan& plan, quint8 preference, const TOptimiseWatch& watch = {});

// One line per plan entry (name, security, region, "fixed" for checked ones), then the jumps
// before and after ("unreachable" for -1), and a last line when the order is not final.
QString OptimiseText(const TOptimiseResult& result);
QJsonObject OptimiseJson(const TOptimiseRequest& request, const TOptimiseResult& result);

// ---- the tracking commands
// parse-log: {"kind", "character", "system", "location", "time", "line"}, or one "key: value" a line.
QJsonObject LogReadingJson(const TLogReading& reading);
QString LogReadingText(const TLogReading& reading);

struct TLocateRequest {
    QString Home;
    QStringList Folders; // client installation folders
    QStringList Ignored; // from ignorechar.cfg
    qint32 Days = 30;
    bool Json = false;
    bool Follow = false;
};
// The folders given, or qorclient.cfg's; the days given, or vudoza.cfg's limitDays. False with
// error set on bad usage.
bool ParseLocateArgs(const QStringList& args, const QString& home, TLocateRequest& request, QString* error);

struct TLocatedCharacter {
    QString Character;
    QString SystemName; // as reported
    const TSystem* System = nullptr; // none when no system carries the name
};
// The character at index of the galaxy's list; every reported, not ignored character in list order.
TLocatedCharacter LocatedCharacterAt(const TGalaxy& galaxy, int index);
std::vector<TLocatedCharacter> LocatedCharacters(const TGalaxy& galaxy);
// "name  system  region", with "unknown system" in place of the region when no system matched.
QString LocatedText(const std::vector<TLocatedCharacter>& located);
QJsonObject LocatedJson(const TLocatedCharacter& located);
QJsonArray LocatedJson(const std::vector<TLocatedCharacter>& located);
// ---- the check-update command
// One line: "newer VERSION LOCATION", "up-to-date VERSION", "unable to connect", "not configured".
QString UpdateResultText(const TUpdateResult& result);
// ---- the find command
// One kind of criterion, as one page of the system search window fills it.
struct TFindRequest {
    systemsearch::TSearchPage Page = systemsearch::TSearchPage::System;
    QString SystemText, ConstText, RegionText; // one of them set
    bool AllNotes = true; // --note without a text
    QString NoteText;
    QStringList Groups; // --group names, in the order given
    bool AllGroups = false; // "且" instead of "或"
    bool Json = false;
};

// False with error set on bad usage.
bool ParseFindArgs(const QStringList& args, TFindRequest& request, QString* error);
// The window's criteria for the request, with the named groups looked up; false with error set
// for a group the user has not defined.
bool FindCriteria(const TGalaxy& galaxy, const TFindRequest& request, systemsearch::TSystemCriteria& criteria,
    QString* error);
// One line per system: name, security, constellation, region and note separated by tabs; line
// breaks, tabs and backslashes of the note written as \n, \t and \\.
QString FindText(const std::vector<TSystem*>& systems);
// [{"system", "security", "constellation", "region", "note"}, ...] in the same order.
QJsonArray FindJson(const std::vector<TSystem*>& systems);
// ---- the region commands
struct TCentralRequest {
    enum class TMode { Ranking, Jumps, Generate };
    TMode Mode = TMode::Ranking;
    QString System; // --jumps
    QString File; // --generate
    bool Markets = false; // ranking: only systems with a market
    bool WithMarket = false; // jump list: only systems with a market
    quint8 Preference = 2; // TGalaxy::SecurityPreference
    int Threads = 0; // generator threads, 0: one per core
    bool Json = false;
};
// False with error set on bad usage.
bool ParseCentralArgs(const QStringList& args, TCentralRequest& request, QString* error);

struct TClosestRequest {
    QString System;
    bool Market = true; // only stations with a market
    quint8 Preference = 2;
    bool Json = false;
};
bool ParseClosestArgs(const QStringList& args, TClosestRequest& request, QString* error);

// Rows as the windows show them: {"region", "central", "average", "count"}, {"system", "jumps"} and
// {"region", "system", "jumps", "security", "station"}; the texts one padded line per row.
QJsonArray RankingJson(const std::vector<TRegionRow>& rows);
QString RankingText(const std::vector<TRegionRow>& rows);
QJsonArray JumpListJson(const TJumpList& list);
QString JumpListText(const TJumpList& list);
QJsonArray ClosestJson(const std::vector<TClosestRow>& rows);
QString ClosestText(const std::vector<TClosestRow>& rows);

// ---- the agents and stations commands
// An operator and a number as given: "=3", ">2", "<0.5".
struct TComparison {
    searchcriteria::TOperator Op = searchcriteria::TOperator::Any;
    QString Number;
};
// False for anything but "=", ">" or "<" followed by a number.
bool ParseComparison(const QString& text, TComparison& comparison);

struct TAgentsRequest {
    QString Name, Faction, Corporation, Division, Region, Constellation, Implant;
    TComparison Level, Quality, Security, Standing;
    bool Or = false;
    QString Near; // the reference system of the jumps; empty: none
    quint8 Preference = 2; // TGalaxy::SecurityPreference
    bool Json = false;
};
bool ParseAgentsArgs(const QStringList& args, TAgentsRequest& request, QString* error);

struct TStationsRequest {
    QString Name, Corporation, Region, Constellation;
    TComparison Security;
    QStringList Services; // each must be offered
    bool Or = false;
    QString Near;
    quint8 Preference = 2;
    bool Json = false;
};
bool ParseStationsArgs(const QStringList& args, TStationsRequest& request, QString* error);

// The window's criteria for the request, the named objects looked up by name (exact, else ignoring
// case); false with error naming an unknown name and the closest known ones.
bool AgentCriteria(const TGalaxy& galaxy, const TAgentsRequest& request,
    agentsearch::TAgentCriteria& criteria, QString* error);
bool StationCriteria(const TGalaxy& galaxy, const TStationsRequest& request,
    stationsearch::TStationCriteria& criteria, QString* error);

// The window's rows, one line each, fields separated by tabs; jumps empty without a reference (an
// empty jumps list).
QString AgentsText(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps);
// [{"agent", "faction", "corporation", "division", "level", "quality", "jumps", "system", "security",
// "standing"}]; jumps null where the window shows "-" or a blank.
QJsonArray AgentsJson(const std::vector<TAgent*>& agents, const std::vector<qint32>& jumps);
QString StationsText(const std::vector<TStation*>& stations, const std::vector<qint32>& jumps);
// [{"station", "system", "security", "region", "corporation", "jumps"}]
QJsonArray StationsJson(const std::vector<TStation*>& stations, const std::vector<qint32>& jumps);

} // namespace cli
