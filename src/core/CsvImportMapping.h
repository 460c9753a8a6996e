#pragma once

#include "core/ImportRow.h"

#include <QList>
#include <QString>
#include <QStringList>

// Turns the records of a CSV file into import rows by its captions line. The export's captions
// are understood (Name, Address, Username, Domain, Description, Folder, RDP Port, Connect To
// Console, Smart Size) and so are the import list's own ("Connection Name", "Host", "User",
// "RDPPort", "BitmapCaching", ...), in any letter case; other columns are left out.
namespace CsvImportMapping {

// The import column a caption fills, or -1.
int ColumnFor(const QString& caption);

// The rows of every record after the first, which must hold the captions and name the connection
// name's column. A row has the mapped columns only (a short record gives empty texts), so the
// import leaves the other settings alone. mapping gets one "caption → column" text per mapped
// column. False with the reason when the captions line is missing or names no connection name.
bool Rows(const QList<QStringList>& records, QList<ImportRow>& rows, QStringList* mapping = nullptr,
          QString* error = nullptr);

} // namespace CsvImportMapping
