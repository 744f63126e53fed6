/*
 * Keeps a configuration as an ordered list of named sections, each an ordered list of settings
 * with a name, a numeric type and a text value, and reads and writes it as a text file. The file
 * has a fixed number of header lines, then bracketed section lines and setting lines whose first
 * character is the type digit; a type 4 line opens a multi-line setting and the type 5 lines after
 * it add its lines. The ckelm_ accessors address sections and settings by 1-based index, returning
 * -1, empty text or the default when out of range. Failures set lastError_.
 */
#include "fil_CfgFile.h"

#include "UiService.h"
#include "lFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {

// The line end written between lines and used to join the lines of a multi-line value.
const QString kCrLf = QStringLiteral("\r\n");

QString withoutBlanks(QString text)
{
    // Removes every space and tab, not only the ends: " Max Rate " becomes "MaxRate".
    text.remove(u' ');
    text.remove(u'\t');
    return text;
}

QString cutAtComment(const QString& line)
{
    // A '*' starts a comment: "1 A=5 *note" keeps "1 A=5 "; the first star counts even inside
    // quotes.
    const qsizetype star = line.indexOf(u'*');
    return star < 0 ? line : line.left(star);
}

} // namespace

// ---------------------------------------------------------------------------
// Sections and settings

fil_CfgFile::Section* fil_CfgFile::section(const QString& name)
{
    // Converts the 1-based index from ckelm_FindSection to a position in sections_; the pointer
    // holds only until sections_ changes.
    const int index = ckelm_FindSection(name);
    return index < 0 ? nullptr : &sections_[index - 1];
}

qsizetype fil_CfgFile::settingIndex(const Section& section, const QString& name)
{
    // The first setting with exactly this name; QString comparison is case-sensitive.
    for (qsizetype i = 0; i < section.settings.size(); ++i)
        if (section.settings[i].name == name)
            return i;
    return -1;
}

const fil_CfgFile::Setting* fil_CfgFile::settingAt(int sectionIndex, int settingIndex) const
{
    if (sectionIndex < 1 || sectionIndex > sections_.size())
        return nullptr;
    const auto& settings = sections_[sectionIndex - 1].settings;
    if (settingIndex < 1 || settingIndex > settings.size())
        return nullptr;
    return &settings[settingIndex - 1];
}

bool fil_CfgFile::cfg_GetSetting(const QString& sectionName, const QString& name, int type, QString& value,
                                 const QString& defaultValue)
{
    // value holds the default on every failed path. A missing section or setting returns false
    // without touching lastError_; only a type mismatch records one.
    value = defaultValue;
    const Section* s = section(sectionName);
    if (!s)
        return false;
    const qsizetype i = settingIndex(*s, name);
    if (i < 0)
        return false;
    if (s->settings[i].type != type) {
        lastError_ = QStringLiteral("Setting ") + sectionName + u':' + name + QStringLiteral(" Not Found");
        return false;
    }
    value = s->settings[i].value;
    return true;
}

bool fil_CfgFile::ckelm_AddModifySetting(const QString& sectionName, const QString& name, int type,
                                         const QString& value)
{
    // Returns true only when an existing setting was changed; adding one, in a new section or an
    // existing one, returns false.
    Section* s = section(sectionName);
    if (!s) {
        sections_.append(Section{sectionName, {}});
        // The section just appended is found by name, so the insert lands in it.
        cfg_InsertNewSetting(sectionName, name, type, value);
        return false;
    }
    const qsizetype i = settingIndex(*s, name);
    if (i < 0) {
        s->settings.append(Setting{name, type, value});
        return false;
    }
    // The type is replaced together with the value, unlike ckelm_ChangeSetting, which needs the
    // type to match.
    s->settings[i].type = type;
    s->settings[i].value = value;
    return true;
}

bool fil_CfgFile::cfg_InsertNewSetting(const QString& sectionName, const QString& name, int type,
                                       const QString& value)
{
    Section* s = section(sectionName);
    // A missing section fails without an error text; a duplicate name is refused and the old value
    // kept.
    if (!s)
        return false;
    if (settingIndex(*s, name) >= 0) {
        lastError_ = sectionName + u':' + name + QStringLiteral(" already exists");
        return false;
    }
    s->settings.append(Setting{name, type, value});
    return true;
}

bool fil_CfgFile::cfg_AddMultiLineText(const QString& sectionName, const QString& name, const QString& line)
{
    Section* s = section(sectionName);
    const qsizetype i = s ? settingIndex(*s, name) : -1;
    if (i < 0) {
        lastError_ = QStringLiteral("MultiLine Setting ") + sectionName + u':' + name + QStringLiteral(" doesn't exist");
        return false;
    }
    QString& value = s->settings[i].value;
    // The first line replaces an empty value and later lines follow a CRLF: adding "a" then "b"
    // gives "a\r\nb".
    value = value.isEmpty() ? line : value + kCrLf + line;
    return true;
}

