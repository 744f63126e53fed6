#pragma once
// The arithmetic of docked instrument windows: one vertical column, in list
// order, each window's bottom meeting the next one's top.

#include <QList>
#include <QRect>

namespace bw::app {

// Re-stacks `frames` (in list order) around the one at `anchor`, which stays
// where it is: the windows before it go above it, each taking the left edge of
// the window after it and ending at that window's top; the windows after it go
// below, each taking the left edge of the window before it and starting at that
// window's bottom. Sizes do not change.
void StackAround(QList<QRect>& frames, qsizetype anchor);

// The list order when docking is switched on: by top edge, smallest first; for
// equal tops the later entry of the old order comes first. Returns old positions.
QList<qsizetype> OrderByTop(const QList<QRect>& frames);

} // namespace bw::app
