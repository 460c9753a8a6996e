// Sections, keys and values of any text set through the API: each reads back as set at once, and
// the file written reads back with exactly what was set, no other key or section.
#include "IniContent.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

QString text(FuzzedDataProvider& input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(64));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString path = scratchPath("api.ini");
    QFile::remove(path);
    TIniFile ini(path);
    while (input.remaining_bytes() > 0) {
        const QString section = text(input);
        const QString key = text(input);
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:
            ini.EraseSection(section);
            FUZZ_CHECK(!ini.SectionExists(section));
            break;
        case 1:
            ini.DeleteKey(section, key);
            FUZZ_CHECK(!ini.ValueExists(section, key));
            break;
        default: {
            const QString value = text(input);
            ini.WriteString(section, key, value);
            FUZZ_CHECK(ini.ReadString(section, key, {}) == value);
            break;
        }
        }
    }
    FUZZ_CHECK(ini.UpdateFile());
    checkSameContent(ini, TIniFile(path));
    return 0;
}
