#pragma once
// Quoting for the unit's text protocol and key=value look-ups in multi-line texts.

#include <QString>

// The text in double quotes, every inner double quote doubled.
QString lString_Quote(const QString& text);

// The text with its quoting removed: exactly two double quotes give an empty
// text; otherwise a pair of adjacent double quotes gives one and a single double
// quote anywhere is dropped.
QString lString_Unquote(const QString& text);

// The value of the first line "key=value" of a CR LF separated text. Lines of two
// characters or fewer are skipped; a line matches when, with its surrounding
// blanks removed, it starts with the key and "=" (case ignored). The value is the
// rest of the line, trimmed. The default when no line matches.
QString lString_GetKeyValue(const QString& text, const QString& key, const QString& defaultValue);
