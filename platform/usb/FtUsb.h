#pragma once
// USB link layer: a small device library with the D2XX call shapes the
// communication layer relies on (list, open, purge, parameters, time-outs,
// write, queue status, read, close) and D2XX-style status numbers.
//
// Two sources of devices are listed, in this order:
//  1. FTDI USB-serial bridges (vendor 0x0403, the common product IDs) reached
//     through libftdi; the kernel's serial driver is detached while a device is
//     held and given back when it is closed.
//  2. Simulated units on a virtual bus: every listening Unix stream socket in
//     $XDG_RUNTIME_DIR/nk4630-usb/ (when unset: /tmp/nk4630-usb-<uid>/, provided
//     that folder is private to the user), sorted by name. The file name is the serial number, the description "NK-4630 Simulator".
//     Opening connects; bytes pass unchanged both ways; once the peer has closed,
//     FT_GetQueueStatus fails as it does for an unplugged device.
//
// Positions in the list are taken afresh by every call; a handle stays valid
// until FT_Close.

#include <cstdint>
#include <string>

using FT_STATUS = std::uint32_t;
using FT_HANDLE = std::uint32_t;   // 0 is never a valid handle

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_OTHER_ERROR = 18,
};

// Flags of FT_ListDevices.
constexpr std::uint32_t FT_LIST_NUMBER_ONLY = 0x80000000u;
constexpr std::uint32_t FT_LIST_BY_INDEX = 0x40000000u;
constexpr std::uint32_t FT_OPEN_BY_SERIAL_NUMBER = 1u;
constexpr std::uint32_t FT_OPEN_BY_DESCRIPTION = 2u;

// Masks of FT_Purge.
constexpr std::uint32_t FT_PURGE_RX = 1u;
constexpr std::uint32_t FT_PURGE_TX = 2u;

// Plain C functions, so that tests can interpose them at link time.
extern "C" {

// FT_LIST_NUMBER_ONLY: arg1 is a std::uint32_t* that receives the number of devices.
// FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER or | FT_OPEN_BY_DESCRIPTION: arg1 is the
// position (cast to a pointer-sized integer), arg2 a buffer of 256 characters that
// receives the NUL-terminated serial number or description.
FT_STATUS FT_ListDevices(void* arg1, void* arg2, std::uint32_t flags);
FT_STATUS FT_Open(int position, FT_HANDLE* handle);
FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask);
FT_STATUS FT_SetUSBParameters(FT_HANDLE handle, std::uint32_t inTransferSize, std::uint32_t outTransferSize);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeoutMs, std::uint32_t writeTimeoutMs);
FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t count, std::uint32_t* written);
FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t* waiting);
// Reads count bytes, waiting up to the read time-out for them; *got tells how many came.
FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t count, std::uint32_t* got);
FT_STATUS FT_Close(FT_HANDLE handle);

} // extern "C"

namespace bw::usb {
// The folder of the virtual bus (without a trailing separator).
std::string virtualBusFolder();
} // namespace bw::usb
