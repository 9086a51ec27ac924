/*
 * Reorders the free entries of a route between its fixed ends so the whole route needs fewer
 * jumps, by passes of single moves: one entry is taken out and put back at another place, and only
 * each pass's best move is kept. Candidates are measured either by routing each one in full
 * (TPermuter with RouteThrough) or from a leg table. That table solves each row lazily and drops
 * its rows when the routing state changes, and TMoveOrder scores each move from it incrementally.
 * Small or large segments may then get ExactOrder or ImproveOrder with a lower bound. OptimisePlan
 * cuts a plan at its fixed entries into anchored segments that share one table, and the texts at
 * the end describe the progress and quality for the status line.
 */
#include "routing/uPermute.h"

#include "routing/uDijkstra.h"
#include "routing/uOrderSearch.h"
#include "routing/uRoute.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <chrono>
#include <exception>
#include <memory>

// ---------------------------------------------------------------- TPermuter

TPermuter::TPermuter(const QString& appFolder)
    : LogFileName(appFolder.isEmpty() ? QStringLiteral("permute.log")
                                      : QDir(appFolder).filePath(QStringLiteral("permute.log")))
{
}

// Starts a new round from a copy of route. Mode 0 yields n × n candidates, one per (from, to)
// pair, including the n pairs that leave the order as it is, and returns that count; any other
// mode yields none.
qint32 TPermuter::Restart(quint8 mode, const TRoute& route)
{
    Mode = mode;
    Base.Assign(route);
    MoveFrom = 0;
    MoveTo = 0;
    StepCount = 0;
    return Mode == 0 ? Base.Count() * Base.Count() : 0;
}

// Each call copies Base, takes out the entry at MoveFrom, reinserts it at MoveTo of the shortened
// list, then advances MoveTo and, past its end, MoveFrom. For a b c the candidates run a b c, b a
// c, b c a, then from 1: b a c, a b c, a c b, and so on.
bool TPermuter::Next(TRoute& candidate)
{
    const qint32 n = Base.Count();
    bool produced = false;
    if (Mode == 0 && MoveFrom <= n - 1) {
        Current.Assign(Base);
        const auto from = Current.Systems.begin() + MoveFrom;
        TRoute::Line moved = std::move(*from);
        Current.Systems.erase(from);
        Current.Systems.insert(Current.Systems.begin() + MoveTo, std::move(moved));
        if (MoveTo < n - 1) {
            ++MoveTo;
        } else {
            ++MoveFrom;
            MoveTo = 0;
        }
        ++StepCount;
        produced = true;
        if (Logging) {
            LogLines << QStringLiteral("*******  step %1 ********").arg(StepCount);
            for (int i = 0; i < Current.Count(); ++i)
                LogLines << QStringLiteral("%1 %2").arg(i).arg(Current.Systems[std::size_t(i)].Text);
        }
    } else if (Logging) {
        // Once the moves are spent, the logged steps replace any earlier log file; if the file
        // cannot be opened, the log is not written.
        QFile file(LogFileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream out(&file);
            for (const QString& line : std::as_const(LogLines))
                out << line << '\n';
        }
    }
    // candidate gets Current even when nothing was produced, so it repeats the previous candidate
    // then; callers go by the return value.
    candidate.Assign(Current);
    return produced;
}

// ---------------------------------------------------------------- TLegTable

TLegTable::TLegTable(TGalaxy& galaxy, std::span<TSystem* const> systems)
    : m_galaxy(galaxy)
{
    // A system listed more than once gets a single row and column, at its first position, so every
    // copy maps to the same index.
    for (TSystem* system : systems)
        if (!m_index.contains(system)) {
            m_index.insert(system, int(m_systems.size()));
            m_systems.push_back(system);
        }
    const std::size_t n = m_systems.size();
    // Legs start at 0 but are not read before measuring: Leg measures a whole row on its first
    // use.
    m_legs.assign(n * n, 0);
    m_measured.assign(n, false);
    m_state = RoutingState();
}

