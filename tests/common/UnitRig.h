#pragma once
// What the tests and the benchmark that run against a simulated unit set up the
// way the program does: the hardware layer on a private copy of the HOP
// definition files, and the three models linked to the communication object.

#include "Hwc.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace bwtest {

// Copies the definition files beside the program into `folder`/ComData (where the
// communication dump lands too) and starts the hardware layer on them.
inline bool StartHardwareLayer(const QString& folder)
{
    const QString comData = folder + "/ComData";
    if (!QDir().mkpath(comData))
        return false;
    for (const QString file : {"A4630h0100m2.dat", "A4630h0200.dat"})
        if (!QFile::copy(QCoreApplication::applicationDirPath() + "/ComData/" + file, comData + "/" + file))
            return false;
    Hwc_SetComDataFolder(comData);
    Hwc_Initialize();
    return true;
}

// The three models linked both ways to the communication object.
inline void LinkToComm(cls_KelmComm& comm, cls_GeneralSettings& settings, cls_DSO& dso, cls_SpectAna& analyzer)
{
    settings.LinkCommObject(&comm);
    dso.LinkCommObject(&comm);
    analyzer.LinkCommObject(&comm);
    comm.LinkClass(&dso);
    comm.LinkClass(&analyzer);
    comm.LinkClass(&settings);
}

// The models as a first start leaves them (no settings file), linked both ways
// to the communication object.
inline void LinkModels(cls_KelmComm& comm, cls_GeneralSettings& settings, cls_DSO& dso, cls_SpectAna& analyzer)
{
    fil_CfgFile none;
    settings.InitSettings(&none, "GEN_SETTINGS");
    dso.InitSettings(&none, "DSO_SETTINGS");
    analyzer.InitSettings(&none, "SPECT_SETTINGS");
    LinkToComm(comm, settings, dso, analyzer);
}

} // namespace bwtest
