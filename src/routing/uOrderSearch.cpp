/*
 * Sums the legs between neighbouring entries of an order; fewer than two entries give 0.
 */
#include "routing/uOrderSearch.h"

qint64 TOrderLegs::Total(std::span<const int> order) const
{
    qint64 total = 0;
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        total += Leg(order[i], order[i + 1]);
    return total;
}
