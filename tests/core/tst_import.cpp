/*
 * Tests the server import: reading connection lists from XML .rts files and from CSV files into
 * ImportRow lists, then ServerImport writing those rows as .rdp files below a connection root
 * folder. Rows come from RtsReader, CsvImportMapping or ImportFileReader. ServerImport::Import
 * turns them into files whose contents are read back through TRDPFile and compared field by field.
 * The helpers below build rows, in-memory XML, generated large inputs and a sorted listing of
 * every file that lands on disk, so a case can compare the whole tree at once. The cases cover
 * field mapping, overriding existing files, port checks, keeping paths inside the root, symbolic
 * links, malformed XML, encodings, row and size bounds, cancelling, and reading on a thread.
 */
#include "core/CsvImportMapping.h"
#include "core/ImportFileReader.h"
#include "core/ReadControl.h"
#include "core/RtsReader.h"
#include "core/ServerImport.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fixture holds the six connections checked in readsTheRoyalTsFile, among them names and
// folders made of .. parts, which the import cases rely on.
const QString Fixture = QStringLiteral(DIZO_FIXTURES "/import/servers.rts");

// Reads the fixture and only warns on error, so a broken fixture shows up in the caller as a
// row-count mismatch rather than failing here.
QList<ImportRow> readFixture()
{
    QList<ImportRow> rows;
    QString error;
    if (!RtsReader::ReadFile(Fixture, rows, &error))
        qWarning("%s", qPrintable(error));
    return rows;
}

// Wraps the bytes in a read-only QBuffer so RtsReader::Read parses in-memory XML through the same
// QIODevice path a file would take; the buffer lives until Read returns.
bool readXml(const QByteArray& bytes, QList<ImportRow>& rows, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return RtsReader::Read(buffer, rows, error);
}

// Builds a row with only folder, name, host and port carrying text; the port defaults to empty,
// which badPortsStopTheImportBeforeAnyWrite shows is accepted as 3389.
ImportRow row(const QString& folder, const QString& name, const QString& host,
              const QString& port = QString())
{
    ImportRow r;
    // Every column is set, even to an empty text, so each counts as present for Has and the import
    // treats it as given rather than left out.
    for (int column = 0; column < ImportRow::ColumnCount; ++column)
        r.Set(column, QString());
    r.Set(ImportRow::Folder, folder);
    r.Set(ImportRow::ConnectionName, name);
    r.Set(ImportRow::Host, host);
    r.Set(ImportRow::RdpPort, port);
    return r;
}

// Every file below the folder, relative and sorted.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDir dir(folder);
    // Hidden entries are listed too, and folders are walked into, so the result holds files only,
    // each prefixed with its relative folder path; empty folders never appear.
    for (const QString& entry :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (QFileInfo(dir.filePath(entry)).isDir())
            for (const QString& inner : filesBelow(dir.filePath(entry)))
                files << entry + '/' + inner;
        else
            files << entry;
    }
    // Sorting at each level and again at the top gives plain string order of the full relative
    // paths, so the listing can be compared with a fixed list whatever order the directory
    // returns.
    files.sort();
    return files;
}

// Files of tiny servers, as many as asked, in one category or spread over two.
QByteArray tinyRoyalTs(int count, bool twoCategories = false)
{
    // With two categories the count splits as count / 2 and count - count / 2, so 5 gives 2 and 3
    // and the total is always count; each empty connection element becomes one row.
    const QByteArray category =
        "<K><Connections>" + QByteArray("<C/>").repeated(count / 2) + "</Connections></K>";
    return "<R><Categories>" +
           (twoCategories ? category + "<K><Connections>" + QByteArray("<C/>").repeated(count - count / 2) +
                                "</Connections></K>"
                          : "<K><Connections>" + QByteArray("<C/>").repeated(count) + "</Connections></K>") +
           "</Categories></R>";
}

// A header with the single column Name, then count data rows whose name is s, with semicolons
// between fields and CRLF line ends; readsInAThreadOfItsOwn expects that header to map to
// Connection Name.
QByteArray tinyCsv(int count)
{
    return "Name;\r\n" + QByteArray("s;\r\n").repeated(count);
}

