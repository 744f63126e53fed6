// The simulated unit's text protocol, seen from a bare host on its bus socket.

#include "SimFixture.h"
#include "Text.h"

#include <cctype>
#include <fstream>
#include <sstream>

using namespace simtest;

namespace {

std::string fileText(const std::string& name)
{
    std::ifstream in(std::string(BW_SOURCE_DIR) + "/data/ComData/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool isNumber(const std::string& s)
{
    double v = 0;
    return nksim::parseNumber(s, v);
}

} // namespace

// What the program addresses by name, and the numbers initialisation uses, must
// be in both shipped definition files.
TEST(DefinitionFiles, NameEveryParameterTheProgramUses)
{
    const char* named[] = {
        "DSO.TriggerSource", "DSO.TriggerLevel", "DSO.TriggerSlope", "DSO.TriggerMode", "DSO.TriggerPosition",
        "DSO.RunStop", "DSO.HSpan", "DSO.NumPts", "DSO.Clear", "DSO.PreTrig", "DSO.State", "DSO.WindowStart",
        "DSO.WindowWidth", "DSO.CaptureWidth", "DSO.TriggerTime", "Spect.Enable", "Spect.CenterFreq",
        "Spect.DecRate", "Spect.WindowType", "Spect.AverageN", "Spect.PeakHold", "Spect.ClearPeak",
        "Filter.Reject60", "Filter.Reject50", "Filter.BWLimit", "Filter.BWType", "Filter.BWHighF",
        "Filter.BWLowF", "Inst.Clip", "Xfer.Enable", "Xfer.Ack", "HALEXT.INDEX", "HALEXT.FLOAT",
        "Sim.Scene", "Sim.Freq", "Sim.Ampl"};
    nksim::HopTable tables[2];
    const char* files[2] = {"A4630h0200.dat", "A4630h0100m2.dat"};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(tables[i].parse(fileText(files[i]), error)) << files[i] << ": " << error;
        for (const char* name : named) {
            const nksim::HopDef* d = tables[i].byName(name);
            ASSERT_NE(d, nullptr) << files[i] << " lacks " << name;
            EXPECT_FALSE(d->text) << name << " must be FLOATING";
        }
        // The software identification is a text: its version sits between "[" and "]".
        ASSERT_NE(tables[i].byName("System.SoftID"), nullptr);
        EXPECT_TRUE(tables[i].byName("System.SoftID")->text);
    }
    // Initialisation and restart use numbers, the same in both modes.
    for (int n : {1, 2, 11, 18, 19, 20, 22, 23, 25, 27})
        EXPECT_EQ(tables[0].byNumber(n)->name, tables[1].byNumber(n)->name) << n;
    EXPECT_EQ(tables[0].byNumber(11)->name, "System.Restart");
    EXPECT_EQ(tables[0].byNumber(27)->name, "Link.BaudRate");
    // The two firmware modes number their measuring parameters differently.
    EXPECT_NE(tables[0].byName("DSO.RunStop")->number, tables[1].byName("DSO.RunStop")->number);
}

// Fields that are not numbers, or numbers no field can hold, make a bad file.
TEST(DefinitionFiles, RefuseNumbersThatAreNotNumbers)
{
    const auto file = [](const std::string& numHops, const std::string& record) {
        return "[GENERAL]\nNumHops=" + numHops + "\n[HOPDATA]\nNum,Group,Member,Type,Access,NonVolatile,Min,Max\n" +
               record + "\n";
    };
    const std::string good = "1,A,B,FLOATING,READWRITE,NO,0,1";
    nksim::HopTable table;
    std::string error;
    ASSERT_TRUE(table.parse(file("1", good), error)) << error;
    const std::pair<std::string, std::string> bad[] = {
        {"99999999999", good}, {"", good}, {"nan", good},
        {"1", "nan,A,B,FLOATING,READWRITE,NO,0,1"}, {"1", "1e308,A,B,FLOATING,READWRITE,NO,0,1"},
        {"1", "inf,A,B,FLOATING,READWRITE,NO,0,1"}, {"1", "1.5,A,B,FLOATING,READWRITE,NO,0,1"},
        {"1", ",A,B,FLOATING,READWRITE,NO,0,1"},    {"1", "1,A,B,FLOATING,READWRITE,NO,-inf,1"},
        {"1", "1,A,B,FLOATING,READWRITE,NO,0,nan"}, {"1", "1,A,B,FLOATING,READWRITE,NO,0,1e999"},
        {"1", "1,A,B,FLOATING,READWRITE,NO,,1"},
    };
    for (const auto& [numHops, record] : bad)
        EXPECT_FALSE(table.parse(file(numHops, record), error)) << numHops << " / " << record;
}

TEST_F(SimTest, IdentifiesItselfAsTheInitialisationExpects)
{
    start(1);
    const std::string uid = host_.ask("?HS1");
    ASSERT_EQ(uid.size(), 18u);
    EXPECT_EQ(uid.front(), '"');
    EXPECT_EQ(uid.back(), '"');
    EXPECT_EQ(host_.ask("?HS2"), "\"NK-4630 [1.02] (1)\"");
    EXPECT_EQ(host_.ask(">HN20=2"), "OK");
    EXPECT_EQ(host_.ask(">HN19=0"), "OK");
    const std::pair<const char*, const char*> items[] = {
        {"2", "\"NK-4630\""}, {"3", "\"SN110001\""}, {"4", "\"HW [2.10]\""}};
    for (auto [item, text] : items) {
        EXPECT_EQ(host_.ask(">HN22=" + std::string(item)), "OK");
        EXPECT_EQ(host_.ask("?HN23"), "3") << item;
        EXPECT_EQ(host_.ask("?HS25"), text) << item;
    }
    EXPECT_EQ(host_.ask(">HN22=6"), "OK");   // a numeric item: no text
    EXPECT_EQ(host_.ask("?HN23"), "1");
    EXPECT_EQ(host_.ask("?HS25"), "Err=505");
    EXPECT_EQ(host_.ask("?HN18"), "3");
    EXPECT_EQ(read("System.SoftID"), "\"NK-4630 [1.02] (1)\"");
}

TEST_F(SimTest, AnswersErrorsForWhatItCannotDo)
{
    start(2);
    const std::pair<std::string, std::string> cases[] = {
        {"?HN999", "Err=502"},                                                // no such parameter
        {"XYZ", "Err=501"},                                                   // no such command
        {"?HN1", "Err=505"},                                                  // a text read as a number
        {">HS" + std::to_string(hop("DSO.TriggerLevel")) + "=\"1\"", "Err=505"},
        {">HN" + std::to_string(hop("DSO.State")) + "=1", "Err=504"},         // read-only
        {"?HN" + std::to_string(hop("Xfer.Ack")), "Err=504"},                 // write-only
        {">HN" + std::to_string(hop("DSO.TriggerLevel")) + "=abc", "Err=503"},
        {">HS12=\"unterminated", "Err=503"},
        {"?HNx", "Err=503"},
        {"PS5M", "Err=506"},
        {"PS1F99", "Err=506"},
        // Too short for its family: the head of a command and nothing more.
        {"P", "Err=501"},
        {"p", "Err=501"},
        {"?HS2:p", "\"NK-4630 [1.02] (2)\":Err=501"},
        {"?H", "Err=501"},
        {"?HN", "Err=503"},
        {">HN", "Err=503"},
        {">HS=", "Err=503"},
        {"?V", "Err=501"},
        {"?VS", "Err=503"},
        {"PS", "Err=503"},
        {"PL", "Err=503"},
        {"PA", "Err=503"},
        {"?VN903", "Err=502"},
    };
    for (const auto& [command, answer] : cases)
        EXPECT_EQ(host_.ask(command), answer) << command;
    EXPECT_EQ(read("System.ErrorCode"), "502");   // the last one
}

TEST_F(SimTest, ReadsBackWhatItHoldsAndAnswersGroupsFieldForField)
{
    start(2);
    EXPECT_EQ(write("System.LedBrightness", "150"), "OK");
    EXPECT_EQ(read("System.LedBrightness"), "100");            // clamped to its range
    EXPECT_EQ(write("System.LedBrightness", "42.4"), "OK");
    EXPECT_EQ(read("System.LedBrightness"), "42");             // a whole number
    EXPECT_EQ(write("DSO.TriggerPosition", "1.5"), "OK");
    EXPECT_EQ(read("DSO.TriggerPosition"), "1");
    EXPECT_EQ(write("DSO.TriggerPosition", "-0.2"), "OK");
    EXPECT_EQ(read("DSO.TriggerPosition"), "0");
    EXPECT_EQ(write("Filter.BWHighF", "0.1"), "OK");
    EXPECT_TRUE(isNumber(read("Filter.BWHighF")));

    // Texts come back quoted with inner quotes doubled.
    EXPECT_EQ(write("System.UnitName", "\"Bench \"\"A\"\": left\""), "OK");
    EXPECT_EQ(read("System.UnitName"), "\"Bench \"\"A\"\": left\"");

    // A group: one field per command, in order, errors in their place.
    const std::string group = ">HN" + std::to_string(hop("HALEXT.INDEX")) + "=3:>HN" +
                              std::to_string(hop("HALEXT.FLOAT")) + "=2.5:?HN" +
                              std::to_string(hop("HALEXT.FLOAT")) + ":?HN999:?HS2:?HN" +
                              std::to_string(hop("HALEXT.INDEX"));
    EXPECT_EQ(host_.ask(group), "OK:OK:2.5:Err=502:\"NK-4630 [1.02] (2)\":3");
}

// The line chosen on the simulator's command line is the unit's power-up line:
// a factory reset returns to it, not to the idle line.
TEST_F(SimTest, PowerUpValuesSetTheLineAndSurviveAFactoryReset)
{
    nksim::SimulatorOptions o = options(2);
    o.unit.powerUpValues = {{"Sim.Scene", 7}, {"Sim.Freq", 440}, {"Sim.Ampl", 2.5}};
    start(o);
    EXPECT_EQ(read("Sim.Scene"), "7");
    EXPECT_EQ(read("Sim.Freq"), "440");
    EXPECT_EQ(read("Sim.Ampl"), "2.5");
    EXPECT_EQ(write("Sim.Scene", "3"), "OK");
    EXPECT_EQ(write("System.Defaults", "1"), "OK");
    EXPECT_EQ(read("Sim.Scene"), "7");
}

TEST_F(SimTest, AnswersEveryParameterOfBothDefinitionFiles)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        TearDown();
        start(mode);
        for (const nksim::HopDef& d : nksim::hopTable(mode).all()) {
            if (d.name == "Info.ItemValue" || d.name == "Info.ItemText")
                continue;   // depend on the item selected (identification test)
            const std::string answer = host_.ask((d.text ? "?HS" : "?HN") + std::to_string(d.number));
            if (d.writeOnly)
                EXPECT_EQ(answer, "Err=504") << d.name;
            else if (d.text)
                EXPECT_TRUE(answer.size() >= 2 && answer.front() == '"' && answer.back() == '"') << d.name << answer;
            else
                EXPECT_TRUE(isNumber(answer)) << d.name << " " << answer;
        }
    }
}

