// cls_GeneralSettings: clamping, filter writes with read-back, clipping poll, software version.

#include "Fakes.h"
#include "cls_GeneralSettings.h"

#include <gtest/gtest.h>

using bwtest::FakeUnit;

namespace {

// Records what the general settings model pushes to the filter dialog, so a test can check the
// value reported after a read-back.
struct RecordingFilterDialog : bw::FilterDialogView, bwtest::CallLog {
    void Filt_60_Enabled(bool on) override { add("Filt_60_Enabled", on); }
    void Filt_50_Enabled(bool on) override { add("Filt_50_Enabled", on); }
    void Filt_BW_Enabled(bool on) override { add("Filt_BW_Enabled", on); }
    void Filt_BW_Type(int type) override { add("Filt_BW_Type", type); }
    void Filt_BW_HighFreq(double hz) override { add("Filt_BW_HighFreq", hz); }
    void Filt_BW_LowFreq(double hz) override { add("Filt_BW_LowFreq", hz); }
};

// A view whose kind is neither oscilloscope nor analyzer. The test below links it and expects it
// to receive no calls.
struct OtherWindow : bw::InstrumentView, bwtest::CallLog {
    Kind kind() const override { return Kind::Other; }
    void RefreshScopeColours() override { add("RefreshScopeColours"); }
    void IsFilterEnabled(bool on) override { add("IsFilterEnabled", on); }
    void IsClipping(bool on) override { add("IsClipping", on); }
};

} // namespace

TEST(GeneralSettings, ExportSizesAreClamped)
{
    cls_GeneralSettings gs;
    struct Case {
        int width, storedWidth;
    };
    // 2000 is above the upper limit and stored as 1024, 100 is below the lower limit and stored as
    // 640, and 800 lies inside and is kept.
    for (const Case c : {Case{2000, 1024}, Case{100, 640}, Case{800, 800}}) {
        gs.SetBMPCustomWidth(c.width);
        EXPECT_EQ(gs.BMPCustomWidth(), c.storedWidth);
    }
    // Heights clamp to the range 480 to 1024, the same upper limit as widths.
    gs.SetBMPCustomHeight(300);
    EXPECT_EQ(gs.BMPCustomHeight(), 480);
    gs.SetBMPCustomHeight(5000);
    EXPECT_EQ(gs.BMPCustomHeight(), 1024);
}

TEST(GeneralSettings, FilterWritesOfflineConnectedAndFailing)
{
    cls_GeneralSettings gs;
    RecordingFilterDialog dialog;
    gs.LinkFilterDialog(&dialog);
    // No unit is linked yet, so the value is only stored.
    gs.SetFilt_BWType(9); // offline: stored, nothing sent
    EXPECT_EQ(gs.Filt_BWType(), 9);

    FakeUnit unit;
    gs.LinkCommObject(&unit);
    gs.SetFilt_BW_HighF(2500);
    gs.SetFilt_BWType(3); // the type travels with both corner frequencies
    // Writes come first and the single read of the type comes last. LowF is 1000 because it was
    // never set in this test.
    EXPECT_EQ(unit.groups.back(), QStringList({"Filter.BWType=3", "Filter.BWHighF=2500", "Filter.BWLowF=1000",
                                               "?Filter.BWType"}));
    EXPECT_EQ(gs.Filt_BWType(), 3);

    // With the unit forcing the notch to 0, the read-back gives false, and the model reports that
    // read-back value to the dialog.
    unit.adjust["Filter.Reject60"] = [](double) { return 0.0; }; // the unit refuses the notch
    gs.SetFilt_60_Enabled(true);
    EXPECT_FALSE(gs.Filt_60_Enabled());
    EXPECT_TRUE(dialog.calls.contains("Filt_60_Enabled:false"));

    // With every group failing, both setters keep the previous values (3 and 1000), and LastError
    // holds the unit's error text unchanged.
    unit.failGroups = true;
    gs.SetFilt_BWType(5);
    gs.SetFilt_BW_LowF(300);
    EXPECT_EQ(gs.Filt_BWType(), 3);
    EXPECT_EQ(gs.Filt_BW_LowF(), 1000);
    EXPECT_EQ(gs.LastError(), "ERRORRESPONSE=Err");
}

