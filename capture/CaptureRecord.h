#pragma once
// A capture of either instrument with the time it arrived: what the capture
// history keeps and a recording holds.

#include "ScopeCapture.h"
#include "SpectrumCapture.h"

#include <QtGlobal>

namespace bw::capture {

enum class Instrument { Scope = 0, Spectrum = 1 };

struct ScopeRecord {
    qint64 timeMs = 0; // when it arrived, milliseconds since 1970 (UTC)
    bw::ScopeCapture capture;
    bool operator==(const ScopeRecord&) const = default;
};

struct SpectrumRecord {
    qint64 timeMs = 0;
    bw::SpectrumCapture capture;
    bool operator==(const SpectrumRecord&) const = default;
};

} // namespace bw::capture