TEST_F(SimTest, RunsProgramsAndReportsTheirVariables)
{
    start(2);
    // At power-up process 1 runs the measuring program from flash.
    EXPECT_EQ(host_.ask("?VN103"), "1");
    EXPECT_EQ(host_.ask("?VN100"), "1");
    EXPECT_EQ(host_.ask("PH1"), "OK");
    EXPECT_EQ(host_.ask("?VN103"), "2");
    const double pc = std::stod(host_.ask("?VN101"));
    EXPECT_EQ(host_.ask("PT1"), "OK");
    EXPECT_EQ(std::stod(host_.ask("?VN101")), pc + 1);
    EXPECT_EQ(host_.ask("?VN104"), "1");

    // Stack entries are of mixed kinds: exactly one of the four reads fits each.
    const int count = std::stoi(host_.ask("?VN102"));
    ASSERT_GT(count, 1);
    std::string kinds;
    for (int i = 0; i < count; ++i) {
        int fits = 0;
        for (char kind : std::string("NSAI")) {
            const std::string a = host_.ask(std::string("?V") + kind + std::to_string(110 + i));
            if (a != "Err=505") {
                ++fits;
                kinds += kind;
            }
        }
        EXPECT_EQ(fits, 1) << "stack position " << i;
    }
    EXPECT_NE(kinds.find('S'), std::string::npos);
    EXPECT_NE(kinds.find('N'), std::string::npos);
    EXPECT_EQ(host_.ask("?VN" + std::to_string(110 + count)), "Err=506");

    EXPECT_EQ(host_.ask("PR1"), "OK");
    EXPECT_EQ(host_.ask("?VN103"), "1");
    EXPECT_EQ(host_.ask("PX0"), "OK");
    EXPECT_EQ(host_.ask("?VN103"), "0");
    EXPECT_EQ(host_.ask("?VN102"), "0");

    // A RAM program: cleared, loaded in pieces, started.
    EXPECT_EQ(host_.ask("PS2M"), "Err=504");   // nothing loaded
    EXPECT_EQ(host_.ask("PC"), "OK");
    EXPECT_EQ(host_.ask("PL\"LD \"\"A\"\"\""), "OK");
    EXPECT_EQ(host_.ask("PL\";GO\""), "OK");
    EXPECT_EQ(host_.ask("PA5000"), "Err=506");
    EXPECT_EQ(host_.ask("PS2M"), "OK");
    EXPECT_EQ(host_.ask("?VN200"), "2");
    EXPECT_EQ(host_.ask("?VS210"), "\"LD \"\"A\"\";G\"");
    EXPECT_EQ(host_.ask("PC"), "Err=504");     // in use
}
