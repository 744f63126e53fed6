#pragma once
// The picture lists of Artwork.h as data, shared by the program and the build
// tool that draws them ahead (bw-artwork-pixels): each key names its SVG file in
// svg/ and its size in logical pixels, a pointer its hot spot as well. Button
// pictures share the pointers' drawings at button size.

namespace bw::art::table {

struct Picture {
    const char* key;
    const char* file; // svg/<file>.svg
    int width, height;
    int hotX = 0, hotY = 0; // pointers only
};

inline constexpr Picture kIcons[] = {
    {"Print", "Print", 24, 24},
    {"PrintGray", "PrintGray", 24, 24},
    {"Save", "Save", 24, 24},
    {"SaveGray", "SaveGray", 24, 24},
    {"TrigLevel", "TrigLevel", 14, 14},
    {"TrigPosition", "TrigPosition", 14, 14},
    {"TrigTooHigh", "TrigTooHigh", 14, 14},
    {"TrigTooLow", "TrigTooLow", 14, 14},
    {"TrigTooEarly", "TrigTooEarly", 14, 14},
    {"TrigTooLate", "TrigTooLate", 14, 14},
    {"VCursorA", "VCursorA", 14, 16},
    {"VCursorB", "VCursorB", 14, 16},
    {"VCursorAEarly", "VCursorAEarly", 14, 16},
    {"VCursorALate", "VCursorALate", 14, 16},
    {"VCursorBEarly", "VCursorBEarly", 14, 16},
    {"VCursorBLate", "VCursorBLate", 14, 16},
    {"SlopeRising", "SlopeRising", 24, 16},
    {"SlopeFalling", "SlopeFalling", 24, 16},
    {"SlopeBoth", "SlopeBoth", 24, 16},
    {"ToolNormal", "ToolNormal", 24, 24},
    {"ToolPan", "OPENHAND", 24, 24},
    {"ToolZoomIn", "ZOOMIN", 24, 24},
    {"ToolZoomOut", "ZOOMOUT", 24, 24},
    {"ToolZoomWindow", "ToolZoomWindow", 24, 24},
    {"PeakLeft", "PeakLeft", 12, 12},
    {"PeakRight", "PeakRight", 12, 12},
    {"LogoMark", "LogoMark", 24, 24},
};

inline constexpr Picture kPointers[] = {
    {"CLOSEDHA", "CLOSEDHA", 32, 32, 16, 18},
    {"OPENHAND", "OPENHAND", 32, 32, 16, 16},
    {"HANDPOIN", "HANDPOIN", 32, 32, 12, 2},
    {"ZOOMIN", "ZOOMIN", 32, 32, 12, 12},
    {"ZOOMOUT", "ZOOMOUT", 32, 32, 12, 12},
};

inline constexpr Picture kLogo = {"NKLogo", "Logo", 96, 24};

} // namespace bw::art::table
