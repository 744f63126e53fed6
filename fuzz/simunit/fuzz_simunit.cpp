// The simulated unit's command side on arbitrary bytes from a host: every
// command line gets one answer line with one field per command of the line,
// and where the host's writes end must not matter.
//
// Input: byte 0 bit 0 chooses the mode the unit starts in (1 or 2); bytes 1 to
// 8 are the lengths of the successive writes of the split run, used in turn (0
// stands for 4096); the rest is what the host sends. The measuring side only
// keeps the values it is given: the commands are under test, not the signals.

#include "Unit.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHead = 9;

class KeepingInstrument : public nksim::Instrument {
public:
    bool write(const std::string& hop, double value, double& accepted, int& error) override
    {
        if (hop.rfind("DSO.", 0) != 0 && hop.rfind("Spect.", 0) != 0)
            return false;
        values_[hop] = accepted = value;
        error = 0;
        return true;
    }
    bool read(const std::string& hop, double& value) override
    {
        const auto it = values_.find(hop);
        if (it == values_.end())
            return false;
        value = it->second;
        return true;
    }
    void run(std::uint64_t, std::vector<nksim::Record>&) override {}

private:
    std::map<std::string, double> values_;
};

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_simunit: %s\n", what);
    std::abort();
}

// The fields of a line: split at ":" outside double quotes.
std::size_t fieldCount(const std::string& line)
{
    std::size_t fields = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            ++fields;
    }
    return fields;
}

// The command lines in the host's bytes: each ends with CR, line feeds do not
// count, a line of blanks is no command. Bytes after the last CR are no line yet.
std::vector<std::string> commandLines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r') {
            if (line.find_first_not_of(' ') != std::string::npos)
                lines.push_back(line);
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    return lines;
}

std::vector<std::uint8_t> run(int mode, const std::uint8_t* data, std::size_t size, const std::uint8_t* writes)
{
    nksim::UnitOptions options;
    options.mode = mode;
    options.makeInstrument = [] { return std::make_unique<KeepingInstrument>(); };
    nksim::Unit unit(options, 0);
    unit.attach(nksim::Port::Usb);
    for (std::size_t at = 0, write = 0; at < size; ++write) {
        std::size_t n = size;
        if (writes) {
            const std::uint8_t chosen = writes[write % 8];
            n = chosen == 0 ? 4096 : chosen;
        }
        n = std::min(n, size - at);
        unit.receive(nksim::Port::Usb, data + at, n, 0);
        at += n;
    }
    return unit.takeOutput(nksim::Port::Usb, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHead)
        return 0;
    const int mode = (data[0] & 1) ? 2 : 1;
    const std::uint8_t* stream = data + kHead;
    const std::size_t length = size - kHead;

    const std::vector<std::uint8_t> whole = run(mode, stream, length, nullptr);
    check(run(mode, stream, length, data + 1) == whole, "the answers to split writes differ from those to one write");

    // One answer line per command line, one field per command.
    const std::vector<std::string> commands = commandLines(stream, length);
    std::vector<std::string> answers;
    std::string answer;
    for (std::uint8_t b : whole) {
        if (b == '\r') {
            answers.push_back(answer);
            answer.clear();
        } else {
            answer += static_cast<char>(b);
        }
    }
    check(answer.empty(), "an answer without its CR");
    check(answers.size() == commands.size(), "not one answer per command line");
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const bool tooLong = commands[i].size() > 1024;
        check(fieldCount(answers[i]) == (tooLong ? 1 : fieldCount(commands[i])),
              "not one answer field per command of the line");
    }
    return 0;
}
