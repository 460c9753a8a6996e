// Any bytes as a connection file: what is read is written and read back with every field equal
// (a number field holding -1 is not written, so it reads back as its default) and the same other
// lines (those of keys that are none of the fields), and writing what was read back gives the same
// bytes again.
#include "FuzzSupport.h"
#include "model/TRDPFile.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<TRDPFile> read(const QString& path)
{
    try {
        return TRDPFile(path);
    } catch (const RDPFileError&) {
        return std::nullopt; // a malformed number: refused with a message, which is fine
    }
}

QByteArray written(TRDPFile& file, const QString& path)
{
    QString error;
    FUZZ_CHECK(file.SaveAs(path, &error));
    return readScratch(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QVariantList defaults = TRDPFile(scratchPath("absent.rdp")).FieldValues();
    const QString input = scratchPath("input.rdp");
    writeScratch(input, reinterpret_cast<const char*>(data), size);
    std::optional<TRDPFile> first = read(input);
    if (!first)
        return 0;
    (void)first->RawText();

    const QByteArray firstBytes = written(*first, scratchPath("first.rdp"));
    std::optional<TRDPFile> second = read(first->FileName);
    FUZZ_CHECK(second); // what the writer writes, the reader reads
    const QVariantList before = first->FieldValues();
    const QVariantList after = second->FieldValues();
    FUZZ_CHECK(before.size() == after.size() && before.size() == defaults.size());
    bool unwritten = false;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const bool notWritten = before[i] == QVariant(-1) && after[i] == defaults[i];
        unwritten = unwritten || notWritten;
        FUZZ_CHECK(before[i] == after[i] || notWritten);
    }

    FUZZ_CHECK(second->OtherLines() == first->OtherLines());

    const QByteArray secondBytes = written(*second, scratchPath("second.rdp"));
    FUZZ_CHECK(unwritten || secondBytes == firstBytes);
    std::optional<TRDPFile> third = read(second->FileName);
    FUZZ_CHECK(third && third->FieldValues() == after && third->OtherLines() == first->OtherLines());
    FUZZ_CHECK(written(*third, scratchPath("third.rdp")) == secondBytes);
    return 0;
}
