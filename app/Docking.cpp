/*
 * Computes positions for a column of windows. StackAround walks outwards from one fixed window in
 * both directions, and OrderByTop gives the order in which to stack them.
 */
#include "Docking.h"

#include <algorithm>
#include <numeric>

namespace bw::app {

void StackAround(QList<QRect>& frames, qsizetype anchor)
{
    if (anchor < 0 || anchor >= frames.size())
        return;
    // Working upwards from anchor - 1 means each window's neighbour below is already placed.
    // Example: with the anchor at index 1 and top 100, window 0 of height 40 moves to top 60.
    for (qsizetype i = anchor - 1; i >= 0; --i) {
        const QRect& next = frames[i + 1];
        frames[i].moveTo(next.left(), next.top() - frames[i].height());
    }
    for (qsizetype i = anchor + 1; i < frames.size(); ++i) {
        const QRect& previous = frames[i - 1];
        frames[i].moveTo(previous.left(), previous.top() + previous.height());
    }
}

QList<qsizetype> OrderByTop(const QList<QRect>& frames)
{
    QList<qsizetype> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (frames[a].top() != frames[b].top())
            return frames[a].top() < frames[b].top();
        // For equal tops the higher index sorts first: indices 0 and 2, both at top 50, give the
        // order 2, 0.
        return a > b;
    });
    return order;
}

} // namespace bw::app
