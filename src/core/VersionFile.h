#pragma once

#include <QByteArray>
#include <QString>

// What the update server's version file publishes for one product: an INI text whose section,
// named after the product, holds "major", "minor", "release", "build" and "downloadURL". Other
// sections and keys are ignored, so one file can describe several products.
struct PublishedVersion
{
    // Each part is a plain decimal number from 0 to 2147483647 ("007" included); anything else
    // (missing, empty, signed, hexadecimal, with blanks or other characters inside, too large)
    // reads as -1 and makes the whole version invalid, so such a file never announces an update.
    int Main = -1;
    int Sub = -1;
    int Release = -1;
    int Build = -1;
    QString DownloadURL; // empty: nothing to download

    static PublishedVersion Read(const QByteArray& content, const QString& product);
    // All four parts are numbers.
    bool IsValid() const;
    // "1.2.0.37"
    QString Text() const;
};
