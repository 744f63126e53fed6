// The page setup's settings text (PrintSettings in settings.dat and in
// configuration files) on arbitrary texts. What one text sets must be written
// and read back unchanged: the written text is a fixed point of reading and
// writing, and every field but the margins (singles, written with seven
// digits) comes back as it was read.
//
// Input: the whole text, UTF-8.

#include "PageSetup.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_pagesetup: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PageSetupRecord read;
    PageSetupFromText(read, text);
    const QString written = PageSetupToText(read);

    PageSetupRecord back;
    PageSetupFromText(back, written);
    check(PageSetupToText(back) == written, "the written settings text does not read back to itself");
    back.MarginTop = read.MarginTop;
    back.MarginBottom = read.MarginBottom;
    back.MarginLeft = read.MarginLeft;
    back.MarginRight = read.MarginRight;
    check(back == read, "a field changed on writing and reading back");
    return 0;
}
