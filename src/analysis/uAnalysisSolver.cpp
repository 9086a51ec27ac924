/*
 * Keeps a private route graph, a flattened copy of the galaxy's links with its own passable flags
 * and step costs, so solves here never touch the galaxy's solver. Prepare must run first, on the
 * galaxy's thread: it flattens the links once per distinct galaxy graph and refreshes flags and
 * costs on every call. Solve searches fully, SolveForTargets stops at the reachable candidates,
 * breadth-first when all costs are equal. PathLengthOf and PathLengths read either result,
 * counting both ends.
 */
#include "analysis/uAnalysisSolver.h"

#include "routing/uDijkstra.h"
#include "routing/uRoute.h"

#include <algorithm>
#include <exception>

TAnalysisSolver::TAnalysisSolver() = default;
TAnalysisSolver::~TAnalysisSolver() = default;
TAnalysisSolver::TAnalysisSolver(TAnalysisSolver&&) noexcept = default;
TAnalysisSolver& TAnalysisSolver::operator=(TAnalysisSolver&&) noexcept = default;

// Shares the immutable flat graph, copies flags and costs, and builds a fresh TDijkstra, so the
// copy solves on its own; parts are not copied, so the copy's first SolveForTargets finds them
// again.
TAnalysisSolver::TAnalysisSolver(const TAnalysisSolver& other)
    : m_source(other.m_source)
    , m_sourceVertices(other.m_sourceVertices)
    , m_flat(other.m_flat)
    , m_costs(other.m_costs)
    , m_passable(other.m_passable)
    , m_uniform(other.m_uniform)
{
    if (other.m_graph)
        Build();
}

bool TAnalysisSolver::Prepare(const TGalaxy& galaxy)
{
    m_solved = false;
    if (!RoutingReady(galaxy)) {
        m_graph.reset();
        return false;
    }
    const TDijkstra& source = *galaxy.Graph;
    const int count = source.VertexCount();
    // The flat copy is reused only if a solver exists, the galaxy still holds the very graph it
    // came from, and the vertex count matches; otherwise the links are flattened again and Build
    // runs.
    const bool sameGraph = m_graph && m_source.lock() == galaxy.Graph && m_sourceVertices == count;
    if (!sameGraph) {
        // The links in the order the galaxy's solver walks them, so ties fall the same way.
        auto flat = std::make_shared<TFlatGraph>();
        flat->Data.reserve(std::size_t(count));
        flat->Offsets.reserve(std::size_t(count) + 1);
        // Offsets holds one entry per vertex plus one: vertex i's links are Targets from
        // Offsets[i] up to Offsets[i+1]. Vertices with 2 and 3 links give Offsets 0, 2, 5.
        flat->Offsets.push_back(0);
        for (int i = 0; i < count; ++i) {
            flat->Data.push_back(source.DataOf(i));
            for (const uint32_t next : source.LinksOf(i))
                flat->Targets.push_back(next);
            flat->Offsets.push_back(quint32(flat->Targets.size()));
        }
        m_flat = std::move(flat);
        m_source = galaxy.Graph;
        m_sourceVertices = count;
    }

    // The flags and prices PathLength would set: a vertex without a system keeps its flag.
    m_passable.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_passable[std::size_t(i)] = source.PassableOf(i);
    m_costs.assign(std::size_t(count), NormalThreshold);
    for (const auto& e : galaxy.Systems) {
        const TSystem& system = *e.Object;
        // A system without a valid vertex is skipped, so that vertex keeps the graph's flag and
        // the NormalThreshold cost.
        if (system.VertexIndex < 0 || system.VertexIndex >= count)
            continue;
        m_passable[std::size_t(system.VertexIndex)] = system.BlockThreshold < BlockedThreshold;
        m_costs[std::size_t(system.VertexIndex)] = StepCost(galaxy, system);
    }

    // Flags may have changed, so parts are found again on the next SolveForTargets.
    m_parts.clear();
    m_uniform = true;
    qint32 common = -1;
    // The first passable cost becomes the common one; any differing or non-positive cost ends the
    // loop with m_uniform false. With no passable vertex it stays true.
    for (int i = 0; i < count && m_uniform; ++i) {
        if (!m_passable[std::size_t(i)])
            continue;
        const qint32 cost = m_costs[std::size_t(i)];
        common = common < 0 ? cost : common;
        m_uniform = cost == common && cost > 0;
    }
    if (!sameGraph)
        Build();
    else {
        // Same graph: only flags and costs are pushed into the existing solver, which keeps its
        // links.
        for (int i = 0; i < count; ++i)
            m_graph->SetPassableOf(i, m_passable[std::size_t(i)]);
        m_graph->SetStepCosts(m_costs);
    }
    return true;
}

