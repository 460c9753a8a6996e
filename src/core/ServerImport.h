#pragma once

#include "core/ImportRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TQVRDElementList;

// Writes the checked import rows as .rdp files below the connection root folder: a folder per
// row's folder (its parts separated by '/' or '\'), a file named after the connection. Names from
// the file can never reach outside the root: '/', '\' and control characters in them become
// blanks, the names "", "." and ".." are skipped, and the folder a file lands in must lie under the
// root also after links are followed (a folder is made only inside one that does). Every port is
// checked before anything is written.
namespace ServerImport {

// The name with '/', '\' and control characters blanked.
QString CleanName(const QString& name);
// The port of a row: an empty text is 3389; nothing when the text is no whole number in 1–65535.
std::optional<int> ParsePort(const QString& text);

// Checks exactly the rows whose address (with '/' and '\' blanked) no server of the list has, as
// servers already present are not imported again unless the user checks them.
void CheckUnknownHosts(QList<ImportRow>& rows, const TQVRDElementList& elements);

struct Result
{
    int written = 0;
    int skipped = 0;
    int failed = 0;
    // Rows with a port that is no number in 1–65535; when there are any, nothing was written.
    QStringList badPorts;
    // One line for each row skipped or failed, and for each file that went to the root folder
    // because its folder could not be made.
    QStringList notes;

    bool refused() const { return !badPorts.isEmpty(); }
    // What to tell the user: the counts and the notes, or the rows with bad ports.
    QString Summary() const;
};

// Imports the checked rows, in order. An existing file is skipped unless overrideExisting; when
// overwritten it keeps the settings the row does not set (its alias, colour depth, ...).
Result Import(const QList<ImportRow>& rows, const QString& rootFolder, bool overrideExisting);

} // namespace ServerImport