bool fil_CfgFile::ckelm_ChangeSetting(const QString& sectionName, const QString& name, int type,
                                      const QString& value)
{
    Section* s = section(sectionName);
    const qsizetype i = s ? settingIndex(*s, name) : -1;
    // Nothing is created: the setting must already exist with the same type.
    if (i < 0 || s->settings[i].type != type) {
        lastError_ = sectionName + u':' + name + QStringLiteral(" couldn't be located");
        return false;
    }
    s->settings[i].value = value;
    return true;
}

bool fil_CfgFile::ckelm_AddSection(const QString& name)
{
    // ckelm_FindSection returns -1 or an index from 1, so > 0 means found.
    if (ckelm_FindSection(name) > 0) {
        lastError_ = QStringLiteral("Section ") + name + QStringLiteral(" already exists");
        return false;
    }
    sections_.append(Section{name, {}});
    return true;
}

bool fil_CfgFile::ckelm_DeleteSection(const QString& name)
{
    const int index = ckelm_FindSection(name);
    if (index < 0)
        return false;
    // Later sections move down one index, so 1-based indices held by callers shift.
    sections_.removeAt(index - 1);
    return true;
}

void fil_CfgFile::ckelm_DeleteSetting(const QString& sectionName, const QString& name)
{
    Section* s = section(sectionName);
    const qsizetype i = s ? settingIndex(*s, name) : -1;
    // Nothing happens, and no error is set, when the section or setting is missing.
    if (i >= 0)
        s->settings.removeAt(i);
}

int fil_CfgFile::ckelm_FindSection(const QString& name) const
{
    for (qsizetype i = 0; i < sections_.size(); ++i)
        if (sections_[i].name == name)
            return static_cast<int>(i) + 1;
    return -1;
}

QString fil_CfgFile::ckelm_FindMaxSection(int& index) const
{
    // An empty list leaves index -1 and returns empty text. Ties keep the earlier section, since
    // only a strictly greater name replaces it: for B, a, a the result is a at index 2.
    index = -1;
    QString max;
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        // QString compares UTF-16 code units one by one, as the names' character codes.
        if (index < 0 || sections_[i].name > max) {
            max = sections_[i].name;
            index = static_cast<int>(i) + 1;
        }
    }
    return max;
}

QString fil_CfgFile::ckelm_GetSectionName(int sectionIndex) const
{
    if (sectionIndex < 1 || sectionIndex > sections_.size())
        return {};
    return sections_[sectionIndex - 1].name;
}

int fil_CfgFile::ckelm_GetNumSettings(int sectionIndex) const
{
    // -1 marks an index out of range; a section with no settings gives 0.
    if (sectionIndex < 1 || sectionIndex > sections_.size())
        return -1;
    return static_cast<int>(sections_[sectionIndex - 1].settings.size());
}

QString fil_CfgFile::ckelm_GetSettingName(int sectionIndex, int settingIndex) const
{
    const Setting* s = settingAt(sectionIndex, settingIndex);
    return s ? s->name : QString();
}

QString fil_CfgFile::ckelm_GetSettingValue(int sectionIndex, int settingIndex, const QString& defaultValue) const
{
    const Setting* s = settingAt(sectionIndex, settingIndex);
    return s ? s->value : defaultValue;
}

int fil_CfgFile::ckelm_GetSettingType(int sectionIndex, int settingIndex) const
{
    const Setting* s = settingAt(sectionIndex, settingIndex);
    return s ? s->type : -1;
}

// ---------------------------------------------------------------------------
// Reading

