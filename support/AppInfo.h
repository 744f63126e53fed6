#pragma once
// The program's name, version and maker, as shown in windows, written into
// configuration files and compared by the update check.

#include <QString>

namespace bw::app_info {

inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 47;

inline QString productName() { return QStringLiteral("NK-4630 Instrument Suite"); }
inline QString makerName() { return QStringLiteral("Nardek Instruments"); }
// The maker's web site: the splash link and the Help menu open it.
inline QString makerWebSite() { return QStringLiteral("https://www.nardek.com"); }

} // namespace bw::app_info
