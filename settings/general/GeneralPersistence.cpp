// cls_GeneralSettings: the GEN_SETTINGS section.

#include "SectionText.h"
#include "cls_GeneralSettings.h"

// A null file leaves every member as it was.
void cls_GeneralSettings::InitSettings(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    // A key that is missing, or stored with another type, gives its default text, so a partial
    // section still loads field by field.
    bw::cfg::SectionReader in(*file, section);
    // Colour defaults are rgb values turned into text and read back by the integer rule, e.g.
    // rgb(63, 63, 63) = 63 + 256×63 + 65536×63 = 4144959.
    const auto colour = [&](const char* key, std::int32_t def) { return in.integer(key, lMisc_FormatInvariant(def)); };

    glassColour_ = colour("GlassColor", rgb(63, 63, 63));
    gridColour_ = colour("GridColor", rgb(127, 127, 127));
    traceColour_ = colour("TraceColour", rgb(0, 255, 0));
    scaleColour_ = colour("ScaleColour", rgb(127, 127, 127));
    scaleTextColour_ = colour("ScaleTextColour", rgb(207, 207, 207));
    borderColour_ = colour("BordorColor", rgb(0, 64, 128));
    // Flags are true for any value but 0, so a stored "2" also loads as on.
    filt60_ = in.flag("Filt60Enable", "0");
    filt50_ = in.flag("Filt50Enable", "0");
    filtBW_ = in.flag("FiltBWEnable", "0");
    // The filter values are only stored here and not sent to the unit; UpdateKelmWithSettings
    // pushes them later.
    filtType_ = in.integer("FiltBWType", "1");
    filtHighF_ = in.real("FiltBWHighF", "1000");
    filtLowF_ = in.real("FiltBWLowF", "1000");
    bmpExportMode_ = in.integer("BMPExportMode", "3");
    bmpCustomWidth_ = in.integer("BMPCustWidth", "1024");
    bmpCustomHeight_ = in.integer("BMPCustHeight", "768");
    connectToSerial_ = in.flag("ConToSerial", "0");
    connectSerial_ = in.text("ConSerial", "SN110000");
    alwaysLaunchDSO_ = in.flag("LaunchDSO", "1");
    alwaysLaunchAna_ = in.flag("LaunchAna", "1");
    autoPreviewImage_ = in.flag("AutoPrevImg", "1");
    lastSavePath_ = in.text("LastSavePath");
    lastCfgPath_ = in.text("LastCfgPath");
    useDocking_ = in.flag("Docked", "1");
    // The default is the address already held, so a file without the key leaves it unchanged.
    updateSite_ = in.text("UpdateSite", updateSite_);
}

// A null file writes nothing.
void cls_GeneralSettings::SaveSettings(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    // The writer adds or replaces each key in place and creates the section when it is missing;
    // other keys already in the section stay untouched.
    auto out = bw::cfg::SectionWriter::settings(*file, section);
    out.integer("GlassColor", glassColour_);
    out.integer("GridColor", gridColour_);
    out.integer("TraceColour", traceColour_);
    out.integer("ScaleColour", scaleColour_);
    out.integer("ScaleTextColour", scaleTextColour_);
    out.integer("BordorColor", borderColour_);
    out.flag("Filt60Enable", filt60_);
    out.flag("Filt50Enable", filt50_);
    out.flag("FiltBWEnable", filtBW_);
    out.integer("FiltBWType", filtType_);
    out.real("FiltBWHighF", filtHighF_);
    out.real("FiltBWLowF", filtLowF_);
    out.integer("BMPExportMode", bmpExportMode_);
    out.integer("BMPCustWidth", bmpCustomWidth_);
    out.integer("BMPCustHeight", bmpCustomHeight_);
    out.flag("ConToSerial", connectToSerial_);
    out.text("ConSerial", connectSerial_);
    out.flag("LaunchDSO", alwaysLaunchDSO_);
    out.flag("LaunchAna", alwaysLaunchAna_);
    out.flag("AutoPrevImg", autoPreviewImage_);
    out.text("LastSavePath", lastSavePath_);
    out.text("LastCfgPath", lastCfgPath_);
    // UpdateSite is not written, so a value read from the file survives a save through the
    // untouched key.
    out.flag("Docked", useDocking_);
}
