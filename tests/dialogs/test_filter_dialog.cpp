// frmFilterOptions offscreen: each control reaches the general settings (and
// through them a scripted unit or a simulated one), the window shows what the
// settings hold, and changes made elsewhere show in the open window.

#include "DialogTestSupport.h"
#include "Fakes.h"

#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "fil_CfgFile.h"
#include "frmFilterOptions.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace dialogtest;

namespace {

// The dialog is declared last, so the settings and the host it is given already exist when it is
// built.
class FilterDialogTest : public ::testing::Test {
protected:
    // chkFilter0, chkFilter1 and chkFilter2 are the 60 Hz, 50 Hz and bandwidth checks, in the
    // order the first test pairs them with their hops.
    nkGlowButton* check(int i) { return dialog.findChild<nkGlowButton*>(QString("chkFilter%1").arg(i)); }
    QComboBox* types() { return dialog.findChild<QComboBox*>("cmbFilterType"); }
    QLineEdit* box(int i) { return dialog.findChild<QLineEdit*>(QString("txtFreq%1").arg(i)); }
    // What a frequency row shows: its caption when shown, and whether its box and "Hz" are there.
    QString row(int r)
    {
        // A missing label gives "missing" rather than a crash. Any mix of shown and hidden parts
        // that is not allowed gives a string that names it, so a failed expectation reads plainly.
        // For example, a shown caption "Center Frequency:" with its box hidden gives "Center
        // Frequency: (no box)".
        QLabel* caption = dialog.findChild<QLabel*>(QString("lblFreqCaption%1").arg(r));
        QLabel* hz = dialog.findChild<QLabel*>(QString("lblHz%1").arg(r));
        if (!caption || !hz)
            return "missing";
        if (caption->isHidden())
            return box(r)->isHidden() && hz->isHidden() ? "hidden" : "caption hidden alone";
        if (box(r)->isHidden() != hz->isHidden())
            return "box and Hz differ";
        return caption->text() + (box(r)->isHidden() ? " (no box)" : "");
    }
    // Filter types are one-based and the list is zero-based, so choose(9) activates index 8.
    // Emitting activated acts like a user's pick; setCurrentIndex would not send the activated
    // signal.
    void choose(int type) { emit types()->activated(type - 1); }

    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    cls_GeneralSettings settings;
    bwtest::FakeUnit unit;
    OfflineHost host;
    frmFilterOptions dialog{settings, &host};
};

} // namespace

TEST_F(FilterDialogTest, CheckButtonsStoreWhatTheUnitAccepted)
{
    struct Case {
        int button;
        const char* hop;
        // This holds a pointer to the settings getter that the button must change, and it is
        // called as (settings.*stored)().
        bool (cls_GeneralSettings::*stored)() const;
    };
    for (const Case c : {Case{0, "Filter.Reject60", &cls_GeneralSettings::Filt_60_Enabled},
                         Case{1, "Filter.Reject50", &cls_GeneralSettings::Filt_50_Enabled},
                         Case{2, "Filter.BWLimit", &cls_GeneralSettings::Filt_BW_Enabled}}) {
        SCOPED_TRACE(c.hop);
        // With no comm object linked, the click goes to the settings with nothing to confirm it.
        settings.LinkCommObject(nullptr); // no unit: stored at once
        check(c.button)->performClick();
        EXPECT_TRUE((settings.*c.stored)());
        EXPECT_EQ(check(c.button)->Value(), 1);
        check(c.button)->performClick();
        EXPECT_FALSE((settings.*c.stored)());

        settings.LinkCommObject(&unit); // a unit that keeps its filter off
        // This adjust function makes the fake unit answer 0 for this hop, whatever value it was
        // sent.
        unit.adjust[c.hop] = [](double) { return 0.0; };
        unit.log.clear();
        check(c.button)->performClick();
        // The dialog sets the hop and then asks for it back, and it stores the answer rather than
        // what it sent.
        EXPECT_EQ(unit.log, QStringList({QString(c.hop) + "=1", QString("?") + c.hop}));
        EXPECT_FALSE((settings.*c.stored)());
        EXPECT_EQ(check(c.button)->Value(), 0) << "the refused state must show again";
    }
}

