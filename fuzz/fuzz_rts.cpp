// Any bytes as a Royal TS file: the reader ends, with rows or a reason, and never fetches or
// expands anything.
#include "FuzzSupport.h"
#include "core/RtsReader.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    FUZZ_CHECK(device.open(QIODevice::ReadOnly));
    QList<ImportRow> rows;
    QString error;
    if (!RtsReader::Read(device, rows, &error))
        FUZZ_CHECK(!error.isEmpty());
    return 0;
}
