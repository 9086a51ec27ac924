#pragma once
// Solver state of the region analyses' own: a copy of the galaxy's route graph with the step costs
// and passable flags PathLength would use, so one solve gives the same paths as PathLength while
// the galaxy's solver, RouteList, Unreachable and OnRoute flags stay untouched. A copy of a
// prepared solver is independent of the galaxy, for use on another thread.

#include "model/uGalaxy.h"

#include <memory>
#include <span>
#include <vector>

class TDijkstra;

class TAnalysisSolver {
public:
    TAnalysisSolver();
    ~TAnalysisSolver();
    // A solver of its own over the same graph and costs; touches no galaxy.
    TAnalysisSolver(const TAnalysisSolver& other);
    TAnalysisSolver& operator=(const TAnalysisSolver&) = delete;
    TAnalysisSolver(TAnalysisSolver&&) noexcept;
    TAnalysisSolver& operator=(TAnalysisSolver&&) noexcept;

    // Takes the galaxy's thresholds and security preference as they are now; copies the graph's
    // vertices and links only when the galaxy has another graph than last time. False (every
    // distance then unknown) while routing is not ready. On the galaxy's thread.
    bool Prepare(const TGalaxy& galaxy);
    bool Ready() const { return m_graph != nullptr; }

    // One full solve from `from`; false when it has no vertex or the solver is not prepared.
    bool Solve(const TSystem* from);
    // PathLength(from, to) of the last solve: systems on the cheapest path, both ends counted, -1
    // when there is none (to unreached, to == from, no solve).
    qint32 PathLength(const TSystem* to) const;
    // The same by vertex index.
    qint32 PathLengthOf(int vertex) const;
    // A solve from the vertex from that ends once every vertex of candidates it can reach is
    // settled: PathLengthOf then reads those as after a full solve, the other candidates as
    // unreached, and the rest of the graph as unknown. Without a graph or start, false.
    bool SolveForTargets(int from, std::span<const int> candidates);
    // Every vertex's PathLength of the last solve by vertex index, worked out once per solve: for
    // reading most of the graph, where walking each chain would cost more than the solve. After
    // SolveForTargets only the candidates' lengths are known.
    const std::vector<qint32>& PathLengths();

private:
    // What a copy needs: links by vertex, payloads, passable flags and entering costs.
    struct TFlatGraph {
        std::vector<void*> Data;
        std::vector<quint8> Passable;
        std::vector<quint32> Offsets;
        std::vector<quint32> Targets;
    };

    void Build();
    void FindParts();
    void Walk(int from);

    std::weak_ptr<TDijkstra> m_source; // the galaxy graph m_flat was taken from
    int m_sourceVertices = -1;
    std::shared_ptr<const TFlatGraph> m_flat;
    std::vector<qint32> m_costs;
    std::vector<quint8> m_passable;
    std::unique_ptr<TDijkstra> m_graph;
    bool m_solved = false;
    std::vector<qint32> m_lengths; // PathLengths of the last solve; empty until asked
    std::vector<int> m_chain;
    // Per vertex its part of the passable graph with links taken both ways (-1: blocked), found on
    // the first SolveForTargets: a solve enters only the parts of its start's passable neighbours.
    std::vector<qint32> m_parts;
    std::vector<qint32> m_startParts;
    std::vector<int> m_targets;
    // When every passable vertex costs the same (more than nothing), a path's cost counts its
    // systems, so SolveForTargets walks breadth-first: same lengths, no heap. Per vertex the
    // round that reached or wants it and its systems on the path.
    bool m_uniform = false;
    bool m_walked = false; // the last solve was such a walk
    int m_from = -1;
    quint32 m_round = 0;
    std::vector<quint32> m_reachedIn, m_wantedIn, m_queue;
    std::vector<qint32> m_walkLengths;
};
