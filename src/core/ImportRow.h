#pragma once

#include <QString>

#include <array>
#include <optional>

// One server as an import source lists it: the texts of its fourteen columns, as read, and whether
// the user wants it imported. A column the source does not have (a CSV file without a "Domain"
// column) is absent, and the import leaves that setting as the file or the default has it.
struct ImportRow
{
    enum Column
    {
        Folder,
        ConnectionName,
        Host,
        Description,
        User,
        Domain,
        RdpPort,
        SmartSize,
        BitmapCaching,
        RedirectDisks,
        RedirectPrinters,
        RedirectPorts,
        RedirectSmartCard,
        ConnectToConsole,
        ColumnCount
    };

    // The caption of a column in the import lists: "Folder", "Connection Name", "Host", ...
    static QString Caption(int column);

    std::array<std::optional<QString>, ColumnCount> Values;
    bool Checked = true;

    QString Text(int column) const { return Values.at(column).value_or(QString()); }
    bool Has(int column) const { return Values.at(column).has_value(); }
    void Set(int column, const QString& text) { Values.at(column) = text; }
};
