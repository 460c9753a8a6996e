#pragma once

#include "core/ImportRow.h"

#include <QList>
#include <QString>
#include <QStringList>

class ReadControl;

// Turns the records of a CSV file into import rows by its captions line. The export's captions
// are understood (Name, Alias, Address, Username, Domain, Description, Folder, RDP Port, Connect
// To Console, Smart Size) and so are the import list's own ("Connection Name", "Host", "User",
// "RDPPort", "BitmapCaching", ...), in any letter case; other columns are left out, among them the
// export's facts that are no settings (Connection Time, Filename, Creation Time, Last Write).
namespace CsvImportMapping {

// The import column a caption fills, or -1.
int ColumnFor(const QString& caption);

// The rows of every record after the first, which must hold the captions and name the connection
// name's column. A row has the mapped columns only (a short record gives empty texts), so the
// import leaves the other settings alone. mapping gets one "caption → column" text per mapped
// column. False with the reason when the captions line is missing or names no connection name,
// or when there are more than ImportRow::MaxRows rows.
bool Rows(const QList<QStringList>& records, QList<ImportRow>& rows, QStringList* mapping = nullptr,
          QString* error = nullptr);

// The same, straight from the text of a CSV file (CsvReader), without holding all its records at
// once; it stops at the first row past the bound. On any failure, and when control was cancelled,
// rows keeps none of what was read.
bool ReadText(const QString& text, const QString& separator, QList<ImportRow>& rows,
              QStringList* mapping = nullptr, QString* error = nullptr, ReadControl* control = nullptr);

} // namespace CsvImportMapping
