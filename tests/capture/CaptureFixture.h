#pragma once
// Both instrument models without a window, offline or on a scripted unit, the
// capture history listening to them, and captures fed in as the communication
// object hands them over.

#include "Fakes.h"
#include "ScriptedUi.h"
#include "cls_CaptureHistory.h"
#include "cls_DSO.h"
#include "cls_SpectAna.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace capturetest {

class CaptureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        history_ = std::make_unique<bw::capture::cls_CaptureHistory>(dso_, analyzer_);
        history_->SetClock([this] { return now_ += 100; });
        history_->LinkView(bw::capture::Instrument::Scope, &scopeView_);
    }
    void TearDown() override { history_.reset(); }

    // A scope capture of `n` samples (counts k * seed % 2000 - 1000) at decimation 2.
    std::vector<double> feedScope(int seed, int n = 400)
    {
        std::vector<double> volts(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            volts[static_cast<std::size_t>(i)] =
                ((i * seed + seed * 7) % 2000 - 1000) * bw::ScopeCapture::kVoltsPerCount;
        dso_.UpdateScopeSamples(volts, 2, true, n / 10, static_cast<std::uint8_t>(seed));
        return volts;
    }
    // A spectrum of `n` bins (C31 words: 2^-(i % 20) times 1.5 for seed).
    void feedSpectrum(int seed, int n = 64)
    {
        std::vector<std::int32_t> words(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            words[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>((static_cast<std::uint32_t>(-(i % 20)) << 24) | (seed & 1 ? 0x400000u : 0u));
        analyzer_.NewWaveform(words, 4, 17000 + seed, 1, static_cast<std::uint8_t>(seed));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    struct CountingView : bw::capture::HistoryView {
        int changes = 0;
        void HistoryChanged() override { ++changes; }
    };

    QTemporaryDir dir_;
    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scoped_{ui_};
    cls_DSO dso_;
    cls_SpectAna analyzer_;
    std::unique_ptr<bw::capture::cls_CaptureHistory> history_;
    CountingView scopeView_;
    qint64 now_ = 1'700'000'000'000;
};

} // namespace capturetest