int TLegTable::IndexOf(const TSystem* system) const
{
    return m_index.value(system, -1);
}

// Snapshots everything a leg depends on: the security preference, the solver, its size and
// suspension, the jump count, and each system's BlockThreshold in list order.
TLegTable::TRoutingState TLegTable::RoutingState() const
{
    TRoutingState state;
    state.Preference = m_galaxy.SecurityPreference;
    const TDijkstra* graph = m_galaxy.Graph.get();
    state.Graph = graph;
    state.Vertices = graph ? graph->VertexCount() : 0;
    state.Suspended = graph && graph->Suspended();
    state.Jumps = m_galaxy.JumpCount.load();
    state.Thresholds.reserve(std::size_t(m_galaxy.Systems.Count()));
    for (const auto& e : m_galaxy.Systems)
        state.Thresholds.push_back(e.Object->BlockThreshold);
    return state;
}

bool TLegTable::StateUnchanged() const
{
    const TDijkstra* graph = m_galaxy.Graph.get();
    if (m_state.Preference != m_galaxy.SecurityPreference || m_state.Graph != graph
        || m_state.Vertices != (graph ? graph->VertexCount() : 0)
        || m_state.Suspended != (graph && graph->Suspended()) || m_state.Jumps != m_galaxy.JumpCount.load()
        || m_state.Thresholds.size() != std::size_t(m_galaxy.Systems.Count()))
        return false;
    // The per-system thresholds are compared only when the cheaper fields all match, position by
    // position in the system list.
    std::size_t i = 0;
    for (const auto& e : m_galaxy.Systems)
        if (m_state.Thresholds[i++] != e.Object->BlockThreshold)
            return false;
    return true;
}

// On a change every row is marked unmeasured, so legs are measured again on demand; the old values
// stay in m_legs until then. Returns whether the rows were dropped.
bool TLegTable::Revalidate()
{
    if (StateUnchanged())
        return false;
    m_state = RoutingState();
    m_measured.assign(m_systems.size(), false);
    return true;
}

void TLegTable::MeasureRow(int from)
{
    const std::size_t n = m_systems.size();
    qint32* row = m_legs.data() + std::size_t(from) * n;
    // A row starts as all 1, which RouteLength and TSegmentLegs read as a failed leg, since a real
    // chain holds at least two systems. It stays so with no source, no solver, a suspended one, or
    // a failed solve.
    std::fill(row, row + n, 1);
    // Marked before any early return, so a row that could not be solved is not tried again until
    // Revalidate sees a changed state.
    m_measured[std::size_t(from)] = true;
    TSystem* source = m_systems[std::size_t(from)];
    TDijkstra* graph = m_galaxy.Graph.get();
    if (!source || !graph || graph->Suspended())
        return;
    // Counts real solves only; the leg-table search adds the difference to its statistics.
    ++m_solves;
    // What a leg from the source solves, ended once the table's systems are settled: their chains
    // are final then, as after a whole solve.
    PrepareStepCosts(m_galaxy, m_costs);
    // Only targets with a vertex become solve targets; the others keep their 1.
    m_targets.clear();
    for (const TSystem* system : m_systems)
        if (system && graph->HasVertex(system->VertexIndex))
            m_targets.push_back(system->VertexIndex);
    try {
        graph->Solve(source, m_costs, m_targets);
    } catch (const std::exception&) {
        return; // a source without a vertex: no leg from it, as ComputeLeg says
    }
    // PathSize counts the systems on the chain, both ends included, so a leg of one jump reads 2.
    for (std::size_t t = 0; t < n; ++t)
        if (const TSystem* target = m_systems[t]; target && graph->HasVertex(target->VertexIndex))
            row[t] = graph->PathSize(target->VertexIndex);
}

qint32 TLegTable::Leg(int from, int to)
{
    // Measures the whole row of from on first use, so later legs from the same system cost no
    // solve.
    if (!m_measured[std::size_t(from)])
        MeasureRow(from);
    return m_legs[std::size_t(from) * m_systems.size() + std::size_t(to)];
}

