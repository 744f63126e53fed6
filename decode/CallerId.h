#pragma once
// Caller-ID messages as the line carries them between the first two rings (or
// to an off-hook set): a message type byte, a length byte, the body and a
// checksum that makes all bytes add up to 0 modulo 256. Single data message
// format (SDMF: date and time, then the number) and multiple data message format
// (MDMF: parameters of type, length and value).

#include <cstdint>
#include <string>
#include <vector>

namespace bw::decode {

struct CallerIdParameter {
    int type = 0;
    std::string name;  // "Date and time", "Number", "Name", ...
    std::string value; // as shown: "12/12 15:30", "5551234567", "Private", ...
};

struct CallerIdFrame {
    int type = -1;   // message type byte, -1 when none was received
    int length = -1; // length byte, -1 when not received
    std::vector<std::uint8_t> bytes; // as received: type, length, body, checksum
    bool complete = false;           // length + 3 bytes received
    bool checksumOk = false;         // complete, and the bytes sum to 0
    std::vector<CallerIdParameter> parameters;
};

// The message types a caller-ID decoder starts a message at: 0x80 (MDMF call
// setup), 0x82 (MDMF message waiting), 0x04 (SDMF call setup), 0x06 (SDMF
// message waiting).
bool IsCallerIdMessageType(std::uint8_t type);
// "MDMF call setup", "SDMF message waiting", ... ("message type 0xNN" otherwise).
std::string CallerIdTypeName(int type);

// Frames the bytes received from the message type on: takes at most length + 3
// bytes, checks the sum and reads the parameters of what arrived (a message cut
// short keeps the parameters it holds whole).
CallerIdFrame FrameCallerIdMessage(const std::vector<std::uint8_t>& received);

// The message bytes for a body (type, length, body, checksum): what a line
// sends, for tests and tools.
std::vector<std::uint8_t> BuildCallerIdMessage(std::uint8_t type, const std::vector<std::uint8_t>& body);
// One MDMF parameter: type, length, value.
void AppendMdmfParameter(std::vector<std::uint8_t>& body, std::uint8_t type, const std::string& value);

} // namespace bw::decode
