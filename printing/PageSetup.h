#pragma once
// The page setup kept for the whole program (margins, orientation, header,
// footer, notes, date and page numbers, output to printer, HTML or RTF) and its
// settings text, stored as PrintSettings in settings.dat and configuration files.

#include <QString>

struct PageSetupRecord {
    static constexpr int kNotesLength = 3000;
    static constexpr int kHeaderLength = 100;
    static constexpr int kFooterLength = 100;
    static constexpr int kOutputFileLength = 200;

    enum Output { ToPrinter = 0, ToHtml = 1, ToRtf = 2 };

    QString Notes;
    bool IsNotesAtEnd = true;
    bool IsHeaderAdded = false;
    QString Header;
    bool IsFooterAdded = false;
    QString Footer;
    bool IsDateTimeAdded = true;
    bool IsPageNumberAdded = true;
    float MarginTop = 1.5f; // cm
    float MarginBottom = 1.5f;
    float MarginLeft = 2.0f;
    float MarginRight = 2.0f;
    int OutputTo = ToPrinter;
    QString OutputFile;
    bool IsPortrait = true;

    bool operator==(const PageSetupRecord &) const = default;
};

// The settings text: KEY=value items separated by the character 30, in a fixed
// order, NOTES last. Flags are -1 or 0, margins in the user's regional number
// form. Within texts the characters that settings.dat cannot hold in a value
// (line breaks, "*", double quotes, tabs) and "=" are written as control
// characters (29 LF, 28 CR, 31 *, 26 ", 25 =, 24 tab) and read back.
QString PageSetupToText(const PageSetupRecord &record);
// Applies a settings text: items of exactly one "=" with a known key are used;
// fields without a usable item keep their value.
void PageSetupFromText(PageSetupRecord &record, const QString &text);

// A margin in the user's regional general number form (1.5 or 1,5).
QString PageSetupMarginText(float cm);
