// The colour dialog and the scope debug window, and the option buttons that
// open the shared dialogs through the main window.

#include "ScopeWindowFixture.h"

#include "frmScopeDebug.h"
#include "frmScopeOptions.h"
#include "lMisc.h"

#include <QSlider>

using namespace scopetest;

TEST_F(ScopeWindow, ColourDialogSetsTheSettingAndTheScopeRepaints)
{
    frmScopeOptions dialog(settings_, &host_);
    QColor offered;
    QColor answer(10, 200, 30);
    dialog.setColourChooser([&](const QColor& initial, QWidget*) {
        offered = initial;
        return answer;
    });
    dialog.ShowDialog();
    EXPECT_EQ(dialog.ColourButton(0)->OffFaceColour(), QColor(63, 63, 63)); // the glass colour

    dialog.ColourButton(0)->performClick();
    EXPECT_EQ(offered, QColor(63, 63, 63));
    EXPECT_EQ(settings_.GlassColour(), cls_GeneralSettings::rgb(10, 200, 30));
    EXPECT_EQ(dialog.ColourButton(0)->OffFaceColour(), answer);
    EXPECT_EQ(dialog.ColourButton(0)->Value(), 0);
    paintNow();
    const QImage screen = window_->Display()->grab().toImage();
    const QPointF inside = pixelCentre(window_->Placement().main) + QPointF(7, 7);
    EXPECT_EQ(screen.pixelColor(inside.toPoint()), answer);

    // Cancelled: nothing changes.
    answer = QColor();
    dialog.ColourButton(4)->performClick();
    EXPECT_EQ(settings_.TraceColour(), cls_GeneralSettings::rgb(0, 255, 0));
    EXPECT_EQ(dialog.ColourButton(4)->OffFaceColour(), QColor(0, 255, 0));

    // A colour changed elsewhere shows when the dialog comes up again.
    dialog.hide();
    settings_.SetBorderColour(cls_GeneralSettings::rgb(1, 2, 3));
    dialog.ShowDialog();
    EXPECT_EQ(dialog.ColourButton(5)->OffFaceColour(), QColor(1, 2, 3));

    button("btn_Options(2)")->performClick();
    button("btn_Options(0)")->performClick();
    EXPECT_EQ(host_.calls, QStringList({"ShowColourDialog", "ShowFilterDialog"}));
}

// The main window's colour dialog makes its buttons when first shown, with the
// colours of that moment and its full size.
TEST_F(ScopeWindow, ColourDialogMadeWhenShownOpensWithTheColoursOfThatMoment)
{
    frmScopeOptions dialog(settings_, &host_, nullptr, nkToolWindow::Build::WhenShown);
    EXPECT_EQ(dialog.ColourButton(0), nullptr) << "no buttons while it waits";
    settings_.SetGridColour(cls_GeneralSettings::rgb(4, 5, 6));
    dialog.ShowDialog();
    ASSERT_NE(dialog.ColourButton(1), nullptr);
    EXPECT_EQ(dialog.ColourButton(1)->OffFaceColour(), QColor(4, 5, 6));
    EXPECT_EQ(dialog.ColourButton(0)->OffFaceColour(), QColor(63, 63, 63));
    EXPECT_EQ(dialog.size(), frmScopeOptions(settings_).size());
}

TEST_F(ScopeWindow, DebugSliderEndsOnThePacketSizeTheUnitReadBack)
{
    {
        // No unit: the slider starts at 0 and stays there.
        frmScopeDebug offline(dso_);
        offline.show();
        EXPECT_EQ(offline.PacketSlider()->value(), 0);
        offline.PacketSlider()->setValue(2048);
        EXPECT_EQ(offline.PacketSlider()->value(), 0);
    }

    connectUnit();
    frmScopeDebug debug(dso_);
    EXPECT_EQ(debug.windowTitle(), "Scope Debug Form");
    debug.show();
    EXPECT_EQ(debug.PacketSlider()->value(), 2048); // the unit's size
    debug.PacketSlider()->setValue(1000);
    EXPECT_EQ(debug.PacketSlider()->value(), 1000);
    debug.PacketSlider()->setValue(16); // below what the unit takes
    EXPECT_EQ(debug.PacketSlider()->value(), 32);
    EXPECT_EQ(hop("DSO.NumPts"), 32);
    debug.PacketSlider()->setValue(2048);

    dso_.SetHSpanIndex(4);
    capture();
    debug.RefreshValues();
    EXPECT_EQ(debug.ValueText(7), "4");  // HSpanIndex
    EXPECT_EQ(debug.ValueText(9), "false"); // Run
    EXPECT_EQ(debug.ValueText(10), lMisc_FormatInvariant(dso_.HorizontalSpan())); // as the unit rounded it
    EXPECT_EQ(debug.CounterText(1), QString::number(dso_.PacketsRX()));
    EXPECT_EQ(debug.CounterText(3), QString::number(dso_.LastPacketSize()));
}
