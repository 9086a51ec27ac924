/*
 * Turns start-list entries into a start system or a stopping message, and finds for each other
 * region its nearest station by one solve on the analysis solver. It also sorts the resulting rows
 * by column and builds the round trip, start to stations and back, that goes to the route planner.
 */
#include "analysis/uClosestRegions.h"

#include "analysis/uRegionCentral.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

std::vector<TStartEntry> StartEntries(const TGalaxy& galaxy)
{
    std::vector<TStartEntry> entries;
    // The selected-system entry always comes first and has no system of its own; character entries
    // follow, and their system may be null.
    entries.push_back({ TStartEntry::TKind::Selected,
        QCoreApplication::translate("analysis", SelectedSystemEntryText), nullptr });
    for (const auto& e : galaxy.Characters)
        entries.push_back({ TStartEntry::TKind::Character, e.Object->Name, e.Object->System });
    return entries;
}

TStartEntry SystemStartEntry(TSystem* system)
{
    return { TStartEntry::TKind::System, system ? system->Name : QString(), system };
}

TStartChoice SearchStart(const TStartEntry* entry, TSystem* inspected)
{
    if (!entry)
        return { nullptr, NoStartMessage };
    switch (entry->Kind) {
    case TStartEntry::TKind::Selected:
        return inspected ? TStartChoice { inspected, {} } : TStartChoice { nullptr, NoCurrentSystemMessage };
    case TStartEntry::TKind::Character:
        return entry->System ? TStartChoice { entry->System, {} }
                             : TStartChoice { nullptr, CharacterWithoutSystemMessage };
    case TStartEntry::TKind::System:
        break;
    }
    return entry->System ? TStartChoice { entry->System, {} } : TStartChoice { nullptr, NoStartMessage };
}

TStartChoice TripStart(const TStartEntry* entry, TSystem* inspected)
{
    TStartChoice choice = SearchStart(entry, inspected);
    // Only the selected-system message is replaced; a character without a system keeps its own
    // message.
    if (choice.Message == NoCurrentSystemMessage)
        choice.Message = NoStartMessage;
    return choice;
}

bool StationPassesMarketFilter(const TGalaxy& galaxy, const TStation& station)
{
    if (!station.Operation)
        return true;
    return galaxy.MarketService && station.Operation->HasService(galaxy.MarketService->ID);
}

std::vector<TClosestRow> Analyse(
    const TGalaxy& galaxy, TAnalysisSolver& solver, TSystem* start, bool marketOnly)
{
    std::vector<TClosestRow> best; // the working list, in order of first appearance
    if (!start)
        return best;
    if (solver.Prepare(galaxy))
        solver.Solve(start);
    const std::vector<qint32>& lengths = solver.PathLengths();
    // Rows are keyed by region name; the pointer index saves a name lookup per candidate.
    QHash<QString, std::size_t> byName;
    QHash<const TRegion*, std::size_t> byRegion;
    for (const auto& e : galaxy.Systems) {
        TSystem* system = e.Object;
        // Systems of the start's region and systems without stations are never candidates, and
        // only a system's first station is considered.
        if (system->Region == start->Region || system->Stations.empty())
            continue;
        TStation* candidate = system->Stations.front();
        if (marketOnly && !StationPassesMarketFilter(galaxy, *candidate))
            continue;
        // A negative VertexIndex becomes a huge size_t, fails the bounds test and reads as
        // unreachable.
        const auto vertex = std::size_t(system->VertexIndex);
        const qint32 length = vertex < lengths.size() ? lengths[vertex] : -1;
        auto found = byRegion.constFind(system->Region);
        // Two region objects with the same name share one row: the second pointer is mapped by
        // name to the first one's row index.
        if (found == byRegion.cend()) {
            const QString name = system->Region ? system->Region->Name : QString();
            auto named = byName.constFind(name);
            if (named == byName.cend()) {
                byName.insert(name, best.size());
                byRegion.insert(system->Region, best.size());
                best.push_back({ system->Region, system, candidate, length });
                continue;
            }
            found = byRegion.insert(system->Region, named.value());
        }
        TClosestRow& row = best[found.value()];
        // A reachable candidate replaces an unreachable one; otherwise only a strictly shorter path.
        if (length >= 0 && (row.Jumps < 0 || length < row.Jumps))
            row = { system->Region, system, candidate, length };
    }
    // Regions that never found a reachable candidate lose their row; the remaining rows keep their
    // order.
    std::erase_if(best, [](const TClosestRow& row) { return row.Jumps < 0; });
    return best;
}

void SortClosestRows(std::vector<TClosestRow>& rows, TClosestColumn column, bool ascending)
{
    SortRowsBy(rows, ascending, [column](const TClosestRow& a, const TClosestRow& b) {
        switch (column) {
        case TClosestColumn::Region:
            // A missing region compares as an empty name.
            return CompareNames(a.Region ? a.Region->Name : QString(), b.Region ? b.Region->Name : QString())
                < 0;
        case TClosestColumn::System:
            return CompareNames(a.System->Name, b.System->Name) < 0;
        case TClosestColumn::Jumps:
            return a.Jumps < b.Jumps;
        case TClosestColumn::Security:
            return a.System->Security < b.System->Security;
        case TClosestColumn::Station:
            return CompareNames(a.Station->Name, b.Station->Name) < 0;
        }
        return false;
    });
}

std::vector<TTripEntry> PlanTrip(TSystem* start, std::span<TStation* const> stations)
{
    std::vector<TTripEntry> trip;
    if (!start)
        return trip;
    trip.push_back({ start->Name, start, true });
    for (TStation* station : stations)
        if (station && station->System)
            trip.push_back({ station->Name, station->System, false });
    // Only the start was added, because every station was null or had no system, so there is no
    // trip. Two stations give four lines.
    if (trip.size() < 2)
        return {};
    trip.push_back({ start->Name, start, true });
    return trip;
}

std::vector<TPlanEntry> TripPlanEntries(const std::vector<TTripEntry>& trip)
{
    std::vector<TPlanEntry> entries;
    entries.reserve(trip.size());
    for (const TTripEntry& entry : trip)
        entries.push_back({ entry.System, entry.Fixed, entry.Fixed ? QString() : entry.Text });
    return entries;
}
