#pragma once
// Orders of one segment over its legs, as plain integers: the exact best order by dynamic
// programming over subsets, stronger moves with restarts, and a lower bound on every order.

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <span>
#include <vector>

// A segment's entries 0 .. Count - 1 and the legs between them: a leg's jumps, or FailedLeg when
// it has no route. With a head, entry 0 is always first; with a tail, entry Count - 1 always last.
// A sum of legs holds the failed legs above bit 32 and the jumps below, so sums and differences
// of legs compare as "fewer failed legs, then fewer jumps".
struct TOrderLegs {
    static constexpr qint64 FailedLeg = qint64(1) << 32;

    int Count = 0;
    int Head = 0; // 1 with a fixed first entry
    int Tail = 0; // 1 with a fixed last entry
    std::vector<qint64> Legs; // Count x Count, by rows

    int Free() const { return Count - Head - Tail; }
    qint64 Leg(int from, int to) const
    {
        return Legs[std::size_t(from) * std::size_t(Count) + std::size_t(to)];
    }
    // Sum of the legs through order (entries in their order).
    qint64 Total(std::span<const int> order) const;
    static bool Reachable(qint64 total) { return total < FailedLeg; }
};

// The most free entries the exact search takes: its table has 2^n x n cells.
constexpr int ExactLimit = 18;

// The order with the fewest jumps whose every leg has a route, by dynamic programming over the
// subsets of the free entries (at most ExactLimit). prefer, a complete order, is returned when
// no order is strictly shorter. Empty when no order has a route, or when stop said so (stopped
// is then set). stop is asked now and then.
std::vector<int> ExactOrder(
    const TOrderLegs& legs, std::span<const int> prefer, const std::function<bool()>& stop, bool& stopped);

// Shortens order (a complete order) by reversing runs of entries and moving runs of 1 to 3
// entries until no such move helps, then restarts from perturbed copies of the best order until
// deadline or until stop says so. Never leaves a longer order; onBetter is told each new best sum.
void ImproveOrder(const TOrderLegs& legs, std::vector<int>& order,
    std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop,
    const std::function<void(qint64)>& onBetter = {});

// A lower bound on the jumps of every order whose legs all have routes: Held-Karp's 1-tree bound
// (spanning trees with a price per entry, raised where the tree branches) over the legs taken in
// their shorter direction. upper, the jumps of a known order, sets the step size and caps the
// result.
qint64 LowerBound(const TOrderLegs& legs, qint64 upper);