qint32 TLegTable::RouteLength(std::span<const int> indexes)
{
    if (indexes.size() < 2)
        return 0;
    // Counts the systems on the whole route: 1 for the start plus each leg less its first system.
    // Legs of 3 and 2 systems give 1 + 2 + 1 = 4. An index outside the table or any failed leg
    // gives -1.
    qint32 length = 1;
    for (std::size_t i = 0; i + 1 < indexes.size(); ++i) {
        if (indexes[i] < 0 || indexes[i + 1] < 0)
            return -1;
        const qint32 leg = Leg(indexes[i], indexes[i + 1]);
        if (leg < 2)
            return -1;
        length += leg - 1; // the leg's first system ends the leg before
    }
    return length;
}

// ---------------------------------------------------------------- OptimiseOrder

qint32 FullRouteLength(TGalaxy& galaxy, const TRoute& route)
{
    // RouteThrough's count without building the route: each leg's chain, its solve ended once the
    // leg's end is settled, the legs sharing their ends.
    if (route.Count() < 2)
        return 0;
    // A missing or suspended solver gives -1 before any solve.
    TDijkstra* graph = galaxy.Graph.get();
    if (!graph || graph->Suspended())
        return -1;
    // The step costs are prepared once and used for every leg.
    std::vector<int32_t> costs;
    PrepareStepCosts(galaxy, costs);
    qint32 length = 1;
    for (int i = 0; i + 1 < route.Count(); ++i) {
        TSystem* from = route.Entry(i)->System;
        TSystem* to = route.Entry(i + 1)->System;
        if (!from || !to || !graph->HasVertex(to->VertexIndex))
            return -1;
        try {
            // Solves toward the single target, so the solve ends once that system is settled.
            graph->Solve(from, costs, to->VertexIndex);
        } catch (const std::exception&) {
            return -1;
        }
        const int leg = graph->PathSize(to->VertexIndex);
        // Fewer than two systems means no chain reaches that end, and the whole route fails.
        if (leg < 2)
            return -1;
        length += leg - 1;
    }
    return length;
}

namespace {

// One entry per line, nullptr for a line without an Entry, so positions stay aligned with the
// lines.
std::vector<TSystem*> SystemsOf(const std::vector<TRoute::Line>& lines)
{
    std::vector<TSystem*> systems;
    systems.reserve(lines.size());
    for (const TRoute::Line& line : lines)
        systems.push_back(line.Entry ? line.Entry->System : nullptr);
    return systems;
}

bool IsFixed(const TRoute::Line& line)
{
    return line.Entry && line.Entry->Fixed;
}

// Describes where an exception stopped a search: the pass, the step, and the move the permuter
// would take next.
QString ErrorText(qint32 pass, qint32 step, qint32 moveTo, qint32 moveFrom)
{
    return QStringLiteral("p:%1 s:%2 t:%3 idx:%4").arg(pass).arg(step).arg(moveTo).arg(moveFrom);
}

// A segment split into its anchors and the entries between them.
struct TSegmentParts {
    std::vector<TRoute::Line> Head, Tail; // the fixed first and last entry, when there are
    std::vector<TRoute::Line> Order; // the free entries

    // Only the first and last entry can become anchors, each only when fixed; a fixed entry in
    // between stays free. OptimiseOrder builds this only for two or more entries, so front() has
    // an entry to read.
    explicit TSegmentParts(const TRoute& segment)
        : Order(segment.Systems)
    {
        if (IsFixed(Order.front())) {
            Head.push_back(Order.front());
            Order.erase(Order.begin());
        }
        if (!Order.empty() && IsFixed(Order.back())) {
            Tail.push_back(Order.back());
            Order.pop_back();
        }
    }

