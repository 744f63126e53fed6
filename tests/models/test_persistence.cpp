// Packed array text and the three models' configuration sections.

#include "Fakes.h"
#include "PackedArrayText.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lists a section's key names in file order. Setting positions run from 1 to the count that
// ckelm_GetNumSettings gives for the section handle.
QStringList keysOf(const fil_CfgFile& file, const QString& section)
{
    QStringList keys;
    const int s = file.ckelm_FindSection(section);
    for (int i = 1; i <= file.ckelm_GetNumSettings(s); ++i)
        keys << file.ckelm_GetSettingName(s, i);
    return keys;
}

// Reads one setting as text under the given type code. "<missing>" is the default, so a key that
// is absent or stored under another type shows up as a visible mismatch rather than an empty
// string.
QString valueOf(fil_CfgFile& file, const QString& section, const QString& key, int type)
{
    QString v;
    file.cfg_GetSetting(section, key, type, v, "<missing>");
    return v;
}

// Writes the file to disk and reads it back, as a saved configuration would be.
void throughDisk(fil_CfgFile& file, fil_CfgFile& back)
{
    // The temporary directory and its file are deleted when this function returns, so the write
    // and the read-back must both happen inside it. A failed ASSERT returns early and leaves back
    // unread.
    QTemporaryDir dir;
    const QString path = dir.filePath("test.cfg");
    QString err;
    ASSERT_TRUE(file.ckelm_WriteConfigFile(path, err, true)) << err.toStdString();
    ASSERT_TRUE(back.ckelm_ReadConfigFile(path, err)) << err.toStdString();
}

} // namespace

TEST(PackedText, ExamplesByteForByte)
{
    bw::SignalArray s(2);
    s.x = {0, 0.00001};
    s.y = {1.0, -1.0};
    // The expected texts are fixed character for character, in upper-case hex, so any change to
    // the field order or field width of the packed form breaks these checks.
    EXPECT_EQ(bw::ArrayToHexText(s), "2000000010000000100000000ACC527370000803F000080BF");
    EXPECT_EQ(bw::ArrayToHexText(std::vector<double>{0.5, -0.25}), "1000000010000003F000080BE");

    bw::SignalArray back;
    ASSERT_TRUE(bw::HexTextToSignal("2000000010000000100000000ACC527370000803F000080BF", back));
    // x comes back as the single-precision value of 0.00001, not the double, because elements are
    // stored as 32-bit floats.
    EXPECT_EQ(back.x[1], static_cast<double>(0.00001f));
    EXPECT_EQ(back.y, std::vector<double>({1.0, -1.0}));
}

TEST(PackedText, DamagedTextsAreReadSafely)
{
    // The target starts as {7, 7} so the checks can see which elements a read overwrote.
    std::vector<double> v{7, 7};
    // cut short: the missing element reads 0
    ASSERT_TRUE(bw::HexTextToVector("1000000010000003F", v));
    EXPECT_EQ(v, std::vector<double>({0.5, 0}));
    // a dimension count other than 1 or 2 leaves the target unchanged
    EXPECT_FALSE(bw::HexTextToVector("3000000010000003F", v));
    EXPECT_FALSE(bw::HexTextToVector("", v));
    // After the two refused texts, v still holds what the short text wrote. A false return, empty
    // text included, leaves the target untouched.
    EXPECT_EQ(v, std::vector<double>({0.5, 0}));
    // a bound claiming billions of elements is refused, not allocated
    bw::PackedArray a;
    EXPECT_EQ(bw::HexTextToArray("17FFFFFFF", a), 0);
    // Hex digits are accepted in either case, so "00Ff" gives 255.
    EXPECT_EQ(bw::HexToLong("00Ff"), 0xFFu);
    // One non-hex character makes the whole result 0, not a partial value.
    EXPECT_EQ(bw::HexToLong("12G4"), 0u);
    // Ten digits overflow 32 bits and only the last eight survive, as if each new digit shifts the
    // earlier ones out of the top.
    EXPECT_EQ(bw::HexToLong("ABCDEF0123"), 0xCDEF0123u);
    // Seven digits are too few for a single-precision value, and 0.0 comes back.
    EXPECT_EQ(bw::HexToSingle("0000803"), 0.0f);
}

