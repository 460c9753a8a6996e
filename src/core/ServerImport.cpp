/*
 * Turns checked import rows into .rdp files below a root folder. Run first checks the port of
 * every checked row and stops with nothing written if any is bad. Otherwise it calls Write for
 * each checked row in order. Write cleans the name and the folder parts, makes sure the folder
 * lies under the canonical root both before and after creating it, and loads or creates the file
 * with TRDPFile. SetFields copies over only the columns the row has. Every outcome is counted in
 * the one shared m_result, with a note for each skip or failure.
 */
#include "core/ServerImport.h"

#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// How a row is named in notes: its place in the list (from 1) and its connection name.
QString RowName(qsizetype index, const ImportRow& row)
{
    // Rows are numbered from 1: index 0 named "web" reads Row 1 ("web"); the name is shown
    // uncleaned.
    return QStringLiteral("Row %1 (\"%2\")").arg(index + 1).arg(row.Text(ImportRow::ConnectionName));
}

bool IsDotName(const QString& name)
{
    // Blanks around a name do not hide it: " .. " counts as a dot name.
    const QString trimmed = name.trimmed();
    return trimmed == u"." || trimmed == u"..";
}

bool IsBelow(const QString& path, const QString& root)
{
    // The root gets a trailing '/' before the prefix test, so "/srv/rootx" is not below
    // "/srv/root"; the root itself counts as below.
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

int Flag(const ImportRow& row, ImportRow::Column column)
{
    return BoolToInt(TextToBool(row.Text(column)));
}

// The file's gatewayusagemethod for a "Gateway Usage" text: the list's words, or the number itself.
int GatewayUsageMethod(const QString& text)
{
    const QString usage = text.trimmed();
    bool isNumber = false;
    const int number = usage.toInt(&isNumber);
    // A number outside 0–4 gives 0 ("7" gives 0, "2" gives 2); "always" in any case gives 1,
    // anything starting with "detect" gives 2, and any other text, empty included, gives 0.
    if (isNumber)
        return number >= 0 && number <= 4 ? number : 0;
    if (usage.compare(u"Always", Qt::CaseInsensitive) == 0)
        return 1;
    if (usage.startsWith(u"Detect", Qt::CaseInsensitive))
        return 2;
    return 0;
}

void SetFields(TRDPFile& file, const ImportRow& row, int port)
{
    // A field is touched only when the row has its column, so an existing file keeps whatever the
    // import does not carry.
    const auto text = [&](ImportRow::Column column, QString& field) {
        if (row.Has(column))
            field = row.Text(column);
    };
    const auto flag = [&](ImportRow::Column column, int& field) {
        if (row.Has(column))
            field = Flag(row, column);
    };
    text(ImportRow::Host, file.FullAddress);
    text(ImportRow::Alias, file.Alias);
    text(ImportRow::Description, file.Description);
    text(ImportRow::User, file.UserName);
    text(ImportRow::Domain, file.Domain);
    // The port arrives already parsed; without the column the file keeps its own port.
    if (row.Has(ImportRow::RdpPort))
        file.Port = port;
    flag(ImportRow::SmartSize, file.SmartSizing);
    flag(ImportRow::BitmapCaching, file.BitmapCachePersistEnable);
    flag(ImportRow::RedirectDisks, file.RedirectDrives);
    flag(ImportRow::RedirectPrinters, file.RedirectPrinters);
    flag(ImportRow::RedirectPorts, file.RedirectComPorts);
    flag(ImportRow::RedirectSmartCard, file.RedirectSmartCards);
    flag(ImportRow::ConnectToConsole, file.ConnectToConsole);
    text(ImportRow::Gateway, file.GatewayHostName);
    if (row.Has(ImportRow::GatewayUsage)) {
        file.GatewayUsageMethod = GatewayUsageMethod(row.Text(ImportRow::GatewayUsage));
        // The profile usage method is set to 1 whenever the row has a usage column, whatever that
        // column says.
        file.GatewayProfileUsageMethod = 1;
    }
    // These two are set for every row, whatever columns it has, even over values an existing file
    // holds.
    file.AutoExpand = 1;
    file.RedirectClipboard = 1;
}

class Importer
{
public:
    // Cleaning turns "/a/b/" into "/a/b", so joining with '/' later never doubles a separator.
    Importer(const QString& rootFolder, bool overrideExisting)
        : m_root(QDir::cleanPath(rootFolder)), m_override(overrideExisting)
    {}

    ServerImport::Result Run(const QList<ImportRow>& rows)
    {
        // Every port first, so that a bad one stops the import before its first file.
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].Checked && rows[i].Has(ImportRow::RdpPort) &&
                !ServerImport::ParsePort(rows[i].Text(ImportRow::RdpPort)))
                m_result.badPorts << QStringLiteral("%1: port \"%2\"")
                                         .arg(RowName(i, rows[i]), rows[i].Text(ImportRow::RdpPort));
        // Returning here leaves m_realRoot unset and writes no file; every bad port is listed, not
        // just the first.
        if (m_result.refused())
            return m_result;

        // This is empty when the root does not exist; each checked row then fails in Write.
        m_realRoot = QFileInfo(m_root).canonicalFilePath();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].Checked)
                Write(i, rows[i]);
        return m_result;
    }

