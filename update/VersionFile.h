#pragma once
// versions.txt, the maker's list of the latest versions, and the comparison of
// dotted version numbers.
//
// The file begins with exactly "[VersionInfoFile]". A product's section begins
// at the first line holding "[" + its version key + "]" anywhere and runs to the
// line before the next line holding both "[" and "]" (or to the end). In a
// section, every non-empty line with exactly one "=" is an entry: the key with
// the blanks around it removed, and the value as it stands.

#include <QMap>
#include <QString>

namespace bw::update {

inline constexpr char kVersionFileHeader[] = "[VersionInfoFile]";

// True when the text begins with the header.
bool IsVersionFile(const QString& text);

// The entries of a product's section by key (a repeated key keeps its last
// value); empty when the section is missing.
QMap<QString, QString> SectionEntries(const QString& text, const QString& versionKey);

struct VersionComparison {
    bool upToDate = false;
    bool error = false;
    QString errorText;
};

// Current against latest, part by part from the left by numeric value (the
// leading-number rule): up to date unless the latest is higher at the first part
// that differs. Versions with a different number of parts, or an empty part, are
// an error.
VersionComparison CompareVersions(const QString& current, const QString& latest);

} // namespace bw::update