    // Rebuilds the segment as head, the given arrangement of the free lines, tail.
    void Put(TRoute& segment, const std::vector<TRoute::Line>& order) const
    {
        segment.Systems = Head;
        segment.Systems.insert(segment.Systems.end(), order.begin(), order.end());
        segment.Systems.insert(segment.Systems.end(), Tail.begin(), Tail.end());
    }
};

// The literal search: candidates from a TPermuter, each measured by its complete route.
void SearchFullRoutes(TGalaxy& galaxy, const TSegmentParts& parts, std::vector<TRoute::Line>& bestOrder,
    const TOptimiseOptions& options)
{
    TPermuter permuter(galaxy.AppFolder);
    // With logging off, this search writes no log file.
    permuter.Logging = false;
    qint32 pass = 0;
    TRoute best;
    best.Systems = parts.Order;
    try {
        // The first candidate, (0, 0), is the segment's own order, so bestLength starts at the
        // current length.
        permuter.Restart(0, best);
        qint32 bestLength = MaxInt;
        TRoute candidate, full, route;
        bool improved = true;
        bool stopped = false;
        // Passes repeat while the last one found a strictly shorter route. bestLength carries
        // over, so a pass whose best is its unchanged order counts as no improvement and ends the
        // loop.
        while (improved && !stopped) {
            improved = false;
            ++pass;
            if (options.Stats)
                ++options.Stats->Passes;
            while (permuter.Next(candidate)) {
                if (options.ProcessEvents)
                    options.ProcessEvents();
                if (options.Stop && options.Stop()) {
                    stopped = true;
                    break;
                }
                parts.Put(full, candidate.Systems);
                // Each candidate is routed in full between the anchors; its length is the route's
                // system count, or -1 when RouteThrough fails.
                const qint32 length = RouteThrough(galaxy, full, route) ? route.Count() : -1;
                if (options.Stats)
                    ++options.Stats->Candidates;
                if (length >= 0 && length < bestLength) {
                    improved = true;
                    bestLength = length;
                    best.Assign(candidate);
                    if (options.Stats)
                        ++options.Stats->Improvements;
                    if (galaxy.OnOptimiseProgress)
                        galaxy.OnOptimiseProgress(bestLength - 1);
                }
            }
            // The next pass starts from the best order found, not from the last candidate.
            permuter.Restart(0, best);
        }
    } catch (const std::exception&) {
        // An exception ends the search; best keeps the last improvement, and the error text names
        // where it happened.
        if (options.OnError)
            options.OnError(ErrorText(pass, permuter.StepCount, permuter.MoveTo, permuter.MoveFrom));
    }
    bestOrder = best.Systems;
}

// One segment's legs read once from the table: an entry is an index into the segment's entries
// (the head first, the tail last).
class TSegmentLegs {
public:
    // tableIndexes follow segment order (head, free entries, tail), and head and tail are each 0
    // or 1.
    TSegmentLegs(TLegTable& table, std::vector<int> tableIndexes, int head, int tail)
        : m_table(table)
        , m_indexes(std::move(tableIndexes))
    {
        Legs.Count = int(m_indexes.size());
        Legs.Head = head;
        Legs.Tail = tail;
        Read();
    }

    TOrderLegs Legs;

    // Reads the legs again when the routing state has changed; true when it had.
    bool Revalidate()
    {
        // Reads every leg again only when the table saw a changed routing state and dropped its
        // rows.
        if (!m_table.Revalidate())
            return false;
        Read();
        return true;
    }

    // Systems on the full route with that sum of legs; -1 when a leg failed.
    static qint32 Length(qint64 total) { return TOrderLegs::Reachable(total) ? qint32(total) + 1 : -1; }

private:
    // No leg leaves the tail or enters the head, so their rows are never measured.
    void Read()
    {
        // Every leg starts failed. A measured leg of k systems is stored as k − 1 jumps, so sums
        // of legs count jumps. Legs with a negative table index, or fewer than two systems, stay
        // failed.
        const std::size_t n = m_indexes.size();
        Legs.Legs.assign(n * n, TOrderLegs::FailedLeg);
        for (std::size_t a = 0; a + std::size_t(Legs.Tail) < n; ++a)
            for (std::size_t b = std::size_t(Legs.Head); b < n; ++b)
                if (m_indexes[a] >= 0 && m_indexes[b] >= 0)
                    if (const qint32 leg = m_table.Leg(m_indexes[a], m_indexes[b]); leg >= 2)
                        Legs.Legs[a * n + b] = leg - 1;
    }

