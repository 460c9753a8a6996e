#include "core/CsvImportMapping.h"

#include <array>

namespace {

// The overview's captions, as the export writes them.
constexpr std::array<std::pair<const char16_t*, ImportRow::Column>, 9> ExportCaptions{{
    {u"Name", ImportRow::ConnectionName},
    {u"Address", ImportRow::Host},
    {u"Username", ImportRow::User},
    {u"Domain", ImportRow::Domain},
    {u"Description", ImportRow::Description},
    {u"Folder", ImportRow::Folder},
    {u"RDP Port", ImportRow::RdpPort},
    {u"Connect To Console", ImportRow::ConnectToConsole},
    {u"Smart Size", ImportRow::SmartSize},
}};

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
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (records.isEmpty())
        return fail(QStringLiteral("The CSV file is empty."));

    // Which value of a record fills each import column; the first of two same columns wins.
    std::array<int, ImportRow::ColumnCount> source;
    source.fill(-1);
    const QStringList& captions = records.first();
    for (int i = 0; i < captions.size(); ++i) {
        const int column = ColumnFor(captions[i]);
        if (column >= 0 && source[column] < 0) {
            source[column] = i;
            if (mapping)
                mapping->append(QStringLiteral("%1 → %2").arg(captions[i], ImportRow::Caption(column)));
        }
    }
    if (source[ImportRow::ConnectionName] < 0)
        return fail(QStringLiteral("The first line of the CSV file must hold the captions, among them "
                                   "\"Name\" (the export's \"Captions\" option)."));

    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& record = records[r];
        if (record.isEmpty())
            continue; // an empty line
        ImportRow row;
        for (int column = 0; column < ImportRow::ColumnCount; ++column)
            if (source[column] >= 0)
                row.Set(column, record.value(source[column]));
        rows.append(row);
    }
    return true;
}

} // namespace CsvImportMapping
