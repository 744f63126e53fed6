#pragma once
// The folders through which units that are not real FTDI devices attach:
//   "nk4630-usb": the virtual USB bus, one listening Unix socket per unit;
//   "nk4630-com": links COM<n> to serial ports or pseudo-terminals.
// Each is $XDG_RUNTIME_DIR/<name>, or /tmp/<name>-<uid> when that variable is unset.

#include <string>

namespace bw::unitfolders {

inline constexpr char kUsbBus[] = "nk4630-usb";
inline constexpr char kComLinks[] = "nk4630-com";

// The folder for `name` (without a trailing separator).
std::string folder(const std::string& name);

// True when the folder came from XDG_RUNTIME_DIR, or when the /tmp fallback is a
// folder (not a link to one) of this user that no one else may write to: in the
// shared /tmp another user could otherwise plant a "unit".
bool isTrusted(const std::string& name);

// True for a folder (not a link) owned by this user and writable by nobody else.
bool isPrivateFolder(const std::string& path);

} // namespace bw::unitfolders
