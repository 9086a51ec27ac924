#pragma once
// Jump counts from many systems to one, as the agent and station searches and the inspectors show
// them: each is PathLength(from, reference) with the route planner's costs and tie order, worked
// out with as few solves as exactness allows. The galaxy's route (RouteList, Unreachable) stays.
#include "model/uGalaxy.h"

#include <QString>

#include <span>
#include <vector>

namespace searchdistances {

// The jumps of a row without a reference system or without a route.
constexpr qint32 NoJumps = MaxInt;

// How the last PathLengthsTo worked, for tests and benchmarks.
struct TDistanceStats {
    int Solves = 0; // forward solves, one per distinct system, each ending at the reference
    bool OneSweep = false; // every step costs the same: one sweep from the reference served all
};

// PathLength(from[i], reference) for each i: systems on the cheapest path, both ends counted; -1
// when there is none, when from[i] is the reference, or while routing is not ready. Solves once per
// distinct system and stops each solve when the reference is settled; when every step costs the
// same, one breadth-first sweep back from the reference serves the whole list.
std::vector<qint32> PathLengthsTo(TGalaxy& galaxy, const TSystem* reference, std::span<TSystem* const> from,
    TDistanceStats* stats = nullptr);

// The jumps the search lists show: 0 in the reference system itself, PathLength - 1 otherwise,
// NoJumps without a reference, without a system or without a route.
std::vector<qint32> JumpsTo(TGalaxy& galaxy, const TSystem* reference, std::span<TSystem* const> from,
    TDistanceStats* stats = nullptr);

// JumpsTo for the systems of agents or stations, each also kept in its JumpScratch for sorting.
template <class T>
std::vector<qint32> StoreJumpsOf(TGalaxy& galaxy, const TSystem* reference, const std::vector<T*>& objects,
    TDistanceStats* stats = nullptr)
{
    std::vector<TSystem*> systems;
    systems.reserve(objects.size());
    for (const T* object : objects)
        systems.push_back(object->System);
    std::vector<qint32> jumps = JumpsTo(galaxy, reference, systems, stats);
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i]->JumpScratch = jumps[i];
    return jumps;
}

// "-" for NoJumps, else the number.
QString JumpsText(qint32 jumps);

} // namespace searchdistances
