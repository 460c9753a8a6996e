// Any bytes as a settings file: what is read is written and read back the same, and writing it
// again gives the same bytes.
#include "IniContent.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchPath("input.ini");
    writeScratch(path, reinterpret_cast<const char*>(data), size);
    TIniFile first(path);
    FUZZ_CHECK(first.UpdateFile());
    const QByteArray firstBytes = readScratch(path);
    TIniFile second(path);
    checkSameContent(first, second);
    FUZZ_CHECK(second.UpdateFile());
    FUZZ_CHECK(readScratch(path) == firstBytes);
    return 0;
}