    TLegTable& m_table;
    std::vector<int> m_indexes;
};

// The order of a pass (anchors included) and its sum of legs; a move takes the free entry at from
// out and puts it back at to, both counted among the free entries as TPermuter counts them.
class TMoveOrder {
public:
    // The first order is 0 .. Count − 1, the segment as given, with the head at place 0 and the
    // tail last.
    explicit TMoveOrder(const TOrderLegs& legs)
        : m_legs(legs)
        , m_head(legs.Head)
    {
        m_order.resize(std::size_t(legs.Count));
        for (int i = 0; i < legs.Count; ++i)
            m_order[std::size_t(i)] = i;
        Recount();
    }

    int Free() const { return m_legs.Free(); }
    const std::vector<int>& Order() const { return m_order; }
    void SetOrder(std::vector<int> order)
    {
        m_order = std::move(order);
        Recount();
    }
    // Must follow any change to the order or to the legs behind m_legs, as Take and MoveTotal
    // build on m_total and m_next.
    void Recount()
    {
        m_total = m_legs.Total(m_order);
        m_next.resize(m_order.size());
        for (std::size_t r = 0; r + 1 < m_order.size(); ++r)
            m_next[r] = m_legs.Leg(m_order[r], m_order[r + 1]);
    }
    qint64 Total() const { return m_total; }

    // Takes out the free entry at from: the moves from it are then scored by MoveTotal.
    void Take(int from)
    {
        const std::size_t size = m_order.size();
        m_p = m_head + from;
        const int x = m_order[std::size_t(m_p)];
        m_to.resize(size);
        m_from.resize(size);
        for (std::size_t r = 0; r < size; ++r) {
            m_to[r] = m_legs.Leg(m_order[r], x);
            m_from[r] = m_legs.Leg(x, m_order[r]);
        }
        m_removed = m_total;
        const bool prev = m_p > 0, next = std::size_t(m_p) + 1 < size;
        if (prev)
            m_removed -= m_next[std::size_t(m_p - 1)];
        if (next)
            m_removed -= m_next[std::size_t(m_p)];
        if (prev && next)
            m_removed += m_legs.Leg(m_order[std::size_t(m_p - 1)], m_order[std::size_t(m_p + 1)]);
    }

    // The sum of legs after moving the entry taken out to the free place to: put back into the
    // list without it, before its entry at q.
    qint64 MoveTotal(int to) const
    {
        // A place before p puts x between the entries now at q − 1 and q. A place after p puts it
        // between those now at q and q + 1, which shift left once x is out. Taking 1 to place 2 in
        // 0 1 2 3 gives 0 2 1 3: m_removed + 2→1 + 1→3 − 2→3.
        const int q = m_head + to;
        if (q == m_p)
            return m_total;
        const std::size_t size = m_order.size();
        if (q < m_p) {
            const std::size_t after = std::size_t(q);
            // x becomes first; only without a head, since a head keeps q at 1 or more.
            if (q == 0)
                return m_removed + m_from[after];
            return m_removed + m_to[after - 1] + m_from[after] - m_next[after - 1];
        }
        const std::size_t before = std::size_t(q);
        // x becomes last; only without a tail, since a tail keeps q at Count − 2 or less.
        if (before + 1 >= size)
            return m_removed + m_to[before];
        return m_removed + m_to[before] + m_from[before + 1] - m_next[before];
    }

