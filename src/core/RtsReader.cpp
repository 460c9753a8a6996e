#include "core/RtsReader.h"

#include "core/ReadControl.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <array>

namespace {

// The connection's children read as texts, by the import column they fill.
constexpr std::array<std::pair<const char16_t*, ImportRow::Column>, 13> ConnectionFields{{
    {u"ConnectionName", ImportRow::ConnectionName},
    {u"Host", ImportRow::Host},
    {u"Description", ImportRow::Description},
    {u"User", ImportRow::User},
    {u"Domain", ImportRow::Domain},
    {u"RdpPort", ImportRow::RdpPort},
    {u"SmartSize", ImportRow::SmartSize},
    {u"BitmapCaching", ImportRow::BitmapCaching},
    {u"RedirectDisks", ImportRow::RedirectDisks},
    {u"RedirectPrinters", ImportRow::RedirectPrinters},
    {u"RedirectPorts", ImportRow::RedirectPorts},
    {u"RedirectSmartCard", ImportRow::RedirectSmartCard},
    {u"ConnectToConsole", ImportRow::ConnectToConsole},
}};

// Children that newer files have and older ones lack: they fill their column only when present,
// so an import of an older file leaves the gateway of an existing server as it is. Their names
// follow the Remote Desktop control's properties, whose capitals some versions write differently.
constexpr std::array<std::pair<const char16_t*, ImportRow::Column>, 2> OptionalFields{{
    {u"GatewayHostname", ImportRow::Gateway},
    {u"GatewayUsageMethod", ImportRow::GatewayUsage},
}};

QString BlankSlashes(QString text)
{
    text.replace(u'/', u' ');
    text.replace(u'\\', u' ');
    return text;
}

class Reader
{
public:
    Reader(QIODevice& device, QList<ImportRow>& rows, ReadControl* control)
        : m_device(device), m_xml(&device), m_rows(rows), m_control(control)
    {}

    bool Read()
    {
        const qsizetype before = m_rows.size();
        // Everything before the document element: a declaration of entities ends the reading.
        while (!m_xml.atEnd() && !m_xml.isStartElement()) {
            m_xml.readNext();
            if (m_xml.isDTD())
                m_xml.raiseError(QStringLiteral("The file declares a document type, which a Royal TS file "
                                                "never does; it is not read."));
        }
        if (m_xml.isStartElement())
            ReadDocument();
        // A fault after the part we need still makes the file unreadable.
        while (!m_xml.atEnd() && !Stopped())
            m_xml.readNext();
        if (m_tooMany || Stopped())
            m_rows.resize(before); // a file that is not read whole keeps nothing in memory
        return !m_xml.hasError() && !Stopped();
    }

    QString ErrorText() const
    {
        if (m_tooMany)
            return ImportRow::TooManyRowsText();
        if (Stopped())
            return QStringLiteral("the reading was cancelled");
        return QStringLiteral("line %1, column %2: %3")
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(m_xml.errorString());
    }

private:
    bool Stopped() const { return m_control && m_control->Cancelled(); }

    // Reports the progress; false (with the reading ended) when the user cancelled it.
    bool GoOn()
    {
        if (!m_control)
            return true;
        m_control->Report(m_device.pos(), m_device.size());
        if (m_control->Cancelled()) {
            m_xml.raiseError(QStringLiteral("cancelled"));
            return false;
        }
        return true;
    }

    void ReadDocument()
    {
        bool categoriesRead = false;
        while (m_xml.readNextStartElement()) {
            if (!categoriesRead && m_xml.name() == u"Categories") {
                categoriesRead = true;
                while (GoOn() && m_xml.readNextStartElement())
                    ReadCategory();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void ReadCategory()
    {
        std::optional<QString> name;
        bool connectionsRead = false;
        QList<ImportRow> connections; // the name may follow the connections
        while (m_xml.readNextStartElement()) {
            if (!name && m_xml.name() == u"CategoryName") {
                name = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            } else if (!connectionsRead && m_xml.name() == u"Connections") {
                connectionsRead = true;
                while (GoOn() && m_xml.readNextStartElement()) {
                    if (++m_count > ImportRow::MaxRows) {
                        m_tooMany = true;
                        m_xml.raiseError(ImportRow::TooManyRowsText());
                        return;
                    }
                    connections.append(ReadConnection());
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (m_xml.hasError())
            return;
        const QString folder = BlankSlashes(name.value_or(QString()));
        for (ImportRow& row : connections) {
            row.Set(ImportRow::Folder, folder);
            m_rows.append(std::move(row));
        }
    }

    ImportRow ReadConnection()
    {
        // Only the columns a Royal TS file has are set, so an import over an existing file keeps
        // the others.
        ImportRow row;
        for (const auto& field : ConnectionFields)
            row.Set(field.second, QString());
        std::array<bool, ImportRow::ColumnCount> seen{};
        while (m_xml.readNextStartElement()) {
            const auto field = std::ranges::find_if(ConnectionFields,
                                                    [&](const auto& f) { return m_xml.name() == f.first; });
            const auto optional = std::ranges::find_if(OptionalFields, [&](const auto& f) {
                return m_xml.name().compare(QStringView(f.first), Qt::CaseInsensitive) == 0;
            });
            const auto column = field != ConnectionFields.end()    ? field->second
                                : optional != OptionalFields.end() ? optional->second
                                                                   : ImportRow::ColumnCount;
            if (column != ImportRow::ColumnCount && !seen[column]) {
                seen[column] = true;
                row.Set(column, m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
            } else {
                m_xml.skipCurrentElement();
            }
        }
        return row;
    }

    QIODevice& m_device;
    QXmlStreamReader m_xml;
    QList<ImportRow>& m_rows;
    ReadControl* m_control;
    qsizetype m_count = 0; // connections read, also those of the category being read
    bool m_tooMany = false;
};

} // namespace

namespace RtsReader {

bool Read(QIODevice& device, QList<ImportRow>& rows, QString* error, ReadControl* control)
{
    Reader reader(device, rows, control);
    if (reader.Read())
        return true;
    if (error)
        *error = reader.ErrorText();
    return false;
}

bool ReadFile(const QString& path, QList<ImportRow>& rows, QString* error, ReadControl* control)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(shown, file.errorString());
        return false;
    }
    if (file.size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": the file is larger than 64 MiB").arg(shown);
        return false;
    }
    QString reason;
    if (Read(file, rows, &reason, control))
        return true;
    if (error)
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(shown, reason);
    return false;
}

} // namespace RtsReader