void TAnalysisSolver::Build()
{
    m_solved = false;
    // Links, flags and costs come only from the flat copy and this object's vectors, never from
    // the galaxy.
    auto graph = std::make_unique<TDijkstra>();
    const std::size_t count = m_flat->Data.size();
    graph->AssignLinks(m_flat->Data, std::vector<uint32_t>(m_flat->Offsets.begin(), m_flat->Offsets.end()),
        std::vector<uint32_t>(m_flat->Targets.begin(), m_flat->Targets.end()));
    for (std::size_t i = 0; i < count; ++i)
        graph->SetPassableOf(int(i), m_passable[i]);
    graph->SetStepCosts(m_costs);
    m_graph = std::move(graph);
}

bool TAnalysisSolver::Solve(const TSystem* from)
{
    // A failed solve leaves m_solved false, so PathLengthOf reads -1 and PathLengths gives all -1.
    m_solved = false;
    m_walked = false;
    m_lengths.clear();
    if (!m_graph || !from)
        return false;
    try {
        // The payload pointer only identifies the start; the solver never reads through it.
        m_graph->Solve(const_cast<TSystem*>(from), m_costs);
    } catch (const std::exception&) {
        return false;
    }
    m_solved = true;
    return true;
}

void TAnalysisSolver::FindParts()
{
    // Union-find over the passable vertices; each part is then named by its root.
    const std::size_t count = m_passable.size();
    // Each vertex starts as its own root; find halves the path as it climbs, pointing each visited
    // vertex at its grandparent.
    std::vector<qint32> root(count);
    for (std::size_t i = 0; i < count; ++i)
        root[i] = qint32(i);
    auto find = [&root](qint32 v) {
        while (root[std::size_t(v)] != v) {
            root[std::size_t(v)] = root[std::size_t(root[std::size_t(v)])];
            v = root[std::size_t(v)];
        }
        return v;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_passable[i])
            continue;
        for (quint32 a = m_flat->Offsets[i]; a < m_flat->Offsets[i + 1]; ++a) {
            const quint32 t = m_flat->Targets[a];
            // Only links between two passable vertices join parts, and the union ignores link
            // direction.
            if (m_passable[t])
                root[std::size_t(find(qint32(t)))] = find(qint32(i));
        }
    }
    m_parts.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_parts[i] = m_passable[i] ? find(qint32(i)) : -1;
}

bool TAnalysisSolver::SolveForTargets(int from, std::span<const int> candidates)
{
    m_solved = false;
    m_lengths.clear();
    if (!m_graph || from < 0 || from >= m_graph->VertexCount())
        return false;
    // Found once after each Prepare or copy, then reused by later calls.
    if (m_parts.empty())
        FindParts();
    // Waiting for a candidate the solve can never enter would take it over the whole graph.
    m_startParts.clear();
    // Parts come from the start's passable neighbours, not from the start, which may be blocked
    // and so have part -1.
    for (quint32 a = m_flat->Offsets[std::size_t(from)]; a < m_flat->Offsets[std::size_t(from) + 1]; ++a) {
        const qint32 part = m_parts[m_flat->Targets[a]];
        if (part >= 0 && std::find(m_startParts.begin(), m_startParts.end(), part) == m_startParts.end())
            m_startParts.push_back(part);
    }
    m_targets.clear();
    // Duplicate candidates stay in the list; Walk counts each only once.
    for (const int v : candidates)
        if (v >= 0 && v < int(m_parts.size()) && v != from
            && std::find(m_startParts.begin(), m_startParts.end(), m_parts[std::size_t(v)]) != m_startParts.end())
            m_targets.push_back(v);
    // Equal positive costs make the cheapest path the one with the fewest systems, so
    // breadth-first order gives the same lengths.
    m_walked = m_uniform;
    if (m_walked) {
        Walk(from);
    } else {
        try {
            m_graph->SolveUntilSettled(from, m_targets);
        } catch (const std::exception&) {
            return false;
        }
    }
    m_solved = true;
    return true;
}

