#pragma once
// The nearest station of every other region from a start system, without the window: the start
// list and its messages, the analysis (one solve from the start on the solver's own state), the
// rows' sort order, and the round trip handed to the route planner.

#include "analysis/uAnalysisSolver.h"
#include "model/uGalaxy.h"
#include "routing/uPlan.h"

#include <QString>

#include <span>
#include <vector>

// The system's texts.
// The start entry's text; the list shows its translation.
inline constexpr const char* SelectedSystemEntryText = QT_TRANSLATE_NOOP("analysis", "已选择的星系");
inline const QString NoStartMessage = QStringLiteral("no start system selected");
inline const QString NoCurrentSystemMessage = QStringLiteral("there is no current system selected");
inline const QString CharacterWithoutSystemMessage = QStringLiteral("character has no system!?");
inline const QString NoStationSelectedMessage = QStringLiteral("please select at least one station");
inline const QString TripLoadedMessage
    = QStringLiteral("the raw route has been loaded into the planner; please use the route optimizer to "
                     "calculate the optimal route");

// One entry of the start list.
struct TStartEntry {
    enum class TKind { Selected, Character, System };
    TKind Kind = TKind::System;
    QString Text;
    TSystem* System = nullptr; // the character's system, or the entry's; unused for Selected
};

// The list as FormShow rebuilds it: the selected-system entry, then one per character location in
// the galaxy's order.
std::vector<TStartEntry> StartEntries(const TGalaxy& galaxy);
// The entry the region central window appends for a system.
TStartEntry SystemStartEntry(TSystem* system);

// The start an entry stands for, or the message that stops the action instead (System null).
struct TStartChoice {
    TSystem* System = nullptr;
    QString Message;
};
// For the search: entry null when none is selected; inspected is the system inspector's system.
TStartChoice SearchStart(const TStartEntry* entry, TSystem* inspected);
// For the trip: as the search, but a selected-system entry without a system reads as no start.
TStartChoice TripStart(const TStartEntry* entry, TSystem* inspected);

// The market test of a candidate station: a station without a known operation passes; without a
// known market service no station with an operation does.
bool StationPassesMarketFilter(const TGalaxy& galaxy, const TStation& station);

// One row: a region and its nearest qualifying station.
struct TClosestRow {
    TRegion* Region = nullptr;
    TSystem* System = nullptr;
    TStation* Station = nullptr;
    qint32 Jumps = 0; // PathLength from the start: systems on the path, both ends counted
};

// Analyse(start): for every region other than start's, in order of first appearance in the galaxy's
// systems, the first station of its nearest system with a station (with marketOnly, whose first
// station passes the market filter). A reachable candidate always replaces an unreachable one;
// between reachable ones only a strictly shorter path does. Regions without a reachable
// candidate have no row. One solve from the start; the galaxy's route stays untouched.
std::vector<TClosestRow> Analyse(
    const TGalaxy& galaxy, TAnalysisSolver& solver, TSystem* start, bool marketOnly);

enum class TClosestColumn { Region, System, Jumps, Security, Station };
void SortClosestRows(std::vector<TClosestRow>& rows, TClosestColumn column, bool ascending);

// One line of the trip: its text, its system, its check mark.
struct TTripEntry {
    QString Text;
    TSystem* System = nullptr;
    bool Fixed = false;
};

// PlanTrip's plan: the start (checked), each station's system under the station's name
// (unchecked), the start again (checked). Empty without a start or without stations.
std::vector<TTripEntry> PlanTrip(TSystem* start, std::span<TStation* const> stations);
// The same as the planner's plan lines.
std::vector<TPlanEntry> TripPlanEntries(const std::vector<TTripEntry>& trip);
