/*
 * Keeps the model tests off real hardware. FakeUnit answers each HOP group from in-memory maps,
 * and the two recording views turn every callback into a string in a shared CallLog. A test sets
 * `values`, `texts`, `adjust` or `failGroups` before it calls a model. Afterwards it checks
 * `groups` or `log` for what was sent, and `calls` or `count` for what the views were told.
 */
#pragma once
// Test doubles for the instrument models: a scripted unit behind the UnitLink
// interface and views that record what the models tell them.

#include "ScopeView.h"
#include "SpectrumView.h"
#include "UnitLink.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <map>

namespace bwtest {

// A unit that keeps a value per HOP. Writes store the value (after `adjust`, the
// unit's own rounding or limits); reads answer the stored value. Every exchanged
// entry is logged as "HOP=value" for a write and "?HOP" for a read.
class FakeUnit : public bw::UnitLink {
public:
    bool connected = true;
    // When true, every group is still logged, but the call then fails with a fixed error text and
    // no stored value or read answer changes.
    bool failGroups = false;
    std::map<QString, double> values;
    // Text answers for reads. A HOP found here answers with its string before `values` is
    // consulted, and writes never change this map.
    std::map<QString, QString> texts;
    // Applied only to writes, and the function's result is what gets stored. For example, a
    // function returning 0.0 makes every later read of that HOP answer 0 whatever was written.
    std::map<QString, std::function<double(double)>> adjust;
    QStringList log;         // one entry per HOP
    // Unlike `log`, which is flat, this keeps each group's boundaries, so tests can inspect the
    // last group or the first HOP of each group.
    QList<QStringList> groups; // the HOPs of each group, in order

    bool IsConnected() const override { return connected; }

    bool SendHOPGroup(const QStringList& names, const QList<bool>& isSet, QVariantList& v,
                      QString& err) override
    {
        QStringList group;
        for (qsizetype i = 0; i < names.size(); ++i)
            group << (isSet[i] ? names[i] + "=" + v[i].toString() : "?" + names[i]);
        groups << group;
        // Appends each entry of the group, not the group as one item.
        log << group;
        // The group is logged before this check, so a failed group still appears in `groups` and
        // `log`.
        if (failGroups) {
            err = "ERRORRESPONSE=Err";
            return false;
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (isSet[i]) {
                const double x = v[i].toDouble();
                values[names[i]] = adjust.count(names[i]) ? adjust[names[i]](x) : x;
            } else if (texts.count(names[i])) {
                v[i] = texts[names[i]];
            } else {
                // An unknown HOP is inserted as 0 by operator[] and answered as 0. The answer is
                // narrowed to float, so a written 0.1 reads back as 0.1f.
                v[i] = static_cast<float>(values[names[i]]);
            }
        }
        return true;
    }

    // The HOP names only, in exchange order.
    QStringList hops() const
    {
        QStringList out;
        for (const QString& entry : log)
            out << (entry.startsWith('?') ? entry.mid(1) : entry.section('=', 0, 0));
        return out;
    }
};

// Records every call as its name (and value where there is one).
class CallLog {
public:
    QStringList calls;
    // Counts entries equal to `name`, or starting with `name` plus ':'. So "Trig" matches neither
    // "TrigLevel:0.5" nor "TrigLevel".
    int count(const QString& name) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == name || c.startsWith(name + ":");
        return n;
    }

protected:
    void add(const QString& name) { calls << name; }
    // The value is formatted through QVariant, so a bool becomes "true" or "false" and tests can
    // compare strings such as "IsClipping:true".
    template <typename T> void add(const QString& name, T value) { calls << name + ":" + QVariant::fromValue(value).toString(); }
};

class RecordingScopeView : public bw::ScopeView, public CallLog {
public:
    void RefreshScopeColours() override { add("RefreshScopeColours"); }
    void IsFilterEnabled(bool on) override { add("IsFilterEnabled", on); }
    void IsClipping(bool on) override { add("IsClipping", on); }
    void TrigSource(int v) override { add("TrigSource", v); }
    void TrigSlope(int v) override { add("TrigSlope", v); }
    void TrigMode(int v) override { add("TrigMode", v); }
    void TrigLevel(double v) override { add("TrigLevel", v); }
    void ShowTrigLine(bool v) override { add("ShowTrigLine", v); }
    void RunStop(bool v) override { add("RunStop", v); }
    void TriggerState(int v) override { add("TriggerState", v); }
    void HSpanIndex(int v) override { add("HSpanIndex", v); }
    void VSpanIndex(int v) override { add("VSpanIndex", v); }
    void XPos(double v) override { add("XPos", v); }
    void IsZoomWindowOn(bool v) override { add("IsZoomWindowOn", v); }
    void CursorMode(int v) override { add("CursorMode", v); }
    void MeasurementsOn(bool v) override { add("MeasurementsOn", v); }
    void PositionScreenControls() override { add("PositionScreenControls"); }
    void UpdateScaleDisplay() override { add("UpdateScaleDisplay"); }
    void UpdateCursors() override { add("UpdateCursors"); }
    void UpdateMeasurements() override { add("UpdateMeasurements"); }
    void NewTraceSignal() override { add("NewTraceSignal"); }
    void ClearScopeTrace() override { add("ClearScopeTrace"); }
    void Visible(bool v) override { add("Visible", v); }
};

class RecordingSpectrumView : public bw::SpectrumView, public CallLog {
public:
    void RefreshScopeColours() override { add("RefreshScopeColours"); }
    void IsFilterEnabled(bool on) override { add("IsFilterEnabled", on); }
    void IsClipping(bool on) override { add("IsClipping", on); }
    void RunStop(bool v) override { add("RunStop", v); }
    void CenterFreq(double v) override { add("CenterFreq", v); }
    void HSpanIndex(int v) override { add("HSpanIndex", v); }
    void VSpanIndex(int v) override { add("VSpanIndex", v); }
    void Vref(double v) override { add("Vref", v); }
    void FFTWindowType(int v) override { add("FFTWindowType", v); }
    void PeakHoldOn(bool v) override { add("PeakHoldOn", v); }
    void AverageEnable(bool v) override { add("AverageEnable", v); }
    void CursorsOn(bool v) override { add("CursorsOn", v); }
    void MaxFindOn(bool v) override { add("MaxFindOn", v); }
    void UpdateScaleSettings() override { add("UpdateScaleSettings"); }
    void UpdateCursors() override { add("UpdateCursors"); }
    void NewTrace() override { add("NewTrace"); }
    void UpdateTick() override { add("UpdateTick"); }
    void Visible(bool v) override { add("Visible", v); }
};

} // namespace bwtest
