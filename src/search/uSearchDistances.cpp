#include "search/uSearchDistances.h"

#include "routing/uDijkstra.h"
#include "routing/uRoute.h"

#include <QHash>

#include <exception>

namespace searchdistances {

namespace {

    // The vertex a solve from system starts at: the first one carrying it, as the solver looks it up.
    int VertexOf(const TDijkstra& graph, const TSystem* system)
    {
        if (!system)
            return -1;
        if (graph.DataOf(system->VertexIndex) == system)
            return system->VertexIndex;
        return graph.IndexOfData(const_cast<TSystem*>(system));
    }

    // True when every passable vertex costs the same to enter: path costs are then hop counts
    // times that cost, so the chain any tie order picks has the fewest hops.
    bool UniformCosts(const TDijkstra& graph, const std::vector<int32_t>& costs)
    {
        int32_t first = -1;
        for (int i = 0; i < graph.VertexCount(); ++i) {
            if (!graph.PassableOf(i))
                continue;
            if (first < 0)
                first = costs[std::size_t(i)];
            else if (costs[std::size_t(i)] != first)
                return false;
        }
        return first > 0;
    }

    // Fewest hops from every vertex to target along the links: a sweep over the reversed links.
    // A path may start at an impassable vertex (the start is never entered) but never pass one.
    std::vector<qint32> HopsTo(const TDijkstra& graph, int target)
    {
        const int count = graph.VertexCount();
        std::vector<qint32> hops(std::size_t(count), -1);
        if (!graph.PassableOf(target))
            return hops;
        std::vector<quint32> offsets(std::size_t(count) + 1, 0);
        for (int v = 0; v < count; ++v)
            for (const uint32_t n : graph.LinksOf(v))
                ++offsets[n + 1];
        for (int v = 0; v < count; ++v)
            offsets[std::size_t(v) + 1] += offsets[std::size_t(v)];
        std::vector<quint32> sources(offsets.back());
        std::vector<quint32> fill(offsets.begin(), offsets.end() - 1);
        for (int v = 0; v < count; ++v)
            for (const uint32_t n : graph.LinksOf(v))
                sources[fill[n]++] = quint32(v);

        std::vector<quint32> queue;
        queue.reserve(std::size_t(count));
        hops[std::size_t(target)] = 0;
        queue.push_back(quint32(target));
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const quint32 v = queue[head];
            for (quint32 a = offsets[v]; a < offsets[v + 1]; ++a) {
                const quint32 w = sources[a];
                if (hops[w] >= 0)
                    continue;
                hops[w] = hops[v] + 1;
                if (graph.PassableOf(int(w)))
                    queue.push_back(w);
            }
        }
        return hops;
    }

} // namespace

std::vector<qint32> PathLengthsTo(
    TGalaxy& galaxy, const TSystem* reference, std::span<TSystem* const> from, TDistanceStats* stats)
{
    TDistanceStats done;
    std::vector<qint32> lengths(from.size(), -1);
    const auto finish = [&] {
        if (stats)
            *stats = done;
        return lengths;
    };
    if (!reference || from.empty() || !RoutingReady(galaxy))
        return finish();
    TDijkstra& graph = *galaxy.Graph;
    const int target = reference->VertexIndex;
    if (!graph.HasVertex(target))
        return finish();
    std::vector<int32_t> costs;
    PrepareStepCosts(galaxy, costs);

    // One answer per distinct system.
    QHash<const TSystem*, qint32> known;
    for (TSystem* system : from)
        if (system && system != reference)
            known.insert(system, -1);
    if (known.isEmpty())
        return finish();

    if (known.size() > 1 && UniformCosts(graph, costs)) {
        done.OneSweep = true;
        const std::vector<qint32> hops = HopsTo(graph, target);
        for (auto it = known.begin(); it != known.end(); ++it) {
            const int v = VertexOf(graph, it.key());
            if (v >= 0 && v != target && hops[std::size_t(v)] > 0)
                it.value() = hops[std::size_t(v)] + 1;
        }
    } else {
        for (auto it = known.begin(); it != known.end(); ++it) {
            try {
                ++done.Solves;
                graph.Solve(const_cast<TSystem*>(it.key()), costs, target);
            } catch (const std::exception&) {
                continue; // no vertex to start from: no path, as PathLength says
            }
            const int size = graph.PathSize(target);
            it.value() = size < 2 ? -1 : size;
        }
    }
    for (std::size_t i = 0; i < from.size(); ++i)
        if (from[i] && from[i] != reference)
            lengths[i] = known.value(from[i], -1);
    return finish();
}

std::vector<qint32> JumpsTo(
    TGalaxy& galaxy, const TSystem* reference, std::span<TSystem* const> from, TDistanceStats* stats)
{
    std::vector<qint32> jumps = PathLengthsTo(galaxy, reference, from, stats);
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (reference && from[i] == reference)
            jumps[i] = 0;
        else
            jumps[i] = jumps[i] < 0 ? NoJumps : jumps[i] - 1;
    }
    return jumps;
}

QString JumpsText(qint32 jumps)
{
    return jumps == NoJumps ? QStringLiteral("-") : QString::number(jumps);
}

} // namespace searchdistances
