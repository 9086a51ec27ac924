#include "routing/uOrderSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

qint64 TOrderLegs::Total(std::span<const int> order) const
{
    qint64 total = 0;
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        total += Leg(order[i], order[i + 1]);
    return total;
}

// ---------------------------------------------------------------- exact

std::vector<int> ExactOrder(
    const TOrderLegs& legs, std::span<const int> prefer, const std::function<bool()>& stop, bool& stopped)
{
    stopped = false;
    const int n = legs.Free();
    const int first = legs.Head; // entry of free index 0
    if (n < 1 || n > ExactLimit)
        return {};
    constexpr quint32 None = std::numeric_limits<quint32>::max();
    const auto jumps = [](qint64 leg) { return TOrderLegs::Reachable(leg) ? quint32(leg) : None; };
    std::vector<quint32> between(std::size_t(n) * std::size_t(n)), fromHead(std::size_t(n), 0),
        toTail(std::size_t(n), 0);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b)
            between[std::size_t(a * n + b)] = jumps(legs.Leg(first + a, first + b));
        if (legs.Head)
            fromHead[std::size_t(a)] = jumps(legs.Leg(0, first + a));
        if (legs.Tail)
            toTail[std::size_t(a)] = jumps(legs.Leg(first + a, legs.Count - 1));
    }
    // Only what is strictly shorter than the preferred order is kept; that order is the answer
    // when nothing is.
    const qint64 preferTotal = legs.Total(prefer);
    const bool preferReachable = TOrderLegs::Reachable(preferTotal);
    const quint64 bound = preferReachable ? quint64(preferTotal) : quint64(None);

    // cost[mask * n + k]: the fewest jumps from the start through the free entries of mask, ending at k.
    const quint32 full = (quint32(1) << n) - 1;
    std::vector<quint32> cost((std::size_t(full) + 1) * std::size_t(n), None);
    for (int k = 0; k < n; ++k)
        if (fromHead[std::size_t(k)] < bound)
            cost[(std::size_t(1) << k) * std::size_t(n) + std::size_t(k)] = fromHead[std::size_t(k)];
    for (quint32 mask = 1; mask < full; ++mask) {
        if ((mask & 0xFFF) == 1 && stop && stop()) {
            stopped = true;
            return {};
        }
        const quint32* here = cost.data() + std::size_t(mask) * std::size_t(n);
        for (quint32 ends = mask; ends; ends &= ends - 1) {
            const int k = std::countr_zero(ends);
            const quint32 c = here[k];
            if (c == None)
                continue;
            const quint32* row = between.data() + std::size_t(k) * std::size_t(n);
            for (quint32 next = full & ~mask; next; next &= next - 1) {
                const int m = std::countr_zero(next);
                if (row[m] == None)
                    continue;
                const quint64 total = quint64(c) + row[m];
                quint32& cell = cost[std::size_t(mask | (quint32(1) << m)) * std::size_t(n) + std::size_t(m)];
                if (total < bound && total < cell)
                    cell = quint32(total);
            }
        }
    }

    quint64 best = bound;
    int last = -1;
    const quint32* ends = cost.data() + std::size_t(full) * std::size_t(n);
    for (int k = 0; k < n; ++k)
        if (ends[k] != None && toTail[std::size_t(k)] != None) {
            const quint64 total = quint64(ends[k]) + toTail[std::size_t(k)];
            if (total < best) {
                best = total;
                last = k;
            }
        }
    if (last < 0)
        return preferReachable ? std::vector<int>(prefer.begin(), prefer.end()) : std::vector<int>();

    // Back from the end: each step's predecessor is one whose cost plus the leg gives the step's cost.
    std::vector<int> reversed;
    quint32 mask = full;
    int k = last;
    while (true) {
        reversed.push_back(first + k);
        const quint32 rest = mask & ~(quint32(1) << k);
        if (!rest)
            break;
        const quint32 c = cost[std::size_t(mask) * std::size_t(n) + std::size_t(k)];
        for (quint32 options = rest; options; options &= options - 1) {
            const int j = std::countr_zero(options);
            const quint32 before = cost[std::size_t(rest) * std::size_t(n) + std::size_t(j)];
            const quint32 leg = between[std::size_t(j) * std::size_t(n) + std::size_t(k)];
            if (before != None && leg != None && quint64(before) + leg == c) {
                k = j;
                break;
            }
        }
        mask = rest;
    }
    std::vector<int> order;
    if (legs.Head)
        order.push_back(0);
    order.insert(order.end(), reversed.rbegin(), reversed.rend());
    if (legs.Tail)
        order.push_back(legs.Count - 1);
    return order;
}

// ---------------------------------------------------------------- stronger moves

namespace {

// Local search with reversals and run moves over one order; first improvement, until none helps.
class TDescent {
public:
    TDescent(const TOrderLegs& legs, const std::function<bool()>& stop)
        : m_legs(legs)
        , m_stop(stop)
        , m_lo(legs.Head)
        , m_hi(legs.Count - 1 - legs.Tail)
    {
    }

