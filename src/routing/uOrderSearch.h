#pragma once
// Orders of one segment over its legs, as plain integers.

#include <QtGlobal>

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
    qint64 Leg(int from, int to) const { return Legs[std::size_t(from) * std::size_t(Count) + std::size_t(to)]; }
    // Sum of the legs through order (entries in their order).
    qint64 Total(std::span<const int> order) const;
    static bool Reachable(qint64 total) { return total < FailedLeg; }
};
