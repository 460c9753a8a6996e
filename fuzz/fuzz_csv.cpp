// Records of any text written with any usable separator read back as they were written through
// the bytes of a file, formula guards taken off again; and any bytes read as a file never break
// the reader.
#include "FuzzSupport.h"
#include "core/CsvReader.h"
#include "core/CsvWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

QString text(FuzzedDataProvider& input, size_t maxLength)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(maxLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        const QString separator =
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 1)));
        QList<QStringList> anything;
        if (CsvReader::IsUsableSeparator(separator))
            (void)CsvReader::Parse(
                CsvReader::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))),
                separator, anything);
    }

    FuzzedDataProvider input(data, size);
    const QString separator = text(input, 4);
    if (!CsvReader::IsUsableSeparator(separator))
        return 0;
    QList<QStringList> records;
    QString written;
    while (input.remaining_bytes() > 0 && records.size() < 16) {
        QStringList record;
        for (int count = input.ConsumeIntegralInRange(0, 6); count > 0; --count)
            record << text(input, 32);
        written += CsvWriter::Line(record, separator) + QStringLiteral("\r\n");
        records << record;
    }
    const QByteArray bytes = CsvWriter::Encode(written);
    FUZZ_CHECK(CsvReader::Decode(bytes) == written);
    QList<QStringList> read;
    QString error;
    FUZZ_CHECK(CsvReader::Parse(CsvReader::Decode(bytes), separator, read, &error));
    FUZZ_CHECK(read == records);
    return 0;
}
