#include "core/ImportRow.h"

#include <QStringList>

QString ImportRow::Caption(int column)
{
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
                                                               "ConnectToConsole"};
    return QString::fromLatin1(captions.at(column));
}
