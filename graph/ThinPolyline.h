#pragma once
// Thin solid polylines written straight into the pixels of the image a painter
// draws on.
//
// QPainter draws a polyline with a pen one pixel wide (or a hairline), aliased,
// by walking each segment in fixed point: the longer axis one pixel a step, the
// other one following, and where two segments meet it leaves out a pixel drawn
// twice and puts in one that a turn would skip. A dense trace costs QPainter far
// more in its work per point (mapping, clipping, collecting spans) than in the
// pixels themselves. DrawThinPolyline walks the segments the same way and sets
// the same pixels, one store each; the graph tests compare it pixel for pixel
// with QPainter on random polylines, turns, clipped ends and clipped devices.
//
// It covers the state a trace is drawn in: a raster image of 32-bit pixels
// (RGB32 or premultiplied ARGB32, which is what widget backing stores, exported
// pictures and the tests use) with no transformation beyond a shift, clipping
// (the painter's own and the region being repainted) only where each is one
// rectangle, an opaque solid pen zero or one pixel wide, no antialiasing,
// source-over composition, full opacity. In any other state it draws nothing and says so.

#include <QPointF>
#include <QRect>

#include <span>

class QPainter;

// Draws the polyline through `points` (in the painter's coordinates) with the
// painter's pen, lighting exactly the pixels QPainter::drawPolyline lights.
// Returns false, having drawn nothing, when the painter's state is not one it
// covers; the caller then draws with QPainter.
//
// `within`, when not empty, keeps the pixels to those rectangles (device pixels)
// in place of the painter's own clip, which must then be none or the same
// pixels: several parts of a picture are drawn again in one go, however many
// they are. Rectangles that share no column are the quickest to look up.
bool DrawThinPolyline(QPainter &painter, const QPointF *points, int count, std::span<const QRect> within = {});