    // The same erase and insert that TPermuter applies to the free list, shifted past the head;
    // Apply(0, 0) leaves the order as it is.
    void Apply(int from, int to)
    {
        const auto p = m_order.begin() + m_head + from;
        const int x = *p;
        m_order.erase(p);
        m_order.insert(m_order.begin() + m_head + to, x);
        Recount();
    }

private:
    const TOrderLegs& m_legs;
    int m_head = 0;
    std::vector<int> m_order;
    qint64 m_total = 0;
    std::vector<qint64> m_next; // the leg from each place to the next
    // The entry taken out: its place, the sum without it, its legs from and to every place.
    int m_p = 0;
    qint64 m_removed = 0;
    std::vector<qint64> m_to, m_from;
};

// After the search of single moves: the proven best order of a small segment, or stronger moves
// and a lower bound for a larger one. A stop keeps the order found so far.
void SearchFurther(
    TGalaxy& galaxy, const TOrderLegs& legs, TMoveOrder& order, const TOptimiseOptions& options)
{
    TOptimiseStats ignored;
    // Without requested stats the counts go to a local, so the code below needs no checks.
    TOptimiseStats& stats = options.Stats ? *options.Stats : ignored;
    const qint64 found = order.Total();
    const auto report = [&galaxy](qint64 total) {
        if (TOrderLegs::Reachable(total) && galaxy.OnOptimiseProgress)
            galaxy.OnOptimiseProgress(qint32(total));
    };
    // A small segment is solved exactly. A stop or an empty result clears Bounded, so the quality
    // text stays empty.
    if (legs.Free() <= ExactLimit) {
        bool stopped = false;
        std::vector<int> best = ExactOrder(legs, order.Order(), options.Stop, stopped);
        if (stopped) {
            ++stats.OpenSegments;
            stats.Bounded = false;
            return;
        }
        if (best.empty()) {
            stats.Bounded = false;
            return;
        }
        order.SetOrder(std::move(best));
        // Progress is reported only when the exact order beats the single-move result.
        if (order.Total() < found)
            report(order.Total());
        return;
    }
    // A larger segment gets ImproveOrder until the deadline, then a lower bound; the gap between
    // the total and the bound is added to BoundGap for the quality text.
    std::vector<int> best = order.Order();
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.ImproveMilliseconds);
    ImproveOrder(legs, best, deadline, options.Stop, report);
    order.SetOrder(std::move(best));
    // A total with a failed leg has no meaningful bound.
    if (!TOrderLegs::Reachable(order.Total())) {
        ++stats.OpenSegments;
        stats.Bounded = false;
        return;
    }
    const qint64 bound = LowerBound(legs, order.Total());
    if (bound < order.Total()) {
        ++stats.OpenSegments;
        stats.BoundGap += order.Total() - bound;
    }
}