private:
    void Write(qsizetype index, const ImportRow& row)
    {
        const QString who = RowName(index, row);
        if (m_realRoot.isEmpty())
            return Fail(QStringLiteral("%1: the connection root folder \"%2\" cannot be found")
                            .arg(who, QDir::toNativeSeparators(m_root)));
        // CleanName blanks separators, so "a/b" becomes the single name "a b"; a name that is
        // blank only is skipped.
        const QString name = ServerImport::CleanName(row.Text(ImportRow::ConnectionName));
        if (name.trimmed().isEmpty() || IsDotName(name))
            return Skip(QStringLiteral("%1: the name cannot be a file name").arg(who));

        QStringList parts;
        // Both separators split, and empty parts are dropped, so "a//b\" gives "a" and "b".
        for (const QString& part :
             row.Text(ImportRow::Folder)
                 .split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
            const QString clean = ServerImport::CleanName(part);
            // One dot part skips the whole row; parts that are blank only are dropped.
            if (IsDotName(clean))
                return Skip(QStringLiteral("%1: the folder \"%2\" cannot be a folder name")
                                .arg(who, row.Text(ImportRow::Folder)));
            if (!clean.trimmed().isEmpty())
                parts << clean;
        }

        // A link on the way may lead elsewhere: the part of the folder that is there already must
        // really lie under the root before anything is made in it.
        QString existing = m_root;
        // The walk goes down while each part exists (or is a link, even a broken one): with root/a
        // present and root/a/b missing it stops at root/a.
        for (const QString& part : parts) {
            const QFileInfo next(existing + u'/' + part);
            if (!next.exists() && !next.isSymLink())
                break;
            existing = next.filePath();
        }
        const QString realExisting = QFileInfo(existing).canonicalFilePath();
        // A broken link resolves to an empty path and fails here too.
        if (realExisting.isEmpty() || !IsBelow(realExisting, m_realRoot))
            return Fail(QStringLiteral("%1: the folder \"%2\" lies outside the connection root folder")
                            .arg(who, QDir::toNativeSeparators(existing)));

        QString folder = parts.isEmpty() ? m_root : m_root + u'/' + parts.join(u'/');
        // A folder that cannot be made sends the file to the root with a note, without counting a
        // skip or a failure.
        if (!QDir().mkpath(folder)) {
            m_result.notes << QStringLiteral(
                                  "%1: the folder \"%2\" could not be made; the server went to the "
                                  "root folder")
                                  .arg(who, QDir::toNativeSeparators(folder));
            folder = m_root;
        }
        // What counts in the end is where the file really lands.
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        // The first check covered only the parts that already existed; this one covers the whole
        // folder now that it exists.
        if (realFolder.isEmpty() || !IsBelow(realFolder, m_realRoot))
            return Fail(QStringLiteral("%1: the folder \"%2\" lies outside the connection root folder")
                            .arg(who, QDir::toNativeSeparators(folder)));

        const QString path = folder + u'/' + name + QStringLiteral(".rdp");
        // Without override, an existing file skips the row; with it, the file is loaded and
        // overwritten.
        if (!m_override && QFileInfo::exists(path))
            return Skip(QStringLiteral("%1: \"%2\" exists").arg(who, QDir::toNativeSeparators(path)));
        try {
            TRDPFile file(path); // an existing file keeps what the row does not set
            // After the check in Run, every checked row's port parses, so 3389 here stands for no
            // column; the value is used only when the column exists.
            SetFields(file, row, ServerImport::ParsePort(row.Text(ImportRow::RdpPort)).value_or(3389));
            QString error;
            if (!file.Save(&error))
                return Fail(QStringLiteral("%1: %2").arg(who, error));
        } catch (const RDPFileError& e) {
            // A file that cannot be loaded is counted as skipped, while a failed save counts as
            // failed.
            return Skip(QStringLiteral("%1: %2").arg(who, e.message()));
        }
        ++m_result.written;
    }

    void Skip(const QString& note)
    {
        ++m_result.skipped;
        m_result.notes << note;
    }
    void Fail(const QString& note)
    {
        ++m_result.failed;
        m_result.notes << note;
    }

    QString m_root;
    // The canonical root is the side every IsBelow test compares against, so links in the root's
    // own path do not matter.
    QString m_realRoot;
    bool m_override;
    ServerImport::Result m_result;
};

} // namespace