void TAnalysisSolver::Walk(int from)
{
    const std::size_t count = m_passable.size();
    // A vertex counts as reached or wanted only when its stamp equals m_round, which spares
    // clearing the arrays; they are reset only when the vertex count changes or the counter wraps
    // to 0.
    if (m_reachedIn.size() != count || ++m_round == 0) {
        m_reachedIn.assign(count, 0);
        m_wantedIn.assign(count, 0);
        m_walkLengths.assign(count, -1);
        m_queue.resize(count);
        m_round = 1;
    }
    std::size_t left = 0;
    for (const int t : m_targets)
        if (m_wantedIn[t] != m_round) {
            m_wantedIn[t] = m_round;
            ++left;
        }
    m_from = from;
    m_reachedIn[std::size_t(from)] = m_round;
    // The start counts as one system, so a direct neighbour gets 2, matching the both-ends count.
    m_walkLengths[std::size_t(from)] = 1;
    std::size_t head = 0, tail = 0;
    // Each vertex is stamped before it is queued, so it is queued at most once and count entries
    // always suffice.
    m_queue[tail++] = quint32(from);
    const quint32* offsets = m_flat->Offsets.data();
    const quint32* targets = m_flat->Targets.data();
    // A system's length is final when it is first reached; the walk ends with the last target.
    while (head < tail && left > 0) {
        const quint32 v = m_queue[head++];
        const qint32 next = m_walkLengths[v] + 1;
        for (quint32 a = offsets[v]; a < offsets[v + 1]; ++a) {
            const quint32 t = targets[a];
            if (!m_passable[t] || m_reachedIn[t] == m_round)
                continue;
            m_reachedIn[t] = m_round;
            m_walkLengths[t] = next;
            m_queue[tail++] = t;
            // The break leaves only the link loop; the outer condition then sees left at zero.
            // With no targets, left starts at 0 and nothing is walked.
            if (m_wantedIn[t] == m_round && --left == 0)
                break;
        }
    }
}

qint32 TAnalysisSolver::PathLengthOf(int vertex) const
{
    // After a walk, every vertex reached this round reads its breadth-first length, target or not;
    // the start and unreached vertices read -1.
    if (m_solved && m_walked)
        return vertex >= 0 && vertex < int(m_reachedIn.size()) && vertex != m_from
                && m_reachedIn[std::size_t(vertex)] == m_round
            ? m_walkLengths[std::size_t(vertex)]
            : -1;
    if (!m_solved || vertex < 0 || vertex >= m_graph->VertexCount())
        return -1;
    const int size = m_graph->PathSize(vertex);
    return size < 2 ? -1 : size;
}

qint32 TAnalysisSolver::PathLength(const TSystem* to) const
{
    return to ? PathLengthOf(to->VertexIndex) : -1;
}

const std::vector<qint32>& TAnalysisSolver::PathLengths()
{
    // Cached until the next Solve or SolveForTargets clears it; without a graph the vector is
    // returned as it stands.
    if (!m_lengths.empty() || !m_graph)
        return m_lengths;
    const int count = m_graph->VertexCount();
    if (m_solved && m_walked) {
        m_lengths.resize(std::size_t(count));
        for (int v = 0; v < count; ++v)
            m_lengths[std::size_t(v)] = PathLengthOf(v);
        return m_lengths;
    }
    if (!m_solved) {
        m_lengths.assign(std::size_t(count), -1);
        return m_lengths;
    }
    // Systems on the chain: one more than on the predecessor's. Each chain is walked up to the
    // first vertex already known, then numbered on the way back.
    std::vector<qint32> sizes(std::size_t(count), 0);
    // For a chain v, p, s whose start s has no predecessor, v, p and s are pushed, then numbered
    // back s=1, p=2, v=3; a later vertex whose predecessor is v stops there and gets 4.
    for (int v = 0; v < count; ++v) {
        int u = v;
        while (u >= 0 && sizes[std::size_t(u)] == 0) {
            m_chain.push_back(u);
            u = m_graph->PreviousOf(u);
        }
        qint32 size = u < 0 ? 0 : sizes[std::size_t(u)];
        for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it)
            sizes[std::size_t(*it)] = ++size;
        m_chain.clear();
    }
    for (qint32& size : sizes)
        size = size < 2 ? -1 : size;
    m_lengths = std::move(sizes);
    return m_lengths;
}