// The search over the leg table: the candidates of TPermuter in its order, each scored by its move.
void SearchLegTable(TGalaxy& galaxy, const TSegmentParts& parts, std::vector<TRoute::Line>& bestOrder,
    const TOptimiseOptions& options)
{
    // The systems in segment order (head, free entries, tail), matching the entry numbers of
    // TSegmentLegs.
    std::vector<TSystem*> systems = SystemsOf(parts.Head);
    for (TSystem* s : SystemsOf(parts.Order))
        systems.push_back(s);
    for (TSystem* s : SystemsOf(parts.Tail))
        systems.push_back(s);
    // A shared table is used only when it holds every system here; otherwise this segment builds a
    // table of its own.
    TLegTable* table = options.Table;
    for (TSystem* s : systems)
        if (table && table->IndexOf(s) < 0)
            table = nullptr;
    std::unique_ptr<TLegTable> ownTable;
    if (!table) {
        ownTable = std::make_unique<TLegTable>(galaxy, systems);
        table = ownTable.get();
    }
    // Only the solves of this search are added to Stats->Solves.
    const qint64 solvesBefore = table->Solves();
    std::vector<int> indexes;
    for (TSystem* s : systems)
        indexes.push_back(table->IndexOf(s));

    const int head = int(parts.Head.size());
    qint32 pass = 0;
    int from = 0, to = 0; // the candidate being measured
    int bestFrom = 0, bestTo = 0; // the pass's best move; (0, 0) keeps the pass's order
    bool stopped = false, failed = false;
    std::unique_ptr<TSegmentLegs> legs;
    std::unique_ptr<TMoveOrder> order;
    try {
        legs = std::make_unique<TSegmentLegs>(*table, std::move(indexes), head, int(parts.Tail.size()));
        order = std::make_unique<TMoveOrder>(legs->Legs);
        const int n = order->Free();
        qint32 bestLength = MaxInt;
        bool improved = true;
        while (improved && !stopped) {
            improved = false;
            // Reset each pass, so a pass without improvement applies (0, 0) and ends the loop.
            bestFrom = bestTo = 0;
            ++pass;
            if (options.Stats)
                ++options.Stats->Passes;
            for (from = 0; from < n && !stopped; ++from) {
                order->Take(from);
                for (to = 0; to < n; ++to) {
                    if (options.ProcessEvents) {
                        options.ProcessEvents();
                        // Handled events may change the routing state. The legs are then reread
                        // and x is taken out again, so each score uses the current legs.
                        if (legs->Revalidate()) {
                            order->Recount();
                            order->Take(from);
                        }
                    }
                    if (options.Stop && options.Stop()) {
                        stopped = true;
                        break;
                    }
                    // Scored from the precomputed legs in constant time, with no route built.
                    const qint32 length = TSegmentLegs::Length(order->MoveTotal(to));
                    if (options.Stats)
                        ++options.Stats->Candidates;
                    if (length >= 0 && length < bestLength) {
                        improved = true;
                        bestLength = length;
                        bestFrom = from;
                        bestTo = to;
                        if (options.Stats)
                            ++options.Stats->Improvements;
                        if (galaxy.OnOptimiseProgress)
                            galaxy.OnOptimiseProgress(bestLength - 1);
                    }
                }
            }
            // Only the pass's best move is applied; every candidate of a pass is scored against
            // the order the pass started from, as TPermuter's are.
            order->Apply(bestFrom, bestTo);
        }
    } catch (const std::exception&) {
        failed = true;
        // TPermuter's counters: the candidate was produced, its indexes already advanced.
        const int n = order ? order->Free() : 0;
        // Rebuilds the permuter's counters for the error text: step from·n + to + 1, and the next
        // move as Next would have advanced it. With n = 4, from 1 and to 3 this reads s:8 t:0
        // idx:2.
        const bool last = to >= n - 1;
        if (options.OnError)
            options.OnError(ErrorText(pass, from * n + to + 1, last ? 0 : to + 1, last ? from + 1 : from));
        // Keeps the best move found before the exception.
        if (order)
            order->Apply(bestFrom, bestTo);
    }
    // The further search runs only after a complete single-move search, not after a stop or an
    // exception.
    if (options.Exact && order && !stopped && !failed)
        SearchFurther(galaxy, legs->Legs, *order, options);
    if (options.Stats)
        options.Stats->Solves += table->Solves() - solvesBefore;
    // order is null when building the legs or the order threw; bestOrder then keeps what the
    // caller gave.
    if (!order)
        return;
    bestOrder.clear();
    // Places head .. head + Free − 1 hold the free entries; subtracting head turns each back into
    // a position in parts.Order.
    for (std::size_t i = std::size_t(head); i < std::size_t(head) + std::size_t(order->Free()); ++i)
        bestOrder.push_back(parts.Order[std::size_t(order->Order()[i] - head)]);
}

} // namespace

bool OptimiseOrder(TGalaxy& galaxy, TRoute& segment, const TOptimiseOptions& options)
{
    // Fewer than two entries leave the segment untouched and return false. A single free entry
    // needs no search, but the segment is still rebuilt.
    if (segment.Count() < 2)
        return false;
    // The fixed ends are anchors, put back around every candidate.
    const TSegmentParts parts(segment);
    std::vector<TRoute::Line> best = parts.Order;
    if (best.size() > 1) {
        if (options.Method == TOptimiseMethod::FullRoutes)
            SearchFullRoutes(galaxy, parts, best, options);
        else
            SearchLegTable(galaxy, parts, best, options);
    }
    parts.Put(segment, best);
    return true;
}

// ---------------------------------------------------------------- OptimisePlan