TEST_F(FilterDialogTest, TypeListSendsTheTypeAndShowsItsFrequencyRows)
{
    struct Case {
        int type;
        QString first, second;
    };
    // Type 4 comes last, so the list ends on type 4, index 3. The failure check below relies on
    // that.
    const Case cases[] = {
        {1, "Corner Frequency:", "hidden"},
        {2, "hidden", "Corner Frequency:"},
        {3, "High Corner Frequency:", "Low Corner Frequency:"},
        {5, "hidden", "Corner Frequency:"},
        {6, "High Corner Frequency:", "Low Corner Frequency:"},
        {7, "Center Frequency:", "hidden"},
        {8, "Center Frequency:", "hidden"},
        {9, "Notch Frequency 1:", "Notch Frequency 2:"},
        {10, "No adjustable corner frequencies (no box)", "hidden"},
        {12, "No adjustable corner frequencies (no box)", "hidden"},
        {4, "Corner Frequency:", "hidden"},
    };
    ASSERT_EQ(types()->count(), 12);
    // Index 9 is type 10.
    EXPECT_EQ(types()->itemText(9), "DTMF Low Pass");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        choose(c.type);
        EXPECT_EQ(settings.Filt_BWType(), c.type);
        EXPECT_EQ(types()->currentIndex(), c.type - 1);
        EXPECT_EQ(row(0), c.first);
        EXPECT_EQ(row(1), c.second);
    }

    // A type the unit does not take leaves the old one in the list.
    settings.LinkCommObject(&unit);
    // With failGroups set, the unit refuses, so choosing type 9 must leave type 4 both in the
    // settings and in the list.
    unit.failGroups = true;
    choose(9);
    EXPECT_EQ(settings.Filt_BWType(), 4);
    EXPECT_EQ(types()->currentIndex(), 3);
}

TEST_F(FilterDialogTest, FrequenciesChangeOnlyOnEnterAndShowWholeHertz)
{
    settings.LinkCommObject(&unit);
    // Type 9 shows both boxes (its rows read "Notch Frequency 1:" and "Notch Frequency 2:").
    choose(9); // both boxes shown
    box(0)->setText("1234.6");
    leave(box(0));
    // 1000 is the value the settings held before the text was typed.
    EXPECT_EQ(settings.Filt_BW_LowF(), 1000) << "leaving the box without Enter changes nothing";
    dialog.ShowAndFocus();
    // Showing the window fills the box again from the settings, so the text that was typed but
    // never committed is gone.
    EXPECT_EQ(box(0)->text(), "1000");

    unit.log.clear();
    box(0)->setText("1234.6");
    pressEnter(box(0));
    // The value is sent as typed, with one decimal and no rounding.
    EXPECT_EQ(unit.log, QStringList({"Filter.BWLowF=1234.6", "?Filter.BWLowF"})) << "sent as typed";
    EXPECT_FLOAT_EQ(settings.Filt_BW_LowF(), 1234.6f); // the unit's single-precision answer
    // The box shows whole hertz, so 1234.6 shows as 1235.
    EXPECT_EQ(box(0)->text(), "1235");

    box(1)->setText("2500");
    pressEnter(box(1));
    EXPECT_EQ(settings.Filt_BW_HighF(), 2500);
    // values holds what the fake unit took for each hop.
    EXPECT_EQ(unit.values["Filter.BWHighF"], 2500);
}

TEST_F(FilterDialogTest, ChangesMadeElsewhereShowInTheOpenWindow)
{
    dialog.ShowAndFocus();
    // These setters are called on the settings directly, with no clicks. Each change must reach
    // the open window.
    settings.SetFilt_50_Enabled(true);
    settings.SetFilt_BWType(3);
    settings.SetFilt_BW_HighF(300.4);
    EXPECT_EQ(check(1)->Value(), 1);
    // Type 3 is list index 2.
    EXPECT_EQ(types()->currentIndex(), 2);
    // 300.4 shows as 300 in whole hertz.
    EXPECT_EQ(box(1)->text(), "300");
    // Type 3 shows the caption "Low Corner Frequency:" on the second row.
    EXPECT_EQ(row(1), "Low Corner Frequency:");

    // A configuration loaded and pushed to a unit: the window follows the unit's answers.
    fil_CfgFile file;
    // This configuration turns the 60 Hz filter on, uses type 10 (DTMF Low Pass) and sets the low
    // frequency to 440 Hz.
    file.ckelm_AddModifySetting("GEN_SETTINGS", "Filt60Enable", fil_CfgFile::TypeInteger, "1");
    file.ckelm_AddModifySetting("GEN_SETTINGS", "FiltBWType", fil_CfgFile::TypeInteger, "10");
    file.ckelm_AddModifySetting("GEN_SETTINGS", "FiltBWLowF", fil_CfgFile::TypeReal, "440");
    settings.InitSettings(&file, "GEN_SETTINGS");
    settings.LinkCommObject(&unit);
    // The settings are pushed to the unit, and the window then shows the unit's answers. The 50 Hz
    // check set on above is now off.
    settings.UpdateKelmWithSettings();
    EXPECT_EQ(check(0)->Value(), 1);
    EXPECT_EQ(check(1)->Value(), 0);
    EXPECT_EQ(types()->currentText(), "DTMF Low Pass");
    // Type 10 has no frequency box, but the box still holds 440.
    EXPECT_EQ(row(0), "No adjustable corner frequencies (no box)");
    EXPECT_EQ(box(0)->text(), "440");
}

