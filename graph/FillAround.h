#pragma once
// Clearing a picture around the graphs drawn on it.

#include "GraphSurface.h"

#include <QRectF>

#include <initializer_list>

// Fills `area` of a picture with `color` except the view ports of graphs (below
// each other, top first; empty ones are passed over), which their graph fills
// itself: each pixel is written once rather than cleared and filled again. The
// bands reach a little into the view ports, so that no pixel between is left out.
void FillAround(GraphSurface &surface, const QRectF &area, std::initializer_list<QRectF> viewPorts, BwColor color);
