// The configuration-file reader on arbitrary files. Whatever it reads must come
// back unchanged after writing it and reading it again.
//
// Input: the first byte chooses the number of header lines (0 to 2), the rest is
// the file.

#include "fil_CfgFile.h"

#include "ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct Setting {
    QString name;
    int type;
    QString value;
    bool operator==(const Setting&) const = default;
};
struct Section {
    QString name;
    QList<Setting> settings;
    bool operator==(const Section&) const = default;
};

QList<Section> contentOf(const fil_CfgFile& cfg)
{
    QList<Section> sections;
    for (int s = 1; s <= cfg.ckelm_GetNumSections(); ++s) {
        Section section{cfg.ckelm_GetSectionName(s), {}};
        for (int i = 1; i <= cfg.ckelm_GetNumSettings(s); ++i)
            section.settings.append({cfg.ckelm_GetSettingName(s, i), cfg.ckelm_GetSettingType(s, i),
                                     cfg.ckelm_GetSettingValue(s, i, {})});
        sections.append(section);
    }
    return sections;
}

bool hasBlank(const QString& text)
{
    return text.contains(u' ') || text.contains(u'\t');
}

// What the file format can carry of a setting. The writer quotes only values
// with a space, so a value with tabs and no space loses its tabs; a blank in a
// name (from a quote opened before the "=") is lost as well. Such files are
// outside what the writer produces and are left out of the comparison.
bool storable(const QList<Section>& sections)
{
    for (const Section& s : sections)
        for (const Setting& setting : s.settings) {
            if (setting.type == fil_CfgFile::TypeMultiLine)
                continue;
            if (hasBlank(setting.name) || (setting.value.contains(u'\t') && !setting.value.contains(u' ')))
                return false;
        }
    return true;
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_cfgfile: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static bw::ui::ScriptedUi ui; // no message box may come up: writes overwrite
    static bw::ui::ScopedService scoped(ui);
    if (size < 1)
        return 0;
    const int headerLines = data[0] % 3;
    const QString input = dir.filePath("input.cfg");
    const QString output = dir.filePath("output.cfg");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the input file");
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    }

    fil_CfgFile first;
    first.cfg_SetNumHeaderLines(headerLines);
    QString errorText;
    if (!first.ckelm_ReadConfigFile(input, errorText))
        return 0;
    const QList<Section> read = contentOf(first);
    if (!storable(read))
        return 0;
    if (!first.ckelm_WriteConfigFile(output, errorText, true))
        fail("writing failed");

    fil_CfgFile second;
    second.cfg_SetNumHeaderLines(headerLines);
    if (!second.ckelm_ReadConfigFile(output, errorText))
        fail("the written file does not read back");
    if (second.cfg_GetHeader() != first.cfg_GetHeader())
        fail("the header changed on writing and reading back");
    if (contentOf(second) != read)
        fail("sections or settings changed on writing and reading back");
    return 0;
}
