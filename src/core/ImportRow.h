#pragma once

#include <QString>

#include <array>
#include <optional>

// One server as an import source lists it: the texts of its columns, as read, and whether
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
        Alias,
        Gateway,      // gatewayhostname, host[:port]
        GatewayUsage, // "Do not use", "Always", "Detect", or the file's 0 to 4
        ColumnCount
    };

    // The most servers one import reads from a file. The size limit alone is no bound: a file of
    // tiny records holds millions of rows, each far larger in memory than in the file.
    static constexpr qsizetype MaxRows = 100000;
    // Why a file with more rows is not read.
    static QString TooManyRowsText();

    // The caption of a column in the import lists: "Folder", "Connection Name", "Host", ...
    static QString Caption(int column);

    std::array<std::optional<QString>, ColumnCount> Values;
    bool Checked = true;

    QString Text(int column) const { return Values.at(column).value_or(QString()); }
    bool Has(int column) const { return Values.at(column).has_value(); }
    void Set(int column, const QString& text) { Values.at(column) = text; }
};
