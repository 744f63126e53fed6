#pragma once
// Shared set-up of the comm tests: a temporary runtime folder with fixture
// definition files, a scripted UI service and the layer freshly initialised.

#include "HwcChannel.h"
#include "PeerSupport.h"

#include "ScriptedUi.h"


#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <vector>

// Texts in failure messages as text, not as arrays of characters.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace commtest {

// Six HOPs, records out of order, one with quoted fields.
inline const QByteArray kHopFile = "[GENERAL]\r\n"
                                   "NumHops=6\r\n"
                                   "\r\n"
                                   "[HOPDATA]\r\n"
                                   "Num,Group,Member,Kind,Access,Flag,Min,Max\r\n"
                                   "1,System,UnitID,STRING,READONLY,NO,0,0\r\n"
                                   "2,DSO,TriggerLevel,FLOATING,RW,YES,-10,10\r\n"
                                   "4,HALEXT,FLOAT,FLOATING,RW,NO,-1000,1000\r\n"
                                   "3, \"Halext\" , \"Index\" ,FLOATING,RW,NO,0,100\r\n"
                                   "5,Inst,Name,STRING,RW,NO,0,0\r\n"
                                   "6,Xfer,Ack,FLOATING,WRITEONLY,NO,0,255\r\n";

// The mode-2 file: the same and one HOP that only exists there.
inline const QByteArray kHopFileMode2 = QByteArray(kHopFile).replace("NumHops=6", "NumHops=7")
                                        + "7,Mode2,Only,FLOATING,RW,NO,0,1\r\n";

inline const QString kCrLf = QStringLiteral("\r\n");

// FT_Write calls as the link layer made them (byte counts), recorded by the
// link-time wrapper in the tests.
std::vector<std::uint32_t>& ftWrites();

// A unit as the layer relies on it: identification, HOP writes, the mode change
// (PS1F6 reboots into the new mode's change program) and restart (>HN11=1).
struct FakeUnit {
    QString model = "NK-4630 [1.02] (2)";
    QByteArray uid = "\"0123456789ABCDEF\"";
    int mode = 2;
    int item = 0;
    double halextFloat = 0;
    int nextMode = 0;

    Peer::Responder responder()
    {
        return [this](const QByteArray& line) -> std::optional<Step> {
            auto answer = [](const QByteArray& text) { return Step{{}, text + "\r"}; };
            if (line == "?HS1")
                return answer(uid);
            if (line == "?HS2")
                return answer("\"" + QString(model).replace("(2)", "(" + QString::number(mode) + ")").toLatin1() + "\"");
            if (line == "?HN23")
                return answer("3");
            if (line == "?HS25")
                return answer(item == 2 ? "\"Bench unit\"" : item == 3 ? "\"SN110001\"" : "\"HW [1.50]\"");
            if (line == "?HN18")
                return answer("7");
            if (line == "?HN2")
                return answer("2.5");
            if (line == "?HN4")
                return answer(QByteArray::number(halextFloat));
            if (line.startsWith(">HN22="))
                item = line.mid(6).toInt();
            if (line.startsWith(">HN4="))
                halextFloat = line.mid(5).toDouble();
            if (line == "PS1F6") { // the mode-change program reboots the unit
                nextMode = static_cast<int>(halextFloat) + 1;
                halextFloat = 1;
                return Step{{}, {}, true};
            }
            if (line == ">HN11=1") {
                if (nextMode)
                    mode = nextMode;
                return Step{{}, {}, true};
            }
            if (line.startsWith(">") || line.startsWith("P"))
                return answer("OK");
            return std::nullopt;
        };
    }
};

// The commands a USB initialisation sends, in order.
inline const QStringList kInitCommands{
    "?HS1", "?HS1", "?HS2", ">HN20=2", ">HN19=0", ">HN22=2", "?HN23", "?HS25",
    ">HN22=3", "?HN23", "?HS25", ">HN22=4", "?HN23", "?HS25", "?HN18",
};

class CommTest : public ::testing::Test {
protected:
    CommTest()
    {
        ui.setFallbackAnswer(bw::ui::Answer::No);
        Hwc_Initialize();
        Hwc_SetComDataFolder(runtime.comData());
        Hwc_SetFatalExit([this] { ++fatalExits; });
        runtime.writeComData("A4630h0200.dat", kHopFile);
        runtime.writeComData("A4630h0100m2.dat", kHopFileMode2);
        ftWrites().clear();
    }
    ~CommTest() override
    {
        Hwc_Shutdown();
        Hwc_SetFatalExit(nullptr);
    }

    // Opens an NK-4630 channel over USB to the unit with this serial number.
    std::int32_t openUsb(const QString& serial, const QString& extra = {})
    {
        QString error;
        const std::int32_t id = Hwc_ChannelOpen(HWC_DEVICE_NK4630, HWC_LINK_USB, "SERIAL=" + serial + kCrLf + extra, error);
        EXPECT_EQ(error, "");
        return id;
    }

    // An open channel made active without initialisation, for protocol tests.
    std::int32_t openActive(const QString& serial, const QString& extra = {})
    {
        const std::int32_t id = openUsb(serial, extra);
        if (id)
            x_Channel(id).active = true;
        return id;
    }

    TempRuntime runtime;
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    int fatalExits = 0;
};

} // namespace commtest
