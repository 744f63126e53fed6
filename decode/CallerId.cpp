/*
 * Decodes and encodes caller-ID messages. FrameCallerIdMessage cuts the received bytes to one
 * message, checks the sum, and hands the body to readMdmf or readSdmf. Those readers turn each
 * field into a named CallerIdParameter, using the shared formatters text, dateTime and absence.
 * BuildCallerIdMessage and AppendMdmfParameter assemble the same layout in reverse, and any bytes
 * they build frame back with a good checksum.
 */
#include "CallerId.h"

#include <algorithm>
#include <cstdio>

namespace bw::decode {

namespace {

// Printable text as it stands, any other byte as \xNN.
std::string text(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[i];
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            // A carriage return, for example, comes out as the four characters \x0D.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// "MMDDHHMM" as "MM/DD HH:MM"; anything else as received.
std::string dateTime(const std::uint8_t* data, std::size_t size)
{
    // Only exactly eight digits are reformatted; "12121530" becomes "12/12 15:30".
    bool digits = size == 8;
    for (std::size_t i = 0; digits && i < size; ++i)
        digits = data[i] >= '0' && data[i] <= '9';
    if (!digits)
        return text(data, size);
    const std::string s(reinterpret_cast<const char*>(data), size);
    return s.substr(0, 2) + '/' + s.substr(2, 2) + ' ' + s.substr(4, 2) + ':' + s.substr(6, 2);
}

// Reason for an absent number or name: 'O' out of area (unavailable), 'P' private.
std::string absence(const std::uint8_t* data, std::size_t size)
{
    if (size == 1 && data[0] == 'O')
        return "Unavailable (O)";
    if (size == 1 && data[0] == 'P')
        return "Private (P)";
    if (size == 1 && data[0] == 'C')
        return "Public telephone (C)";
    return text(data, size);
}

std::string hexByte(int value)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", value & 0xFF);
    return hex;
}

CallerIdParameter mdmfParameter(int type, const std::uint8_t* data, std::size_t size)
{
    CallerIdParameter p;
    p.type = type;
    switch (type) {
    case 0x01:
        p.name = "Date and time";
        p.value = dateTime(data, size);
        break;
    case 0x02:
        p.name = "Number";
        p.value = text(data, size);
        break;
    case 0x03:
        p.name = "Called number";
        p.value = text(data, size);
        break;
    case 0x04:
        p.name = "Number absent";
        p.value = absence(data, size);
        break;
    case 0x07:
        p.name = "Name";
        p.value = text(data, size);
        break;
    case 0x08:
        p.name = "Name absent";
        p.value = absence(data, size);
        break;
    case 0x0B:
        p.name = "Message waiting";
        // Only a single 0xFF or 0x00 byte is named; anything else is shown as text.
        p.value = size == 1 && data[0] == 0xFF ? "on" : size == 1 && data[0] == 0x00 ? "off" : text(data, size);
        break;
    case 0x11:
        p.name = "Call type";
        p.value = size == 1 && data[0] == 0x01   ? "voice call"
                  : size == 1 && data[0] == 0x02 ? "ring-back-when-free call"
                  : size == 1 && data[0] == 0x81 ? "message waiting call"
                                                 : text(data, size);
        break;
    default:
        p.name = "Parameter " + hexByte(type);
        p.value = text(data, size);
        break;
    }
    return p;
}

void readMdmf(const std::uint8_t* body, std::size_t size, std::vector<CallerIdParameter>& out)
{
    std::size_t i = 0;
    // Two bytes are needed for type and length before a parameter can be read.
    while (i + 2 <= size) {
        const int type = body[i];
        const std::size_t length = body[i + 1];
        // With size 10 and a parameter at i = 6 of length 5, 6 + 2 + 5 = 13 > 10, so reading stops
        // and the parameters before it are kept.
        if (i + 2 + length > size)
            return; // cut short: only whole parameters
        out.push_back(mdmfParameter(type, body + i + 2, length));
        i += 2 + length;
    }
}

void readSdmf(int type, const std::uint8_t* body, std::size_t size, std::vector<CallerIdParameter>& out)
{
    if (type == 0x06) {
        CallerIdParameter p;
        // Reported under the MDMF message-waiting type so both formats read the same way.
        p.type = 0x0B;
        p.name = "Message waiting";
        const bool on = size == 3 && body[0] == 0x42 && body[1] == 0x42 && body[2] == 0x42;
        const bool off = size == 3 && body[0] == 0x6F && body[1] == 0x6F && body[2] == 0x6F;
        p.value = on ? "on" : off ? "off" : text(body, size);
        out.push_back(p);
        return;
    }
    // The first eight bytes are the date and time; any remainder is the number, or a single 'O' or
    // 'P' absence reason.
    if (size >= 8)
        out.push_back({0x01, "Date and time", dateTime(body, 8)});
    if (size > 8) {
        const std::size_t rest = size - 8;
        if (rest == 1 && (body[8] == 'O' || body[8] == 'P'))
            out.push_back({0x04, "Number absent", absence(body + 8, 1)});
        else
            out.push_back({0x02, "Number", text(body + 8, rest)});
    }
}

} // namespace

bool IsCallerIdMessageType(std::uint8_t type)
{
    return type == 0x80 || type == 0x82 || type == 0x04 || type == 0x06;
}

std::string CallerIdTypeName(int type)
{
    switch (type) {
    case 0x80: return "MDMF call setup";
    case 0x82: return "MDMF message waiting";
    case 0x04: return "SDMF call setup";
    case 0x06: return "SDMF message waiting";
    default: return "message type " + hexByte(type);
    }
}

CallerIdFrame FrameCallerIdMessage(const std::vector<std::uint8_t>& received)
{
    CallerIdFrame f;
    if (received.empty())
        return f;
    f.type = received[0];
    if (received.size() >= 2)
        f.length = received[1];
    // Type, length and checksum add three bytes to the body. With no length byte yet, whole is 0
    // and everything received is kept.
    const std::size_t whole = f.length >= 0 ? static_cast<std::size_t>(f.length) + 3 : 0;
    f.bytes.assign(received.begin(),
                   received.begin() + static_cast<std::ptrdiff_t>(whole ? std::min(whole, received.size()) : received.size()));
    f.complete = whole > 0 && f.bytes.size() == whole;
    if (f.complete) {
        unsigned sum = 0;
        for (std::uint8_t b : f.bytes)
            sum += b;
        // For type 0x04 with an empty body: 0x04 + 0x00 + 0xFC = 0x100, which is 0 modulo 256.
        f.checksumOk = (sum & 0xFF) == 0;
    }
    if (f.length < 0)
        return f;
    // When complete, bytes.size() − 2 is length + 1, so the minimum drops the checksum byte.
    const std::size_t bodySize = std::min(static_cast<std::size_t>(f.length), f.bytes.size() - 2);
    const std::uint8_t* body = f.bytes.data() + 2;
    if (f.type == 0x80 || f.type == 0x82)
        readMdmf(body, bodySize, f.parameters);
    else if ((f.type == 0x04 || f.type == 0x06) && (f.complete || f.type == 0x04))
        readSdmf(f.type, body, f.complete ? bodySize : std::min<std::size_t>(bodySize, 8), f.parameters);
    return f;
}

std::vector<std::uint8_t> BuildCallerIdMessage(std::uint8_t type, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> msg;
    msg.reserve(body.size() + 3);
    msg.push_back(type);
    msg.push_back(static_cast<std::uint8_t>(body.size()));
    for (std::uint8_t b : body)
        msg.push_back(b);
    unsigned sum = 0;
    for (std::uint8_t b : msg)
        sum += b;
    // The two's-complement of the sum makes the whole message add up to 0 modulo 256.
    msg.push_back(static_cast<std::uint8_t>((0x100 - (sum & 0xFF)) & 0xFF));
    return msg;
}

void AppendMdmfParameter(std::vector<std::uint8_t>& body, std::uint8_t type, const std::string& value)
{
    body.push_back(type);
    // The length byte holds value.size() cast to one byte.
    body.push_back(static_cast<std::uint8_t>(value.size()));
    body.insert(body.end(), value.begin(), value.end());
}

} // namespace bw::decode