TEST(ScopePersistence, KeysInOrderAndValueTexts)
{
    // a decimal-comma locale changes nothing in the file
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    cls_DSO dso;
    dso.SetTrigLevel(0.25);
    dso.SetTrigSlope(-1);
    dso.SetWindowPosition(10, 20, 3000, 4000);
    fil_CfgFile file;
    dso.SaveSettings(&file, "DSO_SETTINGS");
    // This list fixes both which keys SaveSettings writes and their order. Adding or moving a key
    // there must be mirrored here.
    EXPECT_EQ(keysOf(file, "DSO_SETTINGS"),
              QStringList({"TriggerLevel", "TriggerMode", "XPos", "TriggerSlope", "TriggerSource", "TriggerPos",
                           "HSpanIndex", "VSpanIndex", "RunStop", "YPos", "ZoomWinStart", "ZoomWinVSpanIdx",
                           "ZoomWinHSpanIdx", "ZoomWinYPos", "ZoomWinOn", "CursorMode", "CursorASetTime",
                           "CursorASetVolt", "CursorBSetTime", "CursorBSetVolt", "MeasureOn", "WindowLeft",
                           "WindowTop", "WindowWidth", "WindowHeight", "WindowLoaded"}));
    // The last argument is the value type. It is 3 for the fractional trigger level and 2 for the
    // whole-number slope and width, matching how SaveSettings stored them.
    EXPECT_EQ(valueOf(file, "DSO_SETTINGS", "TriggerLevel", 3), "0.25");
    EXPECT_EQ(valueOf(file, "DSO_SETTINGS", "TriggerSlope", 2), "-1");
    EXPECT_EQ(valueOf(file, "DSO_SETTINGS", "WindowWidth", 2), "3000");
    cls_DSO back;
    // A fresh object reading the section gets the trigger level back, which closes the round trip
    // without touching disk.
    back.InitSettings(&file, "DSO_SETTINGS");
    EXPECT_EQ(back.TrigLevel(), 0.25);
    QLocale::setDefault(previous);
    dso.SaveSettings(nullptr, "DSO_SETTINGS"); // no file: nothing happens
}

TEST(ScopePersistence, MissingSectionGivesDefaultsAndBadIndicesReset)
{
    fil_CfgFile file;
    cls_DSO dso;
    // The mode is moved off its default first, so the check below proves that InitSettings resets
    // it on a missing section rather than keeping it.
    dso.SetTrigMode(0);
    dso.InitSettings(&file, "DSO_SETTINGS");
    EXPECT_EQ(dso.TrigMode(), 1);
    EXPECT_EQ(dso.TrigSlope(), 1);
    EXPECT_EQ(dso.TrigSource(), 0);
    EXPECT_EQ(dso.TrigLevel(), 0);
    EXPECT_EQ(dso.HSpanIndex(), 0);
    // Index 0 of the vertical table is 15 V.
    EXPECT_EQ(dso.VerticalSpan(), 15);
    int l, t, w, h;
    dso.GetWindowPosition(l, t, w, h);
    // With no section, the window defaults to position 0,0 and size 15000 by 5000.
    EXPECT_EQ(std::vector<int>({l, t, w, h}), std::vector<int>({0, 0, 15000, 5000}));

    // 14 and -1 lie outside the horizontal and vertical tables. The loader resets both stored
    // indices to 0 instead of keeping them.
    file.ckelm_AddModifySetting("DSO_SETTINGS", "HSpanIndex", 2, "14");
    file.ckelm_AddModifySetting("DSO_SETTINGS", "VSpanIndex", 2, "-1");
    file.ckelm_AddModifySetting("DSO_SETTINGS", "TriggerLevel", 3, "0.25");
    file.ckelm_AddModifySetting("DSO_SETTINGS", "TriggerMode", 3, "2"); // stored with the wrong type
    dso.InitSettings(&file, "DSO_SETTINGS");
    EXPECT_EQ(dso.BGHSpanIndex(), 0);
    EXPECT_EQ(dso.VSpanIndex(), 0);
    EXPECT_EQ(dso.TrigLevel(), 0.25);
    // A value stored under type 3 is not found when read as the integer type. The mode therefore
    // keeps its default of 1, while the level, stored as type 3, does load.
    EXPECT_EQ(dso.TrigMode(), 1);

    // With the zoom window switched on in the file, the zoom window's own indices (20 and 9, both
    // outside the tables) become the active spans.
    file.ckelm_AddModifySetting("DSO_SETTINGS", "ZoomWinOn", 2, "1");
    file.ckelm_AddModifySetting("DSO_SETTINGS", "ZoomWinHSpanIdx", 2, "20");
    file.ckelm_AddModifySetting("DSO_SETTINGS", "ZoomWinVSpanIdx", 2, "9");
    dso.InitSettings(&file, "DSO_SETTINGS");
    ASSERT_TRUE(dso.IsZoomWindowOn());
    EXPECT_EQ(dso.HSpanIndex(), 0); // zoom indices out of range are used as 0
    EXPECT_EQ(dso.VSpanIndex(), 0);
    // Index 0 of the horizontal table is 0.001 s.
    EXPECT_EQ(dso.HorizontalSpan(), 0.001);
}

