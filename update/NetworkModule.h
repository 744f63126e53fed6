#pragma once
// The update check's transfer over Qt Network lives in a module of its own
// (benchware-network.so), loaded when a check first needs it: Qt Network and
// what it brings along (Kerberos, the proxy look-up) are no part of the
// program's start.

#include "VersionTransfer.h"

#include <QStringList>

#include <memory>

namespace bw::update {

// The module's file name and the one function it exports, which makes a
// NetworkTransfer (the caller owns it).
inline constexpr char kNetworkModuleFile[] = "benchware-network.so";
inline constexpr char kNetworkModuleEntry[] = "bw_update_MakeNetworkTransfer";

// Where the module is looked for, in order: beside the program (a build tree),
// the private library folder of the prefix the program runs from, the one the
// build was configured for.
QStringList NetworkModuleFolders();

// The transfer made by the first module found in `folders` (loaded once and
// kept for the rest of the run). When none loads, a transfer whose every
// request fails, saying why.
std::unique_ptr<VersionTransfer> LoadNetworkTransfer(const QStringList& folders = NetworkModuleFolders());

} // namespace bw::update