bool fil_CfgFile::ckelm_ReadConfigFile(const QString& path, QString& errorText)
{
    // Every failure fills both lastError_ and the caller's errorText and returns false.
    auto fail = [&](const QString& message) {
        lastError_ = message;
        errorText = message;
        return false;
    };
    // Existence and directory are checked before opening so those cases get their own messages.
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("Configuration file ") + path + QStringLiteral(" not found"));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("Error opening ") + path + QStringLiteral(": Is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Error opening ") + path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // A read error after a good open is reported like an open error.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Error opening ") + path + QStringLiteral(": ") + file.errorString());
    file.close();
    const QStringList lines = lFile_SplitLines(lFile_DecodeText(bytes));

    // A negative header count reads no header. A file shorter than the header fails before
    // sections_ is cleared, so the sections already held stay.
    const qsizetype headerLines = std::max(numHeaderLines_, 0);
    header_.clear();
    for (qsizetype i = 0; i < headerLines; ++i) {
        if (i >= lines.size())
            return fail(QStringLiteral("Error reading configuration file headers ") + path
                        + QStringLiteral(": Input past end of file"));
        // Each header line keeps its CRLF so serialize can write header_ as it stands.
        header_ += lines[i] + kCrLf;
    }

    sections_.clear();
    QString current;
    QString currentMultiLine;
    const QString badSetting = QStringLiteral("Error in config file ") + path
                               + QStringLiteral("Bad Setting name or value on Line ");
    for (qsizetype i = headerLines; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString lineNumber = QString::number(i - headerLines + 1);
        if (line.isEmpty())
            continue;
        const QChar first = line[0];
        // Lines beginning with a blank or tab are ignored, as further down are those beginning
        // with anything other than '[' or a digit 1 to 5.
        if (first == u' ' || first == u'\t')
            continue;
        if (first == u'[') {
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                return fail(QStringLiteral("Error in config file ") + path + QStringLiteral("Bad Section Name on Line ")
                            + lineNumber);
            // The name is the text between '[' and the first ']': "[Main] x" gives "Main". Until
            // the first section line current is empty, and a setting there fails unless a section
            // with an empty name exists.
            current = line.mid(1, close - 1);
            ckelm_AddSection(current); // a repeated section is reused: its settings are merged
            continue;
        }
        if (first < u'1' || first > u'5')
            continue;
        const int type = first.unicode() - u'0';
        if (type == 5) {
            // Only a multi-line setting takes continuation lines: a line end in a
            // setting of another type would break its line when written.
            QString value;
            // Everything after the '5' is kept, blanks and stars included, since comment cutting
            // comes only after this branch; it fails when the current section holds no multi-line
            // setting of the last opened name.
            if (!cfg_GetSetting(current, currentMultiLine, TypeMultiLine, value, {})
                || !cfg_AddMultiLineText(current, currentMultiLine, line.mid(1)))
                return fail(QStringLiteral("Error in config file ") + path
                            + QStringLiteral(" Unable to insert multiline text on line ") + lineNumber);
            continue;
        }
        const QString rest = cutAtComment(line).mid(1);
        if (type == 4) {
            // The multi-line name has all blanks removed; its value starts empty.
            currentMultiLine = withoutBlanks(rest);
            if (!cfg_InsertNewSetting(current, currentMultiLine, TypeMultiLine, QString()))
                return fail(badSetting + lineNumber);
            continue;
        }
        QString joined;
        // With exactly two quotes, blanks go only before the opening quote, the quoted text stays
        // as is and anything after the closing quote is dropped: "1 Title = "A B" x" gives Title=A
        // B. Otherwise every blank goes: "2 N = 1 0" gives N=10.
        if (rest.count(u'"') == 2) {
            const qsizetype open = rest.indexOf(u'"');
            const qsizetype close = rest.indexOf(u'"', open + 1);
            joined = withoutBlanks(rest.left(open)) + rest.mid(open + 1, close - open - 1);
        } else {
            joined = withoutBlanks(rest);
        }
        // The first '=' splits name from value, so a value may contain '=' but a name cannot; a
        // missing '=' or a name repeated in the section is a bad setting.
        const qsizetype equals = joined.indexOf(u'=');
        if (equals < 0 || !cfg_InsertNewSetting(current, joined.left(equals), type, joined.mid(equals + 1)))
            return fail(badSetting + lineNumber);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Writing

QByteArray fil_CfgFile::serialize() const
{
    QString text;
    // header_ already ends in CRLF, so this adds a blank line, which reading skips.
    if (numHeaderLines_ > 0)
        text += header_ + kCrLf;
    for (const Section& s : sections_) {
        text += u'[' + s.name + u']' + kCrLf;
        for (const Setting& setting : s.settings) {
            switch (setting.type) {
            case TypeText:
            case TypeInteger:
            case TypeReal:
                text += QString::number(setting.type) + u' ' + setting.name + u'=';
                // A value with a space is quoted so that reading keeps its blanks through the
                // two-quote rule.
                text += setting.value.contains(u' ') ? u'"' + setting.value + u'"' : setting.value;
                text += kCrLf;
                break;
            case TypeMultiLine:
                // A multi-line value goes out as one 5 line per CRLF-separated line; an empty
                // value writes only the 4 line.
                text += QStringLiteral("4 ") + setting.name + kCrLf;
                if (!setting.value.isEmpty())
                    for (const QString& line : setting.value.split(kCrLf))
                        text += u'5' + line + kCrLf;
                break;
            default:
                break; // not a storable type
            }
        }
    }
    // Reading drops a byte-order mark at the start of a file; a header that begins
    // with that character gets one in front so that it reads back whole.
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return lFile_EncodeText(text);
}

bool fil_CfgFile::ckelm_WriteConfigFile(const QString& path, QString& errorText, bool overwrite)
{
    // Without overwrite, an existing file is replaced only after the user answers Yes.
    if (QFileInfo::exists(path) && !overwrite) {
        const auto answer = bw::ui::message(QStringLiteral("File ") + path + QStringLiteral(" exists") + kCrLf
                                                + QStringLiteral("Overwrite ?"),
                                            bw::ui::Buttons::YesNo, QStringLiteral("File Exists"),
                                            bw::ui::Icon::Question);
        if (answer != bw::ui::Answer::Yes) {
            errorText = QStringLiteral("File already exists. Write Operation Canceled by User");
            return false;
        }
    }
    // Unbuffered, so that a short write (a full disk) shows in write()'s count
    // instead of being lost in the buffer's flush at commit.
    QSaveFile file(path);
    const QByteArray bytes = serialize();
    // QSaveFile writes to a temporary file and replaces path only on commit, so on any failure
    // cancelWriting leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        errorText = QStringLiteral("Error creating file ") + path + QStringLiteral(": ") + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
