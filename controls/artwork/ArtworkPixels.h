#pragma once
// The pictures of ArtworkTable.h drawn ahead, at their size in logical pixels
// (device pixel ratio 1), by bw-artwork-pixels at build time: the program shows
// them without reading an SVG. Other ratios, and drawing into a painter, still
// go through the SVG.

#include <cstdint>

namespace bw::art::pixels {

struct Drawn {
    const char* file;
    int width, height;
    const std::uint32_t* argb; // premultiplied, row by row
};

// Every picture drawn ahead (generated source).
extern const Drawn kDrawn[];
extern const int kDrawnCount;

} // namespace bw::art::pixels