// The main window's dialog makes its controls when first shown: then it has its
// full size and shows what the settings hold at that moment.
TEST(FilterDialogMadeWhenShown, OpensWithTheSettingsOfThatMoment)
{
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    cls_GeneralSettings settings;
    // With Build::WhenShown, the controls are built only on the first ShowAndFocus.
    frmFilterOptions dialog(settings, nullptr, nullptr, nkToolWindow::Build::WhenShown);
    EXPECT_TRUE(dialog.findChildren<QLineEdit*>().isEmpty()) << "no controls while it waits";

    // Changed while it waits (a configuration loaded, a unit connected).
    settings.SetFilt_50_Enabled(true);
    settings.SetFilt_BWType(9);
    settings.SetFilt_BW_LowF(1234);
    settings.SetFilt_BW_HighF(2345);
    // The dialog is shown twice to prove the controls are built once: two line edits each time,
    // not four.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        dialog.ShowAndFocus();
        ASSERT_EQ(dialog.findChildren<QLineEdit*>().size(), 2) << "made once";
        EXPECT_EQ(dialog.findChild<nkGlowButton*>("chkFilter0")->Value(), 0);
        EXPECT_EQ(dialog.findChild<nkGlowButton*>("chkFilter1")->Value(), 1);
        // Type 9 is list index 8.
        EXPECT_EQ(dialog.findChild<QComboBox*>("cmbFilterType")->currentIndex(), 8);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtFreq0")->text(), "1234");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("txtFreq1")->text(), "2345");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblFreqCaption1")->text(), "Notch Frequency 2:");
        dialog.hide();
    }
    // The late-built dialog must end at the same size as one built at once.
    EXPECT_EQ(dialog.size(), frmFilterOptions(settings, nullptr).size());
}

TEST_F(FilterDialogTest, ControlsReachTheSimulatedUnit)
{
    SimBench bench;
    ASSERT_TRUE(bench.valid());
    ASSERT_TRUE(bench.startUnit());
    cls_KelmComm comm;
    comm.PauseUpdateTimer();
    comm.LinkClass(&settings);
    settings.LinkCommObject(&comm);
    QString error;
    ASSERT_TRUE(comm.InitializeComm(error)) << error.toStdString();
    // The list has one empty slot and a false flag. The call fills values[0] with the unit's
    // answer, and the lambda returns it as a double.
    const auto unitValue = [&comm](const QString& hop) {
        QVariantList values{QVariant()};
        QString err;
        EXPECT_TRUE(comm.SendHOPGroup({hop}, {false}, values, err)) << err.toStdString();
        return values[0].toDouble();
    };

    check(0)->performClick();
    check(2)->performClick();
    choose(9);
    box(1)->setText("2500");
    pressEnter(box(1));
    EXPECT_EQ(unitValue("Filter.Reject60"), 1);
    // The 50 Hz check was never clicked, so the unit still holds 0.
    EXPECT_EQ(unitValue("Filter.Reject50"), 0);
    EXPECT_EQ(unitValue("Filter.BWLimit"), 1);
    EXPECT_EQ(unitValue("Filter.BWType"), 9);
    EXPECT_EQ(unitValue("Filter.BWHighF"), 2500);
    EXPECT_TRUE(settings.Filt_60_Enabled() && settings.Filt_BW_Enabled());
    EXPECT_EQ(box(1)->text(), "2500");
    comm.TerminateCOMM();
}

TEST_F(FilterDialogTest, DraggingRestacksTheDockedWindowsAndXHides)
{
    dialog.ShowAndFocus();
    // The drag runs from (100,100) to (400,100) with button 1. host.moved records each window
    // moved by the drag.
    emit dialog.Outline()->MouseDown(1, 0, 100, 100);
    emit dialog.Outline()->MouseMove(1, 0, 400, 100);
    EXPECT_EQ(host.moved, QList<QWidget*>({&dialog}));
    dialog.CloseButton()->performClick();
    EXPECT_TRUE(dialog.isHidden());
    // The close button's light is back to 0 after it hides the dialog.
    EXPECT_EQ(dialog.CloseButton()->Value(), 0);
}
