#pragma once
// The models' own configuration sections: flags are written "1" or "0", and
// every key is read with its setting type and default text.

#include "fil_CfgFile.h"

#include <QString>

namespace bw::cfg {

inline QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The value text of `key`, or `defaultText` when the key is missing or stored with another type.
inline QString read(fil_CfgFile* file, const QString& section, const char* key, int type, const QString& defaultText)
{
    QString value;
    file->cfg_GetSetting(section, QString::fromLatin1(key), type, value, defaultText);
    return value;
}

} // namespace bw::cfg