TEST(ScopePersistence, SignalsComeBackInSinglePrecision)
{
    cls_DSO dso;
    // The arguments are samples, decimation rate, new-capture flag, trigger index and sequence
    // number, in the same order as the decoded record's fields below.
    dso.UpdateScopeSamples({0.123456789, -1.5, 2.25}, 2, true, 3, 0);
    fil_CfgFile file, back;
    dso.SaveSignalData(&file, "DSO_DATA");
    // Six keys in this order: the rates and extremes first, the two packed arrays last.
    EXPECT_EQ(keysOf(file, "DSO_DATA"), QStringList({"Signal_SRate", "FullSignal_Max", "FullSignal_Min",
                                                      "FullSignal_SRate", "Signal", "FullSignal"}));
    throughDisk(file, back);
    cls_DSO loaded;
    loaded.LoadSignalData(&back, "DSO_DATA");
    // Decimation 2 halves the 78125 sample rate to 39062.5.
    EXPECT_EQ(loaded.SignalSRate(), 39062.5);
    EXPECT_EQ(loaded.FullSignalMax(), 2.25);
    ASSERT_EQ(loaded.ASignal().size(), 3u);
    // Samples pass through single precision, so the loaded value equals the float-rounded
    // original, not 0.123456789 itself.
    EXPECT_EQ(loaded.ASignal().y[0], static_cast<double>(0.123456789f));
    // The time axis is also stored in single precision, so each x is compared with its
    // float-rounded original.
    EXPECT_EQ(loaded.Full_Signal().x[1], static_cast<double>(static_cast<float>(dso.Full_Signal().x[1])));
}

TEST(SpectrumPersistence, DefaultsWindowPlaceAndData)
{
    fil_CfgFile file;
    cls_SpectAna ana;
    // An empty file gives the defaults checked below.
    ana.InitSettings(&file, "SPECT_SETTINGS");
    EXPECT_FALSE(ana.Enable());
    EXPECT_EQ(ana.CenterFreq(), 17000);
    EXPECT_EQ(ana.Decrate(), 1);
    EXPECT_EQ(ana.DecIndex(), 14);
    EXPECT_EQ(ana.HSpan(), 35000);
    EXPECT_EQ(ana.VSpan(), 200);
    EXPECT_EQ(ana.FFTWindowType(), 1);
    EXPECT_FALSE(ana.AverageEnable());
    // Averaging is enabled before the count is read; the default count shown then is 10.
    ana.SetAverageEnable(true);
    EXPECT_EQ(ana.AverageN(), 10);
    EXPECT_TRUE(ana.Visible());

    ana.SetWindowPosition(500, 800, 9000, 6000);
    ana.SaveSettings(&file, "SPECT_SETTINGS");
    // Only the first nine keys are fixed in order, so the rest of the section may change without
    // breaking this check.
    EXPECT_EQ(keysOf(file, "SPECT_SETTINGS").mid(0, 9),
              QStringList({"Enabled", "CenterF", "Decrate", "PeakHoldOn", "Vref", "Decindex", "VSpanIndex",
                           "WindowType", "CurorsOn"}));
    cls_SpectAna again;
    // A second object reads back the window placement and the averaging flag written above.
    again.InitSettings(&file, "SPECT_SETTINGS");
    int l, t, w, h;
    again.GetWindowPosition(l, t, w, h);
    EXPECT_EQ(std::vector<int>({l, t, w, h}), std::vector<int>({500, 800, 9000, 6000}));
    EXPECT_TRUE(again.AverageEnable());
}

TEST(SpectrumPersistence, DataSectionRoundTripAndGaps)
{
    cls_SpectAna ana;
    std::vector<std::int32_t> words(64, 0); // C31 1.0 in every bin
    words[10] = 0x05000000;                 // 32.0
    // The arguments are words, decimation rate, centre frequency, window type and sequence number.
    ana.NewWaveform(words, 4, 12345.67, 2, 9);
    fil_CfgFile file, back;
    ana.SaveSignalData(&file, "SPECT_DATA");
    throughDisk(file, back);
    cls_SpectAna loaded;
    loaded.LoadSignalData(&back, "SPECT_DATA");
    // The bin width, centre and average level are stored as numbers, while the spectrum is stored
    // as packed single-precision text.
    EXPECT_EQ(loaded.BinWidth(), ana.BinWidth());
    EXPECT_EQ(loaded.SignalCenter(), 12345.67);
    EXPECT_NEAR(loaded.AverageLevel(), ana.AverageLevel(), 1e-12); // 15 significant digits
    ASSERT_EQ(loaded.SpectSignal().size(), 64u);
    // Bin 10 is compared with the float-rounded original, because the packed text holds 32-bit
    // floats.
    EXPECT_EQ(loaded.SpectSignal().y[10], static_cast<double>(static_cast<float>(ana.SpectSignal().y[10])));
    // The linear table is saved with the spectrum and comes back with all 64 entries.
    EXPECT_EQ(loaded.LinearSignal().size(), 64u);

    fil_CfgFile partial; // no bin width and no linear table
    partial.ckelm_AddSection("SPECT_DATA");
    // Only the packed spectrum is written. Type 4 marks packed array text.
    partial.cfg_InsertNewSetting("SPECT_DATA", "Signal", 4, bw::ArrayToHexText(ana.SpectSignal()));
    loaded.LoadSignalData(&partial, "SPECT_DATA");
    // A missing bin width loads as 0.
    EXPECT_EQ(loaded.BinWidth(), 0);
    // The linear table still has 64 entries, although the section holds none.
    EXPECT_EQ(loaded.LinearSignal().size(), 64u);
}

