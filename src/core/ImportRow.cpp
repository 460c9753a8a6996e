/*
 * Gives the import columns' captions and the refusal text for a file with too many rows.
 */
#include "core/ImportRow.h"

#include <QLocale>
#include <QStringList>

QString ImportRow::Caption(int column)
{
    // One caption per Column value, in the enum's order; at throws for a column outside 0 to 16.
    static const std::array<const char*, ColumnCount> captions{"Folder",
                                                               "Connection Name",
                                                               "Host",
                                                               "Description",
                                                               "User",
                                                               "Domain",
                                                               "RDPPort",
                                                               "SmartSize",
                                                               "BitmapCaching",
                                                               "RedirectDisks",
                                                               "RedirectPrinters",
                                                               "RedirectPorts",
                                                               "RedirectSmartCard",
                                                               "ConnectToConsole",
                                                               "Alias",
                                                               "Gateway",
                                                               "Gateway Usage"};
    return QString::fromLatin1(captions.at(column));
}

QString ImportRow::TooManyRowsText()
{
    // The English locale groups the digits, so the limit reads as 100,000 whatever the system
    // language.
    return QStringLiteral("The file lists more than %1 servers, more than one import reads. Split it into "
                          "smaller files and import each.")
        .arg(QLocale(QLocale::English).toString(MaxRows));
}