using Kind = ImportFileReader::Request::Kind;

} // namespace

// Each private slot is one QTest case; a slot with a _data partner runs once for each newRow,
// taking its columns through QFETCH.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRoyalTsFile()
    {
        const QList<ImportRow> rows = readFixture();
        // Six rows in document order; the third has an empty folder and so belongs at the root.
        QCOMPARE(rows.size(), 6);
        QStringList outline;
        for (const ImportRow& r : rows)
            outline << r.Text(ImportRow::Folder) + '|' + r.Text(ImportRow::ConnectionName) + '|' +
                           r.Text(ImportRow::Host);
        // Names and folders such as .. and ../../evil arrive from the reader unchanged; flattening
        // or rejecting them is left to ServerImport::Import, as importsTheFixture shows.
        QCOMPARE(outline, QStringList({u"Customers Berlin|web01|10.1.0.11"_s,
                                       u"Customers Berlin|db01|db01.berlin.lan"_s, u"|mail|mail.lan"_s,
                                       u"Lab Test|../../evil|10.9.9.8"_s, u"Lab Test|..|10.9.9.7"_s,
                                       u"..|escape|10.9.9.9"_s}));
        const ImportRow& web = rows[0];
        QCOMPARE(web.Text(ImportRow::Description), u"Web & mail"_s);
        QCOMPARE(web.Text(ImportRow::User), u"admin"_s);
        QCOMPARE(web.Text(ImportRow::Domain), u"BERLIN"_s);
        QCOMPARE(web.Text(ImportRow::RdpPort), u"3390"_s);
        // The reader keeps the raw text yes; importsTheFixture shows the import turns that same
        // text into 0.
        QCOMPARE(web.Text(ImportRow::RedirectPrinters), u"yes"_s);
        // A missing element is an empty text, but present: the import sets its field.
        const ImportRow& db = rows[1];
        QVERIFY(db.Has(ImportRow::Description));
        QCOMPARE(db.Text(ImportRow::Description), QString());
        QCOMPARE(db.Text(ImportRow::RdpPort), QString());
    }

    void knownHostsArriveUnchecked()
    {
        QTemporaryDir dir;
        TQVRDElementList elements;
        // An element list built from a single file whose full address is mail.lan, the host of the
        // fixture's third row.
        QVERIFY(elements.Add(writeFile(dir, "full address:s:mail.lan\r\n", "known.rdp")));
        QList<ImportRow> rows = readFixture();
        // CheckUnknownHosts clears Checked only where the row's host is already among the
        // elements, so of the six rows only the third, mail.lan, ends unchecked.
        ServerImport::CheckUnknownHosts(rows, elements);
        QList<bool> checks;
        for (const ImportRow& r : rows)
            checks << r.Checked;
        QCOMPARE(checks, QList<bool>({true, true, false, true, true, true}));
    }

    void importsTheFixture()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("Connections");
        QVERIFY(QDir().mkpath(root));
        // Override is off, but the root is empty, so no row is skipped for already existing.
        const ServerImport::Result result = ServerImport::Import(readFixture(), root, false);

        // ".." as a name and as a folder is skipped; "../../evil" stays in its folder with blanks.
        QCOMPARE(filesBelow(dir.path()),
                 QStringList({u"Connections/Customers Berlin/db01.rdp"_s,
                              u"Connections/Customers Berlin/web01.rdp"_s,
                              u"Connections/Lab Test/.. .. evil.rdp"_s, u"Connections/mail.rdp"_s}));
        // Four files are written and the two .. rows are skipped, each skip leaving one note; the
        // summary opens with these three counts.
        QCOMPARE(result.written, 4);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(result.failed, 0);
        QCOMPARE(result.notes.size(), 2);
        QVERIFY(result.Summary().startsWith(u"4 written, 2 skipped, 0 failed."_s));

        const TRDPFile web(root + "/Customers Berlin/web01.rdp");
        QCOMPARE(web.FullAddress, u"10.1.0.11"_s);
        QCOMPARE(web.Description, u"Web & mail"_s);
        QCOMPARE(web.UserName, u"admin"_s);
        QCOMPARE(web.Domain, u"BERLIN"_s);
        // The port text 3390 becomes the integer Port.
        QCOMPARE(web.Port, 3390);
        // "True" and "true" are true; "1" and "yes" are not.
        QCOMPARE(web.SmartSizing, 1);
        QCOMPARE(web.BitmapCachePersistEnable, 1);
        QCOMPARE(web.RedirectDrives, 0);
        QCOMPARE(web.RedirectPrinters, 0);
        QCOMPARE(web.RedirectComPorts, 1);
        QCOMPARE(web.RedirectSmartCards, 0);
        QCOMPARE(web.ConnectToConsole, 1);
        QCOMPARE(web.AutoExpand, 1);
        QCOMPARE(web.RedirectClipboard, 1);

        // No description and no port: an empty description and the usual port.
        const TRDPFile db(root + "/Customers Berlin/db01.rdp");
        QCOMPARE(db.Description, QString());
        QCOMPARE(db.Port, 3389);
        QCOMPARE(TRDPFile(root + "/mail.rdp").SmartSizing, 0);
    }

    void overrideKeepsWhatTheRowDoesNotSet()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("Connections");
        QVERIFY(QDir().mkpath(root + "/Customers Berlin"));
        // A web01.rdp that exists beforehand, with an alias and a colour depth the fixture never
        // sets, plus an address and a description it does set.
        const QString web = writeFile(dir,
                                      "full address:s:old.lan\r\nalias:s:Web One\r\nsession bpp:i:24\r\n"
                                      "description:s:old text\r\n",
                                      "Connections/Customers Berlin/web01.rdp");
        const QByteArray before = readBytes(web);

        // Without override the existing file is left byte for byte and counted as skipped, so the
        // skips rise from the two .. rows to 3.
        QCOMPARE(ServerImport::Import(readFixture(), root, false).skipped, 3);
        QCOMPARE(readBytes(web), before);

        // With override the file is rewritten: the row's address and description replace the old
        // ones, while Alias and SessionBpp, absent from the row, keep their old values, so the
        // import merges into the file rather than replacing it.
        const ServerImport::Result result = ServerImport::Import(readFixture(), root, true);
        QCOMPARE(result.written, 4);
        const TRDPFile file(web);
        QCOMPARE(file.FullAddress, u"10.1.0.11"_s);
        QCOMPARE(file.Description, u"Web & mail"_s);
        QCOMPARE(file.Alias, u"Web One"_s);
        QCOMPARE(file.SessionBpp, 24);
    }

    // A CSV file's "Gateway" and "Gateway Usage" columns reach the Windows client's keys.
    void csvGatewayColumns_data()
    {
        QTest::addColumn<QString>("usage");
        QTest::addColumn<int>("method");
        // Usage text maps to a method number: named choices by their words, a bare number with its
        // blanks trimmed taken as it is, and anything unknown or out of range falling to 0.
        QTest::newRow("always") << u"Always"_s << 1;
        QTest::newRow("detect, the list's words") << u"detect: bypass for local addresses"_s << 2;
        QTest::newRow("the file's number") << u" 2 "_s << 2;
        QTest::newRow("do not use") << u"Do not use"_s << 0;
        // 9 lies outside the accepted numbers and ends as 0, the same as Do not use.
        QTest::newRow("a number out of range") << u"9"_s << 0;
    }
    void csvGatewayColumns()
    {
        QFETCH(QString, usage);
        QFETCH(int, method);
        QList<ImportRow> rows;
        QString error;
        // The header gateway usage is in lower case, so the CSV column names are matched without
        // regard to case; Address fills the host.
        QVERIFY2(CsvImportMapping::Rows({{u"Name"_s, u"Address"_s, u"Gateway"_s, u"gateway usage"_s},
                                         {u"app01"_s, u"app01.lan"_s, u"gw.corp.example:8443"_s, usage}},
                                        rows, nullptr, &error),
                 qPrintable(error));
        QTemporaryDir dir;
        QCOMPARE(ServerImport::Import(rows, dir.path(), false).written, 1);
        const TRDPFile file(dir.filePath(u"app01.rdp"_s));
        QCOMPARE(file.GatewayHostName, u"gw.corp.example:8443"_s);
        QCOMPARE(file.GatewayUsageMethod, method);
        // The profile usage method is 1 in every case here, whatever the usage text.
        QCOMPARE(file.GatewayProfileUsageMethod, 1);
    }

    // A Royal TS connection's gateway children fill the gateway; a connection without them leaves
    // an existing server's gateway as it was.
    void royalTsGateway()
    {
        QList<ImportRow> rows;
        QString error;
        QVERIFY2(readXml("<R><Categories><K><CategoryName>Hub</CategoryName><Connections>"
                         "<C><ConnectionName>app01</ConnectionName><Host>app01.lan</Host>"
                         "<GatewayHostName>gw.corp.example:8443</GatewayHostName>"
                         "<GatewayUsageMethod>2</GatewayUsageMethod></C>"
                         "<C><ConnectionName>app02</ConnectionName><Host>app02.lan</Host></C>"
                         "</Connections></K></Categories></R>",
                         rows, &error),
                 qPrintable(error));
        QCOMPARE(rows.size(), 2);
        // The second connection has no gateway elements, so its Gateway column is absent rather
        // than empty.
        QVERIFY(!rows.at(1).Has(ImportRow::Gateway));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"Hub"_s));
        // app02 already exists with a gateway; the import has to keep it, because the row leaves
        // the gateway out.
        writeFile(dir, "full address:s:old.lan\r\ngatewayhostname:s:old-gw.lan\r\ngatewayusagemethod:i:1\r\n",
                  "Hub/app02.rdp");
        // Override is on, so both files count as written even though app02 existed.
        QCOMPARE(ServerImport::Import(rows, dir.path(), true).written, 2);
        const TRDPFile gatewayed(dir.filePath(u"Hub/app01.rdp"_s));
        QCOMPARE(gatewayed.GatewayHostName, u"gw.corp.example:8443"_s);
        QCOMPARE(gatewayed.GatewayUsageMethod, 2);
        const TRDPFile kept(dir.filePath(u"Hub/app02.rdp"_s));
        QCOMPARE(kept.FullAddress, u"app02.lan"_s);
        QCOMPARE(kept.GatewayHostName, u"old-gw.lan"_s);
        QCOMPARE(kept.GatewayUsageMethod, 1);
    }

    void badPortsStopTheImportBeforeAnyWrite_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        // Accepted ports are 1 to 65535 after trimming, with empty meaning 3389; zero, a sign, a
        // fraction, text and a number too large for any integer type are refused.
        QTest::newRow("empty is 3389") << u""_s << true;
        QTest::newRow("blanks around") << u" 3390 "_s << true;
        QTest::newRow("lowest") << u"1"_s << true;
        QTest::newRow("highest") << u"65535"_s << true;
        QTest::newRow("zero") << u"0"_s << false;
        QTest::newRow("too high") << u"65536"_s << false;
        QTest::newRow("negative") << u"-3389"_s << false;
        QTest::newRow("text") << u"rdp"_s << false;
        QTest::newRow("decimal") << u"3389.5"_s << false;
        QTest::newRow("overflow") << u"99999999999999999999"_s << false;
    }
    void badPortsStopTheImportBeforeAnyWrite()
    {
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        // ParsePort's verdict on the text must match whether the whole import below goes ahead.
        QCOMPARE(ServerImport::ParsePort(port).has_value(), accepted);

        QTemporaryDir dir;
        // The bad row comes last, so a write-as-you-go import would have written the first.
        QList<ImportRow> rows{row("A", "first", "10.0.0.1"), row("A", "second", "10.0.0.2", port)};
        // The third row has a bad port but is unchecked, so it is neither checked nor written;
        // with an accepted port exactly the two checked rows reach the disk.
        ImportRow unchecked = row("A", "third", "10.0.0.3", u"bad"_s);
        unchecked.Checked = false;
        rows << unchecked;
        const ServerImport::Result result = ServerImport::Import(rows, dir.path(), false);
        // A refused import writes nothing at all, and its summary names the offending row by its
        // 1-based position and its name.
        QCOMPARE(result.refused(), !accepted);
        QCOMPARE(filesBelow(dir.path()).size(), accepted ? 2 : 0);
        if (!accepted)
            QVERIFY(result.Summary().contains(u"Row 2 (\"second\")"_s));
    }

    void namesNeverLeaveTheRoot_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); // empty: skipped
        // Folders split on both kinds of slash with empty parts dropped; in names, slashes,
        // backslashes, control characters and line separators each become one blank, so ../../x
        // stays a single file in the root; a name, or a folder part, that is empty, blank, . or ..
        // after trimming skips the row.
        QTest::newRow("plain") << u"A"_s << u"srv"_s << u"A/srv.rdp"_s;
        QTest::newRow("nested folder") << u"/A/B/"_s << u"srv"_s << u"A/B/srv.rdp"_s;
        QTest::newRow("backslash folder") << u"\\A\\B"_s << u"srv"_s << u"A/B/srv.rdp"_s;
        QTest::newRow("slashes in name") << u""_s << u"a/b\\c"_s << u"a b c.rdp"_s;
        QTest::newRow("control characters") << u"x\ty"_s << u"s\nr\u2028v"_s << u"x y/s r v.rdp"_s;
        QTest::newRow("dots up") << u""_s << u"../../x"_s << u".. .. x.rdp"_s;
        QTest::newRow("dot dot name") << u""_s << u".."_s << QString();
        QTest::newRow("dot name") << u""_s << u"."_s << QString();
        QTest::newRow("empty name") << u"A"_s << u""_s << QString();
        QTest::newRow("blank name") << u"A"_s << u"  "_s << QString();
        QTest::newRow("dot dot folder part") << u"A/../.."_s << u"srv"_s << QString();
        QTest::newRow("dot dot with blanks") << u" .. "_s << u"srv"_s << QString();
        QTest::newRow("empty folder parts") << u"//A//"_s << u"srv"_s << u"A/srv.rdp"_s;
    }
    void namesNeverLeaveTheRoot()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString root = dir.filePath("root/Connections");
        QVERIFY(QDir().mkpath(root));
        // The root lies two levels below the temporary folder, so listing from the top would show
        // any file that climbed out into root or beyond.
        const ServerImport::Result result = ServerImport::Import({row(folder, name, "h")}, root, false);
        QCOMPARE(filesBelow(dir.path()),
                 file.isEmpty() ? QStringList() : QStringList("root/Connections/" + file));
        QCOMPARE(result.skipped, file.isEmpty() ? 1 : 0);
    }

    void aLinkOutOfTheRootFails_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("target"); // of the link Connections/Linked, below the temporary folder
        QTest::addColumn<QString>("file");   // empty: failed
        // Linked is a symbolic link inside the root: any path through it that ends outside the
        // root fails, even through a link whose target does not exist, while a link back into the
        // root is followed.
        QTest::newRow("linked folder") << u"Linked"_s << u"outside"_s << QString();
        // Nothing may be made through the link before the check.
        QTest::newRow("folders below a link") << u"Linked/A/B"_s << u"outside"_s << QString();
        QTest::newRow("dangling link") << u"Linked/A"_s << u"gone"_s << QString();
        // The target Connections/Real lies inside the root, so the file is written into Real/A
        // through the link.
        QTest::newRow("link within the root")
            << u"Linked/A"_s << u"Connections/Real"_s << u"Connections/Real/A/srv.rdp"_s;
    }
    void aLinkOutOfTheRootFails()
    {
        QFETCH(QString, folder);
        QFETCH(QString, target);
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString root = dir.filePath("Connections");
        QVERIFY(QDir().mkpath(root + "/Real"));
        QVERIFY(QDir().mkpath(dir.filePath("outside")));
        // The link has to be made, so a system that cannot make one fails the case here instead of
        // passing it.
        QVERIFY(QFile::link(dir.filePath(target), root + "/Linked"));
        const ServerImport::Result result = ServerImport::Import({row(folder, "srv", "h")}, root, false);
        // Leaving the root counts as failed, not skipped, unlike the name checks in
        // namesNeverLeaveTheRoot.
        QCOMPARE(result.failed, file.isEmpty() ? 1 : 0);
        QVERIFY(QDir(dir.filePath("outside")).isEmpty()); // not even an empty folder
        // In the dangling case nothing may be created at the link's missing target either.
        QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
        if (file.isEmpty())
            QVERIFY2(result.notes.first().contains(u"lies outside the connection root folder"_s),
                     qPrintable(result.notes.first()));
        else
            QVERIFY(QFile::exists(dir.filePath(file)));
    }

    void aMissingRootFails()
    {
        QTemporaryDir dir;
        // The root has to exist already: the import fails the row rather than creating the root,
        // as the last check confirms.
        const ServerImport::Result noRoot =
            ServerImport::Import({row("", "srv", "h")}, dir.filePath("gone"), false);
        QCOMPARE(noRoot.failed, 1);
        QVERIFY(noRoot.notes.first().contains(u"cannot be found"_s));
        QVERIFY(!QFile::exists(dir.filePath("gone")));
    }

    void unreadableAndUnwritableFilesAreCounted()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        // A malformed number makes an existing file unreadable: skipped, and left as it was.
        const QString broken = writeFile(dir, "port:i:many\r\n", "broken.rdp");
        // With override on below, broken has to be read so it can be merged, while fresh would be
        // a new file.
        QList<ImportRow> rows{row("", "broken", "h"), row("", "fresh", "h2")};
        {
            // The limit is held only within this block, so the checks after it read the files
            // without the limit.
            const FileSizeLimit full(0); // every write fails, as on a full disk
            QVERIFY(full.active());
            const ServerImport::Result result = ServerImport::Import(rows, root, true);
            // broken is skipped because it cannot be parsed, so no write is tried; fresh fails on
            // its write and leaves no file behind, as the checks after the block show.
            QCOMPARE(result.written, 0);
            QCOMPARE(result.skipped, 1);
            QCOMPARE(result.failed, 1);
        }
        QCOMPARE(readBytes(broken), QByteArray("port:i:many\r\n"));
        QVERIFY(!QFile::exists(dir.filePath("fresh.rdp")));
    }

    void malformedFilesFailCleanly_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // rowsBefore is how many rows the reader had already added when it stopped, so a failure
        // keeps the earlier rows in the list rather than clearing it.
        QTest::addColumn<int>("rowsBefore");
        const QByteArray good = "<C><ConnectionName>a</ConnectionName></C>";
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("not closed") << "<R><Categories><K><CategoryName>x</CategoryName><Connections>" + good
                                    << 0;
        // One complete category is read before the broken one, so one row remains.
        QTest::newRow("after the first category")
            << "<R><Categories><K><Connections>" + good + "</Connections></K><K><Connections><C></K>" << 1;
        // Text mixed with a child element inside a field element is refused.
        QTest::newRow("text holding elements") << QByteArray("<R><Categories><K><Connections><C><Host>a<b/></"
                                                             "Host></C></Connections></K></Categories></R>")
                                               << 0;
        // A second root element after the document has ended is an error, not ignored.
        QTest::newRow("garbage after the document") << "<R><Categories/></R><R/>" + QByteArray() << 0;
        // Nine levels of tenfold nesting would expand to 10^9 copies of lol, about three gigabytes
        // of text; the reader has to refuse the entities rather than expand them.
        QTest::newRow("billion laughs")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
                          " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                          " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                          " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                          " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
                          " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
                          " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
                          " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
                          " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
                          " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
                          "]>\n<R><Categories><K><Connections><C><Host>&lol9;</Host></C></Connections></K>"
                          "</Categories></R>")
            << 0;
        // An entity that names a file on the system must not be resolved; the document is refused
        // like the others.
        QTest::newRow("external entity")
            << QByteArray(
                   "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><R><Categories><K><Connections>"
                   "<C><Host>&x;</Host></C></Connections></K></Categories></R>")
            << 0;
    }
    void malformedFilesFailCleanly()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, rowsBefore);
        QList<ImportRow> rows;
        QString error;
        QVERIFY(!readXml(xml, rows, &error));
        // Every failure message starts with the word line, giving where in the document the error
        // lies.
        QVERIFY(error.startsWith(u"line "_s));
        QCOMPARE(rows.size(), rowsBefore);
    }

    void readsUtf16WithByteOrderMark_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-16 LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("UTF-16 BE") << int(QStringConverter::Utf16BE);
        QTest::newRow("UTF-8") << int(QStringConverter::Utf8);
    }
    void readsUtf16WithByteOrderMark()
    {
        QFETCH(int, encoding);
        const QString xml =
            u"<?xml version=\"1.0\" encoding=\"utf-16\"?><R><Categories><K>"
            u"<CategoryName>Zürich</CategoryName><Connections><C><ConnectionName>東京 €</ConnectionName>"
            u"</C></Connections></K></Categories></R>"_s;
        // WriteBom puts a byte order mark first, and the reader has to decode by it, since every
        // case carries an XML declaration.
        QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
        // The UTF-8 case rewrites the declaration on a copy so the declared and the actual
        // encoding agree; for UTF-16 the declaration already matches.
        QByteArray bytes =
            encoder(encoding == QStringConverter::Utf8 ? QString(xml).replace("utf-16", "utf-8") : xml);
        QList<ImportRow> rows;
        QString error;
        QVERIFY2(readXml(bytes, rows, &error), qPrintable(error));
        QCOMPARE(rows.size(), 1);
        // Non-ASCII text in the folder and in the name comes through the decoding exactly.
        QCOMPARE(rows[0].Text(ImportRow::Folder), u"Zürich"_s);
        QCOMPARE(rows[0].Text(ImportRow::ConnectionName), u"東京 €"_s);
    }

    void readingIsBoundedAndCancellable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");  // above 0: the file is made this large, sparse
        QTest::addColumn<int>("cancelAt"); // the percentage at which the user cancels; -1: never
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        // MaxRows bounds both readers: exactly max rows pass, while max + 1 gives no rows and the
        // too-many-rows text, even when spread over two categories, so the count runs across
        // categories.
        const int max = int(ImportRow::MaxRows);
        const QString tooMany = ImportRow::TooManyRowsText();
        const int rts = int(Kind::RoyalTs), csv = int(Kind::Csv);
        QTest::newRow("Royal TS at the bound") << rts << tinyRoyalTs(max) << 0LL << -1 << max << QString();
        QTest::newRow("Royal TS past the bound") << rts << tinyRoyalTs(max + 1) << 0LL << -1 << 0 << tooMany;
        QTest::newRow("Royal TS past the bound in two categories")
            << rts << tinyRoyalTs(max + 1, true) << 0LL << -1 << 0 << tooMany;
        QTest::newRow("CSV past the bound") << csv << tinyCsv(max + 1) << 0LL << -1 << 0 << tooMany;
        // Cancelling at 50% leaves no rows and no error, only the cancelled flag.
        QTest::newRow("Royal TS cancelled") << rts << tinyRoyalTs(max) << 0LL << 50 << 0 << QString();
        QTest::newRow("CSV cancelled") << csv << tinyCsv(max) << 0LL << 50 << 0 << QString();
        // Refused by its size: a sparse file costs no disk and would cost 64 MiB of memory if read.
        const qint64 large = RtsReader::MaxFileSize + 1;
        QTest::newRow("Royal TS too large")
            << rts << QByteArray() << large << -1 << 0 << u"the file is larger than 64 MiB"_s;
        QTest::newRow("CSV too large")
            << csv << QByteArray() << large << -1 << 0 << u"the file is larger than 64 MiB"_s;
    }
    void readingIsBoundedAndCancellable()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(int, cancelAt);
        QFETCH(int, rows);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // The content is written first; for the size rows the empty file is then extended to the
        // wanted size.
        const QString path = writeFile(dir, content, "servers.file");
        if (size > 0)
            QVERIFY(QFile::resize(path, size));

        ReadControl control;
        QList<int> percents;
        int reportsAfterCancel = 0;
        // Adding Cancelled() counts 1 for each report that comes after Cancel, and the callback
        // cancels once the percentage reaches cancelAt; the reader must send no report after a
        // cancel.
        control.OnProgress = [&](int percent) {
            reportsAfterCancel += control.Cancelled();
            percents << percent;
            if (cancelAt >= 0 && percent >= cancelAt)
                control.Cancel();
        };
        const ImportFileReader::Outcome outcome =
            ImportFileReader::Read({Kind(kind), path, u";"_s}, &control);
        QCOMPARE(outcome.cancelled, cancelAt >= 0);
        QCOMPARE(outcome.rows.size(), rows);
        if (error.isEmpty()) {
            QCOMPARE(outcome.error, QString());
        } else {
            // An error names the file as Cannot read "path": and ends with the reason.
            QVERIFY2(outcome.error.startsWith(u"Cannot read \""_s + path + u"\": "_s),
                     qPrintable(outcome.error));
            QVERIFY2(outcome.error.endsWith(error), qPrintable(outcome.error));
        }
        QCOMPARE(reportsAfterCancel, 0);
        // Files refused by size are never read, so only read contents have to report progress at
        // least once.
        if (size == 0)
            QVERIFY(!percents.isEmpty());
    }

    void readsInAThreadOfItsOwn()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, tinyCsv(int(ImportRow::MaxRows)), "servers.csv");
        ImportFileReader reader;
        QSignalSpy finished(&reader, &ImportFileReader::Finished);
        QSignalSpy progress(&reader, &ImportFileReader::ProgressChanged);
        // Start returns at once with IsReading true; Finished is emitted when the reading ends.
        reader.Start({Kind::Csv, path, u";"_s});
        QVERIFY(reader.IsReading());
        // A generous wait of 60 seconds for reading MaxRows rows.
        QVERIFY(finished.wait(60000));
        QVERIFY(!reader.IsReading());
        QVERIFY(!progress.isEmpty());
        ImportFileReader::Outcome outcome = reader.TakeOutcome();
        QCOMPARE(outcome.rows.size(), ImportRow::MaxRows);
        // The outcome lists the column mappings as text, here the single Name header mapped to
        // Connection Name.
        QCOMPARE(outcome.mapping, QStringList(u"Name → Connection Name"_s));
        // TakeOutcome hands the result over once; a second call gets an empty outcome.
        QVERIFY(reader.TakeOutcome().rows.isEmpty());

        // Cancelled: it finishes with nothing.
        reader.Start({Kind::Csv, path, u";"_s});
        // Cancel still ends with Finished, carrying a cancelled outcome with no rows.
        reader.Cancel();
        QVERIFY(finished.wait(60000));
        outcome = reader.TakeOutcome();
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.rows.isEmpty());

        // Stopped: it ends at once and says nothing more.
        reader.Start({Kind::Csv, path, u";"_s});
        // Stop ends the reading at once and emits no Finished.
        reader.Stop();
        QVERIFY(!reader.IsReading());
        // The wait gives a late queued signal the time to arrive, so a stray Finished would raise
        // the count to 3.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 2);
    }

    void noCategoriesGiveNoRows()
    {
        QList<ImportRow> rows;
        // A document without Categories is valid and gives no rows; the error pointer may be null.
        QVERIFY(readXml("<RoyalDocument><Name>x</Name></RoyalDocument>", rows, nullptr));
        QVERIFY(rows.isEmpty());
        QString error;
        // A missing file fails with an error that names the file.
        QVERIFY(!RtsReader::ReadFile(u"/nonexistent/x.rts"_s, rows, &error));
        QVERIFY(error.contains(u"x.rts"_s));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
