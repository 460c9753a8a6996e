#include "core/CsvImportMapping.h"

#include "core/CsvReader.h"

#include <array>

namespace {

// The overview's captions, as the export writes them. The export's other columns (Connection
// Time, Filename, Creation Time, Last Write) are facts the program finds, not settings: the file
// name follows from Folder and Name.
constexpr std::array<std::pair<const char16_t*, ImportRow::Column>, 10> ExportCaptions{{
    {u"Name", ImportRow::ConnectionName},
    {u"Alias", ImportRow::Alias},
    {u"Address", ImportRow::Host},
    {u"Username", ImportRow::User},
    {u"Domain", ImportRow::Domain},
    {u"Description", ImportRow::Description},
    {u"Folder", ImportRow::Folder},
    {u"RDP Port", ImportRow::RdpPort},
    {u"Connect To Console", ImportRow::ConnectToConsole},
    {u"Smart Size", ImportRow::SmartSize},
}};

// Takes the captions record first, then makes a row of each further record.
class Mapper
{
public:
    Mapper(QList<ImportRow>& rows, QStringList* mapping, QString* error)
        : m_rows(rows), m_mapping(mapping), m_error(error)
    {
        m_source.fill(-1);
    }

    // False, with the error set, when the record cannot be taken.
    bool Take(const QStringList& record)
    {
        if (!m_captionsRead) {
            m_captionsRead = true;
            return Captions(record);
        }
        if (record.isEmpty())
            return true; // an empty line
        if (m_rows.size() - m_before >= ImportRow::MaxRows)
            return Fail(ImportRow::TooManyRowsText());
        ImportRow row;
        for (int column = 0; column < ImportRow::ColumnCount; ++column)
            if (m_source[column] >= 0)
                row.Set(column, record.value(m_source[column]));
        m_rows.append(std::move(row));
        return true;
    }

    // False when no record came at all.
    bool Finish() { return m_captionsRead || Fail(QStringLiteral("The CSV file is empty.")); }

private:
    bool Captions(const QStringList& captions)
    {
        // The first of two same columns wins.
        for (int i = 0; i < captions.size(); ++i) {
            const int column = CsvImportMapping::ColumnFor(captions[i]);
            if (column >= 0 && m_source[column] < 0) {
                m_source[column] = i;
                if (m_mapping)
                    m_mapping->append(QStringLiteral("%1 → %2").arg(captions[i], ImportRow::Caption(column)));
            }
        }
        if (m_source[ImportRow::ConnectionName] < 0)
            return Fail(QStringLiteral("The first line of the CSV file must hold the captions, among them "
                                       "\"Name\" (the export's \"Captions\" option)."));
        return true;
    }

    bool Fail(const QString& text)
    {
        if (m_error)
            *m_error = text;
        return false;
    }

    QList<ImportRow>& m_rows;
    const qsizetype m_before = m_rows.size();
    QStringList* m_mapping;
    QString* m_error;
    // Which value of a record fills each import column.
    std::array<int, ImportRow::ColumnCount> m_source;
    bool m_captionsRead = false;
};

} // namespace

namespace CsvImportMapping {

int ColumnFor(const QString& caption)
{
    const QString text = caption.trimmed();
    for (const auto& [name, column] : ExportCaptions)
        if (text.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return column;
    for (int column = 0; column < ImportRow::ColumnCount; ++column)
        if (text.compare(ImportRow::Caption(column), Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

bool Rows(const QList<QStringList>& records, QList<ImportRow>& rows, QStringList* mapping, QString* error)
{
    const qsizetype before = rows.size();
    Mapper mapper(rows, mapping, error);
    for (const QStringList& record : records)
        if (!mapper.Take(record)) {
            rows.resize(before);
            return false;
        }
    return mapper.Finish();
}

bool ReadText(const QString& text, const QString& separator, QList<ImportRow>& rows, QStringList* mapping,
              QString* error, ReadControl* control)
{
    const qsizetype before = rows.size();
    Mapper mapper(rows, mapping, error);
    if (CsvReader::ForEachRecord(
            text, separator, [&mapper](QStringList& record) { return mapper.Take(record); }, error,
            control) &&
        mapper.Finish())
        return true;
    rows.resize(before);
    return false;
}

} // namespace CsvImportMapping
