#pragma once

#include "core/ImportRow.h"

#include <QList>
#include <QtGlobal>
#include <QString>

class QIODevice;
class ReadControl;

// Reads the connections of a Royal TS file (.rts, XML): below the document element's "Categories",
// each category's "CategoryName" and, for each connection below its "Connections", the texts of
// thirteen named children. Missing elements count as empty texts; the gateway's two children
// (GatewayHostname, GatewayUsageMethod) count only when present. Other elements and attributes
// are ignored. The category name becomes the row's folder with '/' and '\' blanked.
//
// The reader never fetches anything: a document type declaration (the carrier of external
// entities and of entity bombs) is refused outright, as no Royal TS file has one.
namespace RtsReader {

// Files beyond this size are refused; a catalogue of ten thousand servers is a few MB.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Appends the rows read to rows, also those read before a fault in the XML; false with a text
// saying where and why the file cannot be read. A file with more than ImportRow::MaxRows
// connections, and a reading cancelled through control, append nothing. control, when given, is
// told the progress by the device's position.
bool Read(QIODevice& device, QList<ImportRow>& rows, QString* error = nullptr,
          ReadControl* control = nullptr);
bool ReadFile(const QString& path, QList<ImportRow>& rows, QString* error = nullptr,
              ReadControl* control = nullptr);

} // namespace RtsReader
