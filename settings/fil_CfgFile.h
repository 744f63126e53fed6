#pragma once
// The configuration-file format of settings.dat and of the *.cfg files: an
// ordered list of named sections, each an ordered list of typed settings, read
// from and written to a line-oriented 8-bit text file with CR LF line endings.
//
// File syntax, as written:
//   header lines (verbatim, as many as cfg_SetNumHeaderLines says)
//   [SECTION]
//   2 Name=value              types 1, 2, 3; a value with a space is put in "..."
//   4 Name                    type 4, multi-line text, followed by one
//   5first line of the value  "5" line per line of the value
// The reader also takes blank lines, comment lines (any line not starting with
// "[" or a digit 1 to 5; lines starting with a blank), "*" comments on lines of
// type 1 to 4, blanks around names and "=", and repeated sections (merged).
//
// Section and setting indexes start at 1. Name comparisons are exact.

#include <QList>
#include <QString>

class fil_CfgFile {
public:
    static constexpr int TypeText = 1;
    static constexpr int TypeInteger = 2;
    static constexpr int TypeReal = 3;
    static constexpr int TypeMultiLine = 4;

    // Replaces header text and sections by the file's content. On failure the
    // message lands in errorText and the last error; sections read before the
    // failing line stay.
    bool ckelm_ReadConfigFile(const QString& path, QString& errorText);
    // Writes header and sections. An existing file is replaced only when
    // `overwrite` is set or the user agrees; the new content goes to a temporary
    // file in the same folder that then takes the target's place, so a failed
    // write leaves the old file as it was. On failure errorText holds the message.
    bool ckelm_WriteConfigFile(const QString& path, QString& errorText, bool overwrite);

    void cfg_SetNumHeaderLines(int count) { numHeaderLines_ = count; }
    void cfg_SetHeader(const QString& text) { header_ = text; }
    QString cfg_GetHeader() const { return header_; }
    QString cfg_GetLastError() const { return lastError_; }

    // The value of a setting of that name and type: true. Otherwise value =
    // defaultValue and false (a name stored with another type sets the last error).
    bool cfg_GetSetting(const QString& section, const QString& name, int type, QString& value,
                        const QString& defaultValue);
    // Sets a setting, creating the section or setting when missing. True when an
    // existing setting was changed (in place, also when its type changes), false
    // when one was added.
    bool ckelm_AddModifySetting(const QString& section, const QString& name, int type, const QString& value);
    // Appends a setting to an existing section; false for a missing section or a
    // name that is present with any type.
    bool cfg_InsertNewSetting(const QString& section, const QString& name, int type, const QString& value);
    // Appends a line to a setting's value (joined by CR LF unless the value is empty).
    bool cfg_AddMultiLineText(const QString& section, const QString& name, const QString& line);
    bool ckelm_ChangeSetting(const QString& section, const QString& name, int type, const QString& value);
    bool ckelm_AddSection(const QString& name);
    bool ckelm_DeleteSection(const QString& name);
    void ckelm_DeleteSetting(const QString& section, const QString& name);

    // Index of the section, or -1.
    int ckelm_FindSection(const QString& name) const;
    // The name that sorts last by character codes (the first on ties) and its
    // index; empty text and -1 without sections.
    QString ckelm_FindMaxSection(int& index) const;
    int ckelm_GetNumSections() const { return static_cast<int>(sections_.size()); }
    QString ckelm_GetSectionName(int sectionIndex) const;
    int ckelm_GetNumSettings(int sectionIndex) const;
    QString ckelm_GetSettingName(int sectionIndex, int settingIndex) const;
    QString ckelm_GetSettingValue(int sectionIndex, int settingIndex, const QString& defaultValue) const;
    int ckelm_GetSettingType(int sectionIndex, int settingIndex) const;

private:
    struct Setting {
        QString name;
        int type = 0;
        QString value;
    };
    struct Section {
        QString name;
        QList<Setting> settings;
    };

    Section* section(const QString& name);
    const Setting* settingAt(int sectionIndex, int settingIndex) const;
    static qsizetype settingIndex(const Section& section, const QString& name);
    QByteArray serialize() const;

    QString header_;
    int numHeaderLines_ = 0;
    QList<Section> sections_;
    QString lastError_;
};