TEST(GeneralSettings, UploadOrderAndWindowNotifications)
{
    cls_GeneralSettings gs;
    FakeUnit unit;
    bwtest::RecordingScopeView scope;
    OtherWindow other;
    gs.LinkCommObject(&unit);
    gs.LinkForm(&scope);
    gs.LinkForm(&other); // neither oscilloscope nor analyzer: ignored
    // The upload must send one group per setting in this order, identified by the first HOP of
    // each group.
    gs.UpdateKelmWithSettings();
    QStringList heads;
    for (const auto& g : unit.groups)
        heads << g.front().section('=', 0, 0);
    EXPECT_EQ(heads, QStringList({"Filter.Reject50", "Filter.Reject60", "Filter.BWLimit", "Filter.BWType",
                                  "Filter.BWHighF", "Filter.BWLowF"}));
    EXPECT_EQ(scope.count("RefreshScopeColours"), 1);
    EXPECT_TRUE(other.calls.isEmpty());

    // Cleared so that only the groups sent by the calls below are seen.
    unit.groups.clear();
    gs.SetFilt_50_Enabled(true);
    EXPECT_TRUE(gs.IsFilterEnabled());
    EXPECT_EQ(scope.calls.last(), "IsFilterEnabled:true");

    // The fake answers every later read of the clip HOP with 1.
    unit.values["Inst.Clip"] = 1;
    gs.UpdateTick();
    gs.UpdateTick();
    EXPECT_TRUE(gs.IsClipping());
    EXPECT_EQ(scope.count("IsClipping"), 2); // on every tick, changed or not

    // Once `other` is unlinked the scope still receives colour refreshes, and once the scope
    // itself is unlinked the count stays at 2.
    gs.UnlinkForm(&other);
    gs.SetGridColour(1);
    EXPECT_EQ(scope.count("RefreshScopeColours"), 2);
    gs.UnlinkForm(&scope);
    gs.SetGridColour(2);
    EXPECT_EQ(scope.count("RefreshScopeColours"), 2);
}

TEST(GeneralSettings, SoftwareVersionFromTheSoftId)
{
    cls_GeneralSettings gs;
    QString version = "x";
    int mode = 0;
    // With no unit linked the call fails, clears `version` and sets `mode` to -1.
    EXPECT_FALSE(gs.GetDeviceSoftwareVersion(version, mode));
    EXPECT_EQ(version, "");
    EXPECT_EQ(mode, -1);

    FakeUnit unit;
    gs.LinkCommObject(&unit);
    struct Case {
        const char* softId;
        bool ok;
        const char* version;
        int mode;
    };
    // Only the first ID, with the version in brackets and the mode in parentheses, succeeds.
    // Version and mode are checked only on success, so the values listed for the failing cases are
    // never asserted.
    for (const Case c : {Case{"NK-4630 [2.15] (2)", true, "2.15", 2}, Case{"NK-4630 2.15 (2)", false, "", 0},
                         Case{"NK-4630 [] (2)", false, "", 0}, Case{"NK-4630 [1.0] ()", false, "1.0", 0},
                         Case{"NK-4630 ]1.0[ (2)", false, "", 0}}) {
        unit.texts["System.SoftID"] = c.softId;
        // Reset each round so a leftover mode cannot satisfy the check.
        mode = 0;
        EXPECT_EQ(gs.GetDeviceSoftwareVersion(version, mode), c.ok) << c.softId;
        if (c.ok) {
            EXPECT_EQ(version, c.version);
            EXPECT_EQ(mode, c.mode);
        }
    }
}
