#pragma once

#include <QByteArray>
#include <QString>

// What the update server's version file publishes for one product: an INI text whose section,
// named after the product, holds "major", "minor", "release", "build" and "downloadURL". Other
// sections and keys are ignored, so one file can describe several products.
struct PublishedVersion
{
    // A number that is missing or is no number (one too large for an int included) reads as -1,
    // so a partial file never announces an update.
    int Main = -1;
    int Sub = -1;
    int Release = -1;
    int Build = -1;
    QString DownloadURL; // empty: nothing to download

    static PublishedVersion Read(const QByteArray& content, const QString& product);
    // "1.2.0.37"
    QString Text() const;
};
