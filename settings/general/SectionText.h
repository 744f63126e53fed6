#pragma once
// The models' own configuration sections. Numbers are written as general
// numeric text with a point as decimal separator, flags as "1" or "0"; every key
// is read with its setting type and default text, numbers by the leading-number
// rule (integers rounded halves to even, flags true when not 0).

#include "fil_CfgFile.h"
#include "lMisc.h"

#include <QString>

#include <cstdint>

namespace bw::cfg {

// Writes the keys of one section in the order they are given: either adding or
// replacing them (settings sections) or appending them to a section added anew
// (data sections).
class SectionWriter {
public:
    static SectionWriter settings(fil_CfgFile& file, const QString& section)
    {
        return SectionWriter(file, section, false);
    }
    static SectionWriter newSection(fil_CfgFile& file, const QString& section)
    {
        file.ckelm_AddSection(section);
        return SectionWriter(file, section, true);
    }

    void real(const char* key, double value) { put(key, fil_CfgFile::TypeReal, lMisc_FormatInvariant(value)); }
    void integer(const char* key, std::int64_t value)
    {
        put(key, fil_CfgFile::TypeInteger, lMisc_FormatInvariant(value));
    }
    void flag(const char* key, bool on)
    {
        put(key, fil_CfgFile::TypeInteger, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void text(const char* key, const QString& value) { put(key, fil_CfgFile::TypeText, value); }
    void data(const char* key, const QString& packed) { put(key, fil_CfgFile::TypeMultiLine, packed); }

private:
    SectionWriter(fil_CfgFile& file, const QString& section, bool append)
        : file_(file), section_(section), append_(append)
    {
    }

    void put(const char* key, int type, const QString& value)
    {
        const QString name = QString::fromLatin1(key);
        if (append_)
            file_.cfg_InsertNewSetting(section_, name, type, value);
        else
            file_.ckelm_AddModifySetting(section_, name, type, value);
    }

    fil_CfgFile& file_;
    QString section_;
    bool append_;
};

// Reads the keys of one section; a key that is missing or stored with another
// type gives its default text.
class SectionReader {
public:
    SectionReader(fil_CfgFile& file, const QString& section) : file_(file), section_(section) {}

    double real(const char* key, const QString& defaultText = {})
    {
        return lMisc_Val(get(key, fil_CfgFile::TypeReal, defaultText));
    }
    std::int32_t integer(const char* key, const QString& defaultText)
    {
        return lMisc_ValInt(get(key, fil_CfgFile::TypeInteger, defaultText));
    }
    bool flag(const char* key, const QString& defaultText)
    {
        return lMisc_ValBool(get(key, fil_CfgFile::TypeInteger, defaultText));
    }
    QString text(const char* key, const QString& defaultText = {})
    {
        return get(key, fil_CfgFile::TypeText, defaultText);
    }
    QString data(const char* key) { return get(key, fil_CfgFile::TypeMultiLine, {}); }

private:
    QString get(const char* key, int type, const QString& defaultText)
    {
        QString value;
        file_.cfg_GetSetting(section_, QString::fromLatin1(key), type, value, defaultText);
        return value;
    }

    fil_CfgFile& file_;
    QString section_;
};

} // namespace bw::cfg