namespace ServerImport {

QString CleanName(const QString& name)
{
    QString clean = name;
    // Each character is replaced in place, so the length never changes: "a\tb" becomes "a b".
    for (QChar& c : clean)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return clean;
}

std::optional<int> ParsePort(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blanks alone count as empty, giving 3389; "0", "65536" and "80a" give nothing.
    if (trimmed.isEmpty())
        return 3389;
    bool ok = false;
    const int port = trimmed.toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

void CheckUnknownHosts(QList<ImportRow>& rows, const TQVRDElementList& elements)
{
    QSet<QString> known;
    for (int i = 0; i < elements.Count(); ++i)
        known.insert(elements.Items(i)->Summary().FullAddress);
    for (ImportRow& row : rows) {
        QString host = row.Text(ImportRow::Host);
        host.replace(u'/', u' ').replace(u'\\', u' ');
        // Every row's check mark is overwritten, including any the user set before.
        row.Checked = !known.contains(host);
    }
}

QString Result::Summary() const
{
    // 25 notes show as 20 lines and "… and 5 more".
    constexpr int MaxNotes = 20;
    QStringList lines;
    // A refused import shows only the bad ports, without counts.
    if (refused()) {
        lines << QStringLiteral("Nothing was imported: these rows have a port that is not a number from 1 "
                                "to 65535. Correct or uncheck them and import again.");
        lines << badPorts.mid(0, MaxNotes);
        if (badPorts.size() > MaxNotes)
            lines << QStringLiteral("… and %1 more").arg(badPorts.size() - MaxNotes);
        return lines.join(u'\n');
    }
    lines << QStringLiteral("%1 written, %2 skipped, %3 failed.").arg(written).arg(skipped).arg(failed);
    lines << notes.mid(0, MaxNotes);
    if (notes.size() > MaxNotes)
        lines << QStringLiteral("… and %1 more").arg(notes.size() - MaxNotes);
    return lines.join(u'\n');
}

Result Import(const QList<ImportRow>& rows, const QString& rootFolder, bool overrideExisting)
{
    // A fresh Importer for each call keeps counts and notes from carrying over between imports.
    return Importer(rootFolder, overrideExisting).Run(rows);
}

} // namespace ServerImport
