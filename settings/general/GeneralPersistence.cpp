// cls_GeneralSettings: the GEN_SETTINGS section.

#include "cls_GeneralSettings.h"
#include "SectionText.h"
#include "lMisc.h"

namespace {

using bw::cfg::flag;
using bw::cfg::read;

constexpr int kText = fil_CfgFile::TypeText;
constexpr int kInt = fil_CfgFile::TypeInteger;
constexpr int kReal = fil_CfgFile::TypeReal;

} // namespace

void cls_GeneralSettings::InitSettings(fil_CfgFile* file, const QString& section)
{
    if (!file)
        return;
    const auto text = [&](const char* key, int type, const QString& def) { return read(file, section, key, type, def); };
    const auto integer = [&](const char* key, std::int32_t def) {
        return lMisc_ValInt(text(key, kInt, lMisc_FormatInvariant(def)));
    };
    const auto boolean = [&](const char* key, bool def) { return lMisc_ValBool(text(key, kInt, flag(def))); };

    glassColour_ = integer("GlassColor", rgb(63, 63, 63));
    gridColour_ = integer("GridColor", rgb(127, 127, 127));
    traceColour_ = integer("TraceColour", rgb(0, 255, 0));
    scaleColour_ = integer("ScaleColour", rgb(127, 127, 127));
    scaleTextColour_ = integer("ScaleTextColour", rgb(207, 207, 207));
    borderColour_ = integer("BordorColor", rgb(0, 64, 128));
    filt60_ = boolean("Filt60Enable", false);
    filt50_ = boolean("Filt50Enable", false);
    filtBW_ = boolean("FiltBWEnable", false);
    filtType_ = integer("FiltBWType", 1);
    filtHighF_ = lMisc_Val(text("FiltBWHighF", kReal, QStringLiteral("1000")));
    filtLowF_ = lMisc_Val(text("FiltBWLowF", kReal, QStringLiteral("1000")));
    bmpExportMode_ = integer("BMPExportMode", 3);
    bmpCustomWidth_ = integer("BMPCustWidth", 1024);
    bmpCustomHeight_ = integer("BMPCustHeight", 768);
    connectToSerial_ = boolean("ConToSerial", false);
    connectSerial_ = text("ConSerial", kText, QStringLiteral("SN110000"));
    alwaysLaunchDSO_ = boolean("LaunchDSO", true);
    alwaysLaunchAna_ = boolean("LaunchAna", true);
    autoPreviewImage_ = boolean("AutoPrevImg", true);
    lastSavePath_ = text("LastSavePath", kText, QString());
    lastCfgPath_ = text("LastCfgPath", kText, QString());
    useDocking_ = boolean("Docked", true);
}

void cls_GeneralSettings::SaveSettings(fil_CfgFile* file, const QString& section) const
{
    if (!file)
        return;
    const auto put = [&](const char* key, int type, const QString& value) {
        file->ckelm_AddModifySetting(section, QString::fromLatin1(key), type, value);
    };
    put("GlassColor", kInt, lMisc_FormatInvariant(glassColour_));
    put("GridColor", kInt, lMisc_FormatInvariant(gridColour_));
    put("TraceColour", kInt, lMisc_FormatInvariant(traceColour_));
    put("ScaleColour", kInt, lMisc_FormatInvariant(scaleColour_));
    put("ScaleTextColour", kInt, lMisc_FormatInvariant(scaleTextColour_));
    put("BordorColor", kInt, lMisc_FormatInvariant(borderColour_));
    put("Filt60Enable", kInt, flag(filt60_));
    put("Filt50Enable", kInt, flag(filt50_));
    put("FiltBWEnable", kInt, flag(filtBW_));
    put("FiltBWType", kInt, lMisc_FormatInvariant(filtType_));
    put("FiltBWHighF", kReal, lMisc_FormatInvariant(filtHighF_));
    put("FiltBWLowF", kReal, lMisc_FormatInvariant(filtLowF_));
    put("BMPExportMode", kInt, lMisc_FormatInvariant(bmpExportMode_));
    put("BMPCustWidth", kInt, lMisc_FormatInvariant(bmpCustomWidth_));
    put("BMPCustHeight", kInt, lMisc_FormatInvariant(bmpCustomHeight_));
    put("ConToSerial", kInt, flag(connectToSerial_));
    put("ConSerial", kText, connectSerial_);
    put("LaunchDSO", kInt, flag(alwaysLaunchDSO_));
    put("LaunchAna", kInt, flag(alwaysLaunchAna_));
    put("AutoPrevImg", kInt, flag(autoPreviewImage_));
    put("LastSavePath", kText, lastSavePath_);
    put("LastCfgPath", kText, lastCfgPath_);
    put("Docked", kInt, flag(useDocking_));
}