TEST(GeneralPersistence, KeysDefaultsAndTheMisspeltBorderKey)
{
    fil_CfgFile file;
    cls_GeneralSettings gs;
    // rgb(1, 2, 3) is saved as 197121 = 1 + 2·256 + 3·65536, with red in the lowest byte.
    gs.SetBorderColour(cls_GeneralSettings::rgb(1, 2, 3));
    gs.SetLastSavePath("/home/me/my traces");
    gs.SaveSettings(&file, "GEN_SETTINGS");
    const QStringList keys = keysOf(file, "GEN_SETTINGS");
    // The section holds 23 keys. The sixth is written as "BordorColor" and the last is "Docked".
    EXPECT_EQ(keys.size(), 23);
    EXPECT_EQ(keys[5], "BordorColor");
    EXPECT_EQ(keys.last(), "Docked");
    EXPECT_EQ(valueOf(file, "GEN_SETTINGS", "BordorColor", 2), "197121");

    fil_CfgFile back;
    throughDisk(file, back);
    cls_GeneralSettings loaded;
    loaded.InitSettings(&back, "GEN_SETTINGS");
    EXPECT_EQ(loaded.BorderColour(), cls_GeneralSettings::rgb(1, 2, 3));
    // A path containing a space survives the disk round trip unchanged.
    EXPECT_EQ(loaded.LastSavePath(), "/home/me/my traces");

    fil_CfgFile other;
    // The loader reads the colour only from "BordorColor", so a value under "BorderColor" is
    // ignored and the default rgb(0, 64, 128) stays.
    other.ckelm_AddModifySetting("GEN_SETTINGS", "BorderColor", 2, "5");
    other.ckelm_AddModifySetting("GEN_SETTINGS", "BMPCustWidth", 2, "2000");
    cls_GeneralSettings fresh;
    fresh.InitSettings(&other, "GEN_SETTINGS");
    EXPECT_EQ(fresh.BorderColour(), cls_GeneralSettings::rgb(0, 64, 128));
    EXPECT_EQ(fresh.BMPCustomWidth(), 2000); // loading does not clamp
    // Keys absent from the section fall back to their defaults.
    EXPECT_EQ(fresh.ConnectSerial(), "SN110000");
    EXPECT_TRUE(fresh.AlwaysLaunchDSO());
    EXPECT_EQ(fresh.BMPExportMode(), 3);
}

TEST(GeneralPersistence, UpdateSiteIsReadWhenPresentAndNeverWritten)
{
    cls_GeneralSettings gs;
    EXPECT_EQ(gs.UpdateSiteAddress(), "https://www.example.com/nk4630/");

    fil_CfgFile seeded; // a distributor's settings.dat
    // UpdateSite is stored as type 1, a plain string.
    seeded.ckelm_AddModifySetting("GEN_SETTINGS", "UpdateSite", 1, "https://updates.example.net/");
    gs.InitSettings(&seeded, "GEN_SETTINGS");
    EXPECT_EQ(gs.UpdateSiteAddress(), "https://updates.example.net/");
    gs.SaveSettings(&seeded, "GEN_SETTINGS"); // the key stays as the distributor wrote it
    EXPECT_EQ(valueOf(seeded, "GEN_SETTINGS", "UpdateSite", 1), "https://updates.example.net/");

    fil_CfgFile configuration; // a configuration file saved elsewhere
    // SaveSettings never adds UpdateSite to a section that lacks it.
    gs.SaveSettings(&configuration, "GEN_SETTINGS");
    EXPECT_FALSE(keysOf(configuration, "GEN_SETTINGS").contains("UpdateSite"));
    // Reading a section without the key keeps the address already held, rather than going back to
    // the default.
    gs.InitSettings(&configuration, "GEN_SETTINGS");
    EXPECT_EQ(gs.UpdateSiteAddress(), "https://updates.example.net/");
}