TRoute OptimisePlan(TGalaxy& galaxy, const TRoute& plan, const TOptimiseOptions& options)
{
    TOptimiseOptions opts = options;
    std::unique_ptr<TLegTable> table;
    // For the leg-table method, one table over the whole plan serves every segment, so rows
    // measured for one segment are reused by the next.
    if (opts.Method == TOptimiseMethod::LegTable && !opts.Table) {
        const std::vector<TSystem*> systems = SystemsOf(plan.Systems);
        table = std::make_unique<TLegTable>(galaxy, systems);
        opts.Table = table.get();
    }

    // Only the plan's identity fields are copied; its systems are rebuilt below.
    TRoute result;
    result.ID = plan.ID;
    result.Name = plan.Name;
    result.EntityID = plan.EntityID;
    // Only the very entry already at the end is skipped: the anchor shared by two segments. A
    // system the user planned twice in a row stays twice.
    const auto append = [&result](const TRoute::Line& line) {
        if (!result.Systems.empty() && result.Systems.back().Entry == line.Entry)
            return;
        result.Systems.push_back(line);
    };
    TRoute segment;
    // Points into plan, which outlives the loop, so the pointer stays valid.
    const TRoute::Line* lastFixed = nullptr;
    // Each segment runs from the last fixed entry to the next one, both as anchors; the first
    // segment may lack a head and the last a tail.
    const auto optimiseSegment = [&] {
        if (lastFixed)
            segment.Systems.insert(segment.Systems.begin(), *lastFixed);
        OptimiseOrder(galaxy, segment, opts);
        for (const TRoute::Line& line : segment.Systems)
            append(line);
        segment.Clear();
    };
    // F1 a b F2 c appends F1 at once, then [F1 a b F2] optimised without its repeated F1, then at
    // the end [F2 c] without F2.
    for (const TRoute::Line& line : plan.Systems) {
        const bool fixed = IsFixed(line);
        if (fixed && !segment.Systems.empty()) {
            segment.Systems.push_back(line);
            optimiseSegment();
        } else if (fixed) {
            // A fixed entry with nothing pending, such as the second of two fixed entries in a
            // row, is appended as it is.
            append(line);
        } else {
            segment.Systems.push_back(line);
        }
        if (fixed)
            lastFixed = &line;
    }
    if (!segment.Systems.empty())
        optimiseSegment();
    return result;
}

// ---------------------------------------------------------------- texts

QString OptimisingText()
{
    return QStringLiteral("optimizing..");
}

QString OptimiseProgressText(qint32 jumps)
{
    return QStringLiteral("optimizing, current best: %1").arg(jumps);
}

QString OptimiseQualityText(const TOptimiseStats& stats, qint32 jumps)
{
    // No text when a segment has no bound or the route failed; no open segments means every
    // segment's order is proven best.
    if (!stats.Bounded || jumps < 0)
        return QString();
    if (stats.OpenSegments == 0)
        return QStringLiteral("最优");
    const qint64 bound = jumps - stats.BoundGap;
    // A bound of zero or less gives no text and keeps the division below defined.
    if (bound <= 0)
        return QString();
    // Rounds up: 23 jumps with a gap of 2 give bound 21 and (200 + 20) / 21 = 10 %.
    const qint64 percent = (100 * stats.BoundGap + bound - 1) / bound;
    return QStringLiteral("≤ %1 % above the best possible").arg(percent);
}

QString OptimiseTimeText(qint64 milliseconds)
{
    // All the seconds, not those within the minute: a run of 65 s must not read as 5 s.
    const qint64 ms = std::max<qint64>(milliseconds, 0);
    // 65432 ms reads 65.432, and 5 ms reads 00.005; a negative time reads as zero.
    const QString seconds = QStringLiteral("%1.%2")
                                .arg(ms / 1000, 2, 10, QLatin1Char('0'))
                                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    // Translated in the "routing" context, with the seconds text filled in.
    return QCoreApplication::translate("routing", "优化航线使用了%1秒").arg(seconds);
}