    // Returns the order's new sum.
    qint64 Run(std::vector<int>& order)
    {
        qint64 total = m_legs.Total(order);
        bool improved = true;
        while (improved) {
            if (m_stop && m_stop())
                break;
            improved = Reverse(order, total);
            improved = MoveRuns(order, total) || improved;
        }
        return total;
    }

private:
    // A leg, or nothing when an end is missing (-1).
    qint64 L(int a, int b) const { return a < 0 || b < 0 ? 0 : m_legs.Leg(a, b); }

    bool Reverse(std::vector<int>& o, qint64& total)
    {
        const int n = int(o.size());
        // Sums of the legs along the order and against it, to price the inside of a reversed run.
        std::vector<qint64> along(std::size_t(n), 0), against(std::size_t(n), 0);
        const auto sums = [&] {
            for (int i = 1; i < n; ++i) {
                along[std::size_t(i)]
                    = along[std::size_t(i - 1)] + m_legs.Leg(o[std::size_t(i - 1)], o[std::size_t(i)]);
                against[std::size_t(i)]
                    = against[std::size_t(i - 1)] + m_legs.Leg(o[std::size_t(i)], o[std::size_t(i - 1)]);
            }
        };
        sums();
        bool any = false;
        for (int i = m_lo; i <= m_hi; ++i)
            for (int j = i + 1; j <= m_hi; ++j) {
                const int before = i > 0 ? o[std::size_t(i - 1)] : -1;
                const int after = j + 1 < n ? o[std::size_t(j + 1)] : -1;
                const int a = o[std::size_t(i)], b = o[std::size_t(j)];
                const qint64 delta = L(before, b) + L(a, after) - L(before, a) - L(b, after)
                    + (against[std::size_t(j)] - against[std::size_t(i)])
                    - (along[std::size_t(j)] - along[std::size_t(i)]);
                if (delta < 0) {
                    std::reverse(o.begin() + i, o.begin() + j + 1);
                    total += delta;
                    sums();
                    any = true;
                }
            }
        return any;
    }

    bool MoveRuns(std::vector<int>& o, qint64& total)
    {
        const int n = int(o.size());
        bool any = false;
        for (int len = 1; len <= 3; ++len)
            for (int i = m_lo; i + len - 1 <= m_hi; ++i) {
                const int a = i > 0 ? o[std::size_t(i - 1)] : -1;
                const int b = i + len < n ? o[std::size_t(i + len)] : -1;
                const int s0 = o[std::size_t(i)], s1 = o[std::size_t(i + len - 1)];
                const qint64 out = L(a, b) - L(a, s0) - L(s1, b);
                // Gap g lies before entry g of the order as it stands; the run's own gaps are skipped.
                for (int g = m_lo; g <= m_hi + 1; ++g) {
                    if (g >= i && g <= i + len)
                        continue;
                    const int u = g > 0 ? o[std::size_t(g - 1)] : -1;
                    const int v = g < n ? o[std::size_t(g)] : -1;
                    const qint64 delta = out + L(u, s0) + L(s1, v) - L(u, v);
                    if (delta < 0) {
                        if (g < i)
                            std::rotate(o.begin() + g, o.begin() + i, o.begin() + i + len);
                        else
                            std::rotate(o.begin() + i, o.begin() + i + len, o.begin() + g);
                        total += delta;
                        any = true;
                        break;
                    }
                }
            }
        return any;
    }

    const TOrderLegs& m_legs;
    const std::function<bool()>& m_stop;
    int m_lo, m_hi; // the free places
};

} // namespace

void ImproveOrder(const TOrderLegs& legs, std::vector<int>& order,
    std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop,
    const std::function<void(qint64)>& onBetter)
{
    const int free = legs.Free();
    if (free < 2)
        return;
    TDescent descent(legs, stop);
    std::vector<int> best = order;
    qint64 bestTotal = legs.Total(best);
    const auto take = [&](std::vector<int>& candidate, qint64 total) {
        if (total >= bestTotal)
            return;
        best = candidate;
        bestTotal = total;
        if (onBetter)
            onBetter(total);
    };
    std::vector<int> work = best;
    take(work, descent.Run(work));
    // Restarts: the best order cut into four runs A B C D of the free places, joined as A C B D
    // (small orders get a reversed run instead), then descended again.
    std::mt19937 random(20240607u);
    const int lo = legs.Head;
    while (std::chrono::steady_clock::now() < deadline && !(stop && stop())) {
        work = best;
        if (free >= 8) {
            std::uniform_int_distribution<int> cut(1, free - 1);
            int c[3] = { cut(random), cut(random), cut(random) };
            std::sort(std::begin(c), std::end(c));
            if (c[0] == c[1] || c[1] == c[2])
                continue;
            std::rotate(work.begin() + lo + c[0], work.begin() + lo + c[1], work.begin() + lo + c[2]);
        } else {
            std::uniform_int_distribution<int> place(0, free - 1);
            int a = place(random), b = place(random);
            if (a > b)
                std::swap(a, b);
            std::reverse(work.begin() + lo + a, work.begin() + lo + b + 1);
        }
        take(work, descent.Run(work));
    }
    order = best;
}

