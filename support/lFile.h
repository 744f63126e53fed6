#pragma once
// Whole-file reading, single-value look-ups in sectioned key=value files and the
// 8-bit text decoding shared by every reader of the program's text files.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a whole text file. True with the content and an empty error text; false
// with the error text "<system description> [<error number>]", for example
// "No such file or directory [2]".
bool lFile_ReadAllText(const QString& path, QString& text, QString& errorText);

// The value of `key` in section `section` of a plain sectioned file of key=value
// lines (the device-parameter definition files). Section and key are compared
// without regard to case; the value is everything after the first "=", not
// trimmed. The default when the key is not found, its value is empty, the file
// cannot be read, or a line longer than the key without "=" comes first.
QString lFile_GetIniValue(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& path);

// The program's text files are 8-bit text. They are written as UTF-8; a file that
// is not valid UTF-8 (written elsewhere with a single-byte code page) is read as
// Latin-1, so every byte keeps a character.
QString lFile_DecodeText(const QByteArray& bytes);
QByteArray lFile_EncodeText(const QString& text);

// Splits a text into lines at CR LF, a lone CR or a lone LF; a final line
// without an ending counts, an ending at the very end opens no further line.
QStringList lFile_SplitLines(const QString& text);