// ---------------------------------------------------------------- lower bound

qint64 LowerBound(const TOrderLegs& legs, qint64 upper)
{
    // The order is a cycle through one more node, joined to where the order may start and end;
    // every such cycle is a 1-tree (a spanning tree of the entries plus two edges of that node),
    // so the cheapest 1-tree bounds it, for any price added to both ends of each edge.
    const int n = legs.Count;
    if (legs.Free() < 2 || upper <= 0)
        return std::max<qint64>(upper, 0);
    constexpr double Far = 1e9;
    const auto jumps = [&](int a, int b) {
        const qint64 leg = legs.Leg(a, b);
        return TOrderLegs::Reachable(leg) ? double(leg) : Far;
    };
    const int head = legs.Head ? 0 : -1, tail = legs.Tail ? n - 1 : -1;
    std::vector<double> edge(std::size_t(n) * std::size_t(n), Far), link(std::size_t(n), Far);
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
            if (a == b || (a == head && b == tail) || (a == tail && b == head))
                continue;
            double c;
            if (a == head || b == tail)
                c = jumps(a, b);
            else if (b == head || a == tail)
                c = jumps(b, a);
            else
                c = std::min(jumps(a, b), jumps(b, a));
            edge[std::size_t(a) * std::size_t(n) + std::size_t(b)] = c;
        }
        const bool end = a == head || a == tail;
        const bool freeEnd = !end && (head < 0 || tail < 0);
        if (end || freeEnd)
            link[std::size_t(a)] = 0;
    }

    const std::size_t size = std::size_t(n);
    std::vector<double> price(size, 0), key(size);
    std::vector<int> parent(size), degree(size);
    std::vector<char> inTree(size);
    double best = -Far, step = 2.0;
    int sinceBetter = 0;
    for (int round = 0; round < 1000; ++round) {
        // Prim over the entries with the priced edges.
        std::fill(key.begin(), key.end(), std::numeric_limits<double>::infinity());
        std::fill(inTree.begin(), inTree.end(), 0);
        std::fill(degree.begin(), degree.end(), 0);
        key[0] = 0;
        parent[0] = -1;
        double tree = 0;
        for (int added = 0; added < n; ++added) {
            int v = -1;
            for (int u = 0; u < n; ++u)
                if (!inTree[std::size_t(u)] && (v < 0 || key[std::size_t(u)] < key[std::size_t(v)]))
                    v = u;
            inTree[std::size_t(v)] = 1;
            tree += key[std::size_t(v)];
            if (parent[std::size_t(v)] >= 0) {
                ++degree[std::size_t(v)];
                ++degree[std::size_t(parent[std::size_t(v)])];
            }
            for (int u = 0; u < n; ++u)
                if (!inTree[std::size_t(u)]) {
                    const double c = edge[std::size_t(v) * std::size_t(n) + std::size_t(u)]
                        + price[std::size_t(v)] + price[std::size_t(u)];
                    if (c < key[std::size_t(u)]) {
                        key[std::size_t(u)] = c;
                        parent[std::size_t(u)] = v;
                    }
                }
        }
        // The extra node's two cheapest edges.
        int e1 = -1, e2 = -1;
        for (int u = 0; u < n; ++u) {
            const double c = link[std::size_t(u)] + price[std::size_t(u)];
            if (e1 < 0 || c < link[std::size_t(e1)] + price[std::size_t(e1)]) {
                e2 = e1;
                e1 = u;
            } else if (e2 < 0 || c < link[std::size_t(e2)] + price[std::size_t(e2)]) {
                e2 = u;
            }
        }
        tree += link[std::size_t(e1)] + price[std::size_t(e1)] + link[std::size_t(e2)]
            + price[std::size_t(e2)];
        ++degree[std::size_t(e1)];
        ++degree[std::size_t(e2)];
        double priced = 0, norm = 0;
        for (int u = 0; u < n; ++u) {
            priced += price[std::size_t(u)];
            norm += double(degree[std::size_t(u)] - 2) * (degree[std::size_t(u)] - 2);
        }
        const double bound = tree - 2 * priced;
        if (bound > best + 1e-9) {
            best = bound;
            sinceBetter = 0;
        } else if (++sinceBetter >= 10) {
            step /= 2;
            sinceBetter = 0;
        }
        // A tour, the known order reached, or steps too small to matter: nothing more to gain.
        if (norm == 0 || best > double(upper) - 1 + 1e-6 || step < 1e-3)
            break;
        const double t = step * (double(upper) - bound) / norm;
        for (int u = 0; u < n; ++u)
            price[std::size_t(u)] += t * (degree[std::size_t(u)] - 2);
    }
    // Jumps are whole: a bound of 41.3 means 42 at least.
    const qint64 whole = qint64(std::ceil(best - 1e-6));
    return std::clamp<qint64>(whole, 0, upper);
}
