/*
 * Tests the reader and writer of connection files. The reading tests cover 8-bit Windows-1252 text
 * or UTF-16 after a byte-order mark, every kind of line break, NUL ends, case-insensitive keys and
 * the handling of unknown lines. Writing is checked by comparing the saved bytes or by reading the
 * file again. A TRDPFile reads its file in the constructor and throws RDPFileError when it cannot.
 * Save and SaveAs report failures through a returned bool and an error text. Helpers in the
 * anonymous namespace build UTF-16 input and decode what was written. Fixtures come from the
 * DIZO_FIXTURES folder, and initTestCase fixes the time zone before any test runs, so the time
 * tests see known offsets.
 */
#include "FileSizeLimit.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Prepends the byte-order mark (FE FF for big-endian, FF FE for little-endian) and splits each
// UTF-16 code unit into two bytes. 'A' (0x0041) becomes 41 00 in little-endian order. A character
// outside the basic plane is already two QChars, so its surrogates are written one after the
// other.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}
QByteArray le(const QString& text)
{
    return utf16(text, false);
}
QByteArray be(const QString& text)
{
    return utf16(text, true);
}

// Returns an empty array when the file cannot be opened, so a missing or folder-shaped target
// compares equal to an empty "before" snapshot.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of a file this program wrote: UTF-16LE after FF FE, otherwise Latin-1 (the rows that use
// this keep to characters where Latin-1 and Windows-1252 agree).
QString decodeWritten(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xFF\xFE"))
        return QString::fromLatin1(bytes);
    // Skips the two mark bytes and halves the rest; an odd trailing byte is lost by the integer
    // division.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

QString fixture(const QString& name)
{
    // DIZO_FIXTURES must expand to a string literal, since it is joined to the next literal at
    // compile time.
    return QStringLiteral(DIZO_FIXTURES "/model/") + name;
}

} // namespace

class TestRDPFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes directly into the temporary folder (no subfolders are created) and ends the run with
    // qFatal on a short write.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file %s", qPrintable(file.fileName()));
        return file.fileName();
    }

private slots:
    // A zone with summer time, so that file times show which offset they were given.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }

    // Each row is read from in.rdp and saved to out.rdp. present lists lines the saved file must
    // contain; absent lists keys it must not contain; unicode is the expected text form. rawLine
    // is a line that RawText shows after reading but that saving drops.
    void readAndWrite_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("present"); // lines the saved file must hold
        QTest::addColumn<QStringList>("absent");  // keys the saved file must not hold
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<QString>("rawLine"); // a line RawText shows after reading, not after saving

        QTest::newRow("ansi with CR LF")
            << QByteArray("full address:s:srv01\r\nport:i:3390\r\n")
            << QStringList{"full address:s:srv01", "port:i:3390"} << QStringList{} << false << "";
        // CR, LF, VT and FF each end a line in 8-bit text, and CR LF counts as one break; the
        // empty line from the doubled CR LF is not written back.
        QTest::newRow("every 8-bit line break")
            << QByteArray(
                   "domain:s:d\rusername:s:u\nport:i:1\vserver port:i:2\fsession bpp:i:24\r\n\r\nalias:s:z")
            << QStringList{"domain:s:d",      "username:s:u",     "port:i:1",
                           "server port:i:2", "session bpp:i:24", "alias:s:z"}
            << QStringList{} << false << "";
        // Values of 300 characters separated only by bare CR must come back whole, each on its own
        // line.
        const QByteArray longValue(300, 'x');
        QTest::newRow("long lines with CR breaks")
            << "description:s:" + longValue + "\ralias:s:" + longValue + "\rport:i:5"
            << QStringList{"description:s:" + longValue, "alias:s:" + longValue, "port:i:5"} << QStringList{}
            << false << "";
        // U+2028 and U+2029 also end lines in UTF-16 text.
        QTest::newRow("utf-16 LE with unicode line breaks")
            << le(u"full address:s:srv\u2028domain:s:d\u2029username:s:u\r\n"_s)
            << QStringList{"full address:s:srv", "domain:s:d", "username:s:u"} << QStringList{} << true << "";
        // Big-endian input is read, but the file is saved with FF FE, in little-endian order.
        QTest::newRow("utf-16 BE is written as LE")
            << be(u"full address:s:srv\r\nport:i:1\r\n"_s) << QStringList{"full address:s:srv", "port:i:1"}
            << QStringList{} << true << "";
        // The single byte after "alias:s:ab" cannot form a code unit and is ignored.
        QTest::newRow("utf-16 odd trailing byte is dropped")
            << le(u"alias:s:ab"_s) + 'A' << QStringList{"alias:s:ab"} << QStringList{} << true << "";
        // The explicit length of 21 keeps the NUL and what follows it in the array; reading stops
        // at the NUL, so the port stays 5.
        QTest::newRow("NUL ends 8-bit text") << QByteArray("port:i:5\r\n\0port:i:6\r\n", 21)
                                             << QStringList{"port:i:5"} << QStringList{} << false << "";
        QTest::newRow("NUL ends utf-16 text")
            << le(u"port:i:5\r\n\0port:i:6"_s) << QStringList{"port:i:5"} << QStringList{} << true << "";
        // A UTF-8 mark is not recognised. Its three bytes are read as 8-bit characters and become
        // part of the first key, so that line is kept as an unknown line, and no full address is
        // written.
        QTest::newRow("utf-8 BOM is plain text") << QByteArray("\xEF\xBB\xBF"
                                                               "full address:s:x\r\nport:i:5\r\n")
                                                 << QStringList{"port:i:5", u"ï»¿full address:s:x"_s}
                                                 << QStringList{"full address"} << false << "";
        // Known keys match regardless of case and are written back in lower case.
        QTest::newRow("keys in capitals")
            << QByteArray("FULL ADDRESS:s:host\r\nPort:i:7\r\n")
            << QStringList{"full address:s:host", "port:i:7"} << QStringList{} << false << "";
        // "PÖRT" is not a known key at all, so it is kept as an unknown line with its case
        // unchanged.
        QTest::newRow("utf-16 keys in capitals")
            << le(u"FULL ADDRESS:s:host\r\nPort:i:7\r\nP\u00d6RT:i:8\r\n"_s)
            << QStringList{"full address:s:host", "port:i:7", u"P\u00d6RT:i:8"_s} << QStringList{} << true
            << "";
        // A blank before or after a key makes it a different, unknown key. Both lines are kept
        // verbatim, and the port falls back to 3389.
        QTest::newRow("blank around key matches nothing")
            << QByteArray(" port:i:1\r\nport :i:2\r\n")
            << QStringList{"port:i:3389", " port:i:1", "port :i:2"} << QStringList{} << false << "";
        // Blanks and tabs around a number are skipped and a leading '+' is accepted; the saved
        // line holds the plain number.
        QTest::newRow("blanks around numbers")
            << QByteArray("port:i: 42 \r\nserver port:i:\t-7\r\nsession bpp:i:+24")
            << QStringList{"port:i:42", "server port:i:-7", "session bpp:i:24"} << QStringList{} << false
            << "";
        // The whole signed 32-bit range is accepted at both ends.
        QTest::newRow("32-bit limits")
            << QByteArray("port:i:2147483647\r\nserver port:i:-2147483648\r\n")
            << QStringList{"port:i:2147483647", "server port:i:-2147483648"} << QStringList{} << false << "";
        QTest::newRow("blanks in strings are kept")
            << QByteArray("username:s:  bob  \r\n") << QStringList{"username:s:  bob  "} << QStringList{}
            << false << "";
        // The value is everything after the second colon, further colons included.
        QTest::newRow("colons in values")
            << QByteArray("full address:s:host:3390\r\nalternate shell:s:c:\\x:y")
            << QStringList{"full address:s:host:3390", "alternate shell:s:c:\\x:y"} << QStringList{} << false
            << "";
        // A line with only one colon has no value field; RawText shows it after reading, but it is
        // neither read as a key nor saved.
        QTest::newRow("one colon is skipped") << QByteArray("domain:corp\r\n") << QStringList{}
                                              << QStringList{"domain"} << false << "domain:corp";
        // When a key repeats, the last line sets the value.
        QTest::newRow("later line wins") << QByteArray("port:i:1\r\nport:i:2\r\n") << QStringList{"port:i:2"}
                                         << QStringList{} << false << "";
        // The key decides the type, whatever letter the line gives: "port:s:5" becomes "port:i:5",
        // and even an empty letter is accepted.
        QTest::newRow("type letter is ignored")
            << QByteArray("port:s:5\r\nalias:i:x\r\nusername::u\r\n")
            << QStringList{"port:i:5", "alias:s:x", "username:s:u"} << QStringList{} << false << "";
        // An integer of -1 is left out when saving, except for autoexpand, which keeps its line.
        QTest::newRow("-1 is omitted but autoexpand is kept")
            << QByteArray("port:i:-1\r\nautoexpand:i:-1\r\ndesktopwidth:i:-1\r\n")
            << QStringList{"autoexpand:i:-1"} << QStringList{"port", "desktopwidth"} << false << "";
        QTest::newRow("empty string is omitted")
            << QByteArray("domain:s:\r\nfull address:s:a\r\n") << QStringList{"full address:s:a"}
            << QStringList{"domain"} << false << "";
        // An unknown typed key is kept and saved together with the other unknown lines.
        QTest::newRow("unknown key is kept")
            << QByteArray("use multimon:i:1\r\nfull address:s:a\r\n")
            << QStringList{"full address:s:a", "use multimon:i:1"} << QStringList{} << false << "";
        QTest::newRow("unknown line without a type is dropped")
            << QByteArray("kdcproxyname:kdc\r\nfull address:s:a\r\n") << QStringList{"full address:s:a"}
            << QStringList{"kdcproxyname"} << false << "kdcproxyname:kdc";
        // An empty file still saves the default lines, such as autoexpand 1 and port 3389; the
        // empty address is left out.
        QTest::newRow("empty file") << QByteArray() << QStringList{"autoexpand:i:1", "port:i:3389"}
                                    << QStringList{"full address"} << false << "";
        // A mark with no text still selects UTF-16, so the saved file starts with FF FE.
        QTest::newRow("utf-16 BOM only")
            << QByteArray("\xFF\xFE") << QStringList{"autoexpand:i:1"} << QStringList{} << true << "";
    }
    void readAndWrite()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(bool, unicode);
        QFETCH(QString, rawLine);

        TRDPFile file(writeFile("in.rdp", input));
        // Checked before saving, because saving replaces what RawText returns.
        if (!rawLine.isEmpty())
            QVERIFY(file.RawText().split(u"\r\n"_s).contains(rawLine));

        QString error;
        QVERIFY2(file.SaveAs(path("out.rdp"), &error), qPrintable(error));
        const QByteArray written = readBytes(path("out.rdp"));
        QCOMPARE(file.UnicodeFile, unicode);
        QCOMPARE(written.startsWith("\xFF\xFE"), unicode);
        const QStringList lines = file.Lines();
        // The saved text is exactly the Lines list joined with CR LF, plus a final CR LF.
        QCOMPARE(decodeWritten(written), lines.join(u"\r\n"_s) + u"\r\n"_s);
        QCOMPARE(file.RawText(), decodeWritten(written));

        QSet<QString> keys;
        for (const QString& line : lines)
            keys.insert(line.section(u':', 0, 0));
        // Equal sizes prove that no key appears on two saved lines.
        QCOMPARE(keys.size(), lines.size());
        for (const QString& line : present)
            QVERIFY2(lines.contains(line), qPrintable(line));
        for (const QString& key : absent)
            QVERIFY2(!keys.contains(key), qPrintable(key));
        if (!rawLine.isEmpty())
            QVERIFY(!file.RawText().split(u"\r\n"_s).contains(rawLine));
    }

    // The lines as read, in both text forms; RawText ends each with CR LF.
    void linesAsRead_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("every 8-bit break")
            << QByteArray("a\r\nb\rc\nd\ve\ff") << QStringList{"a", "b", "c", "d", "e", "f"};
        // CR LF is one break, and a lone CR or LF is one more: "a", CR LF, CR LF, LF, "b", CR, CR
        // LF, "c" gives a, "", "", b, "", c. A final break adds no empty line.
        QTest::newRow("empty lines are kept")
            << QByteArray("a\r\n\r\n\nb\r\r\nc\r\n") << QStringList{"a", "", "", "b", "", "c"};
        // CR LF then LF is two breaks and so two empty lines.
        QTest::newRow("only breaks") << QByteArray("\r\n\n") << QStringList{"", ""};
        // The length 9 keeps the NUL; "b" ends there and "c" is never read.
        QTest::newRow("NUL ends 8-bit text") << QByteArray("a\r\nb\0c\r\n", 9) << QStringList{"a", "b"};
        // Bytes 0x80, 0xE9 and 0x85 decode through Windows-1252, not Latin-1, as the expected
        // string shows.
        QTest::newRow("windows-1252 is decoded")
            << QByteArray("description:s:\x80 \xE9\x85\r\n") << QStringList{u"description:s:€ é…"_s};
        QTest::newRow("utf-16 LE with every break")
            << le(u"\u00e9\u2028b\u2029c\r\nd\re\nf\vg\fh"_s)
            << QStringList{u"\u00e9"_s, "b", "c", "d", "e", "f", "g", "h"};
        QTest::newRow("utf-16 BE with an empty line") << be(u"x\r\n\r\ny"_s) << QStringList{"x", "", "y"};
        QTest::newRow("NUL ends utf-16 text") << le(u"a\u2028b\0c"_s) << QStringList{"a", "b"};
        // No bytes give no lines, and RawText is then a null string rather than a lone CR LF.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void linesAsRead()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, lines);
        const TRDPFile file(writeFile("lines.rdp", input));
        QCOMPARE(file.Lines(), lines);
        QCOMPARE(file.RawText(), lines.isEmpty() ? QString() : lines.join(u"\r\n"_s) + u"\r\n"_s);
    }

    // A break or NUL in a value would split its line when the file is read again, and the rest of
    // the value could set another key, so it is written as a blank.
    void breakInValue_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("CR LF") << u"a\r\nport:i:1"_s;
        QTest::newRow("LF") << u"a\nport:i:1"_s;
        QTest::newRow("VT and FF") << u"a\v\fport:i:1"_s;
        QTest::newRow("U+2028") << u"a\u2028port:i:1"_s;
        QTest::newRow("NUL") << u"a\0port:i:1"_s;
    }
    // break.rdp does not exist yet, so the file starts from defaults. In memory the description
    // keeps its break; in the file the break characters become blanks. The blanking loop turns
    // every character that is not a letter, digit or colon into a blank, which matches that rule
    // for these rows. The saved file has 38 lines, and "port:i:1" inside the value never becomes a
    // port line.
    void breakInValue()
    {
        QFETCH(QString, description);
        TRDPFile file(path("break.rdp"));
        file.Description = description;
        // 0 differs from the default 1, so reading 0 back proves the line after the description
        // was still read as its own line.
        file.AutoExpand = 0;
        QVERIFY(file.Save());
        QCOMPARE(file.Description, description);
        QCOMPARE(file.Lines().size(), 38);

        const TRDPFile reread(path("break.rdp"));
        QString blanked = description;
        for (QChar& c : blanked) {
            if (!c.isLetterOrNumber() && c != u':')
                c = u' ';
        }
        QCOMPARE(reread.Description, blanked);
        QCOMPARE(reread.Port, 3389);
        QCOMPARE(reread.AutoExpand, 0); // written after the description
        QCOMPARE(reread.Lines(), file.Lines());
        // Every character here fits the 8-bit code page, so the file is not switched to UTF-16.
        QVERIFY(!reread.UnicodeFile);
    }

    // Every key reaches its own field, and a file in the writer's layout is written back byte for byte.
    void allKeys()
    {
        TRDPFile file(fixture(u"all-keys.rdp"_s));
        QVERIFY(!file.UnicodeFile);
        // The fixture gives the integer keys the values 101, 102 and so on, in this order, so a
        // key sent to the wrong field breaks the sequence: AudioMode must be 101 and AutoExpand
        // 137. These 37 numbers and the 9 texts below make up the 46 known keys.
        const QList<int> numbers = {file.AudioMode,
                                    file.AutoConnect,
                                    file.AutoReconnectionEnabled,
                                    file.BitmapCachePersistEnable,
                                    file.Compression,
                                    file.ConnectToConsole,
                                    file.DesktopHeight,
                                    file.DesktopWidth,
                                    file.DisableCursorSetting,
                                    file.DisableFullWindowDrag,
                                    file.DisableMenuAnims,
                                    file.DisableThemes,
                                    file.DisableWallpaper,
                                    file.DisplayConnectionBar,
                                    file.KeyboardHook,
                                    file.MaximizeShell,
                                    file.Port,
                                    file.RedirectComPorts,
                                    file.RedirectDrives,
                                    file.RedirectPrinters,
                                    file.RedirectSmartCards,
                                    file.ScreenModeId,
                                    file.ServerPort,
                                    file.SessionBpp,
                                    file.SmartSizing,
                                    file.AllowDesktopComposition,
                                    file.AllowFontSmoothing,
                                    file.GatewayCredentialsSource,
                                    file.GatewayProfileUsageMethod,
                                    file.GatewayUsageMethod,
                                    file.PromptForCredentials,
                                    file.NegotiateSecurityLayer,
                                    file.RemoteApplicationMode,
                                    file.AuthenticationLevel,
                                    file.RedirectClipboard,
                                    file.RedirectPosDevices,
                                    file.AutoExpand};
        QList<int> expected(numbers.size());
        std::iota(expected.begin(), expected.end(), 101);
        QCOMPARE(numbers, expected);
        const QStringList texts = {file.AlternateShell,        file.Domain,      file.FullAddress,
                                   file.ShellWorkingDirectory, file.UserName,    file.WinPosStr,
                                   file.GatewayHostName,       file.Description, file.Alias};
        // The texts hold colons, backslashes and Windows-1252 characters such as €, “ ” and ™, so
        // the 8-bit decode is checked beyond Latin-1.
        const QStringList expectedTexts = {u"C:\\Tools\\shell.exe /a:b"_s,
                                           u"CORP"_s,
                                           u"files01.corp.example:3390"_s,
                                           u"C:\\Tools"_s,
                                           u"Jürgen"_s,
                                           u"0,1,10,20,800,600"_s,
                                           u"gw.corp.example"_s,
                                           u"Serveur de fichiers – Zürich € “Büro” … Œuvre ™"_s,
                                           u"Dateiserver Zürich"_s};
        QCOMPARE(texts, expectedTexts);

        QVERIFY(file.SaveAs(path("all-keys.rdp")));
        // Equal bytes show that key order, spelling, line breaks and encoding of the writer match
        // the fixture.
        QCOMPARE(readBytes(path("all-keys.rdp")), readBytes(fixture(u"all-keys.rdp"_s)));
    }

    // Lines of keys other than the 46 are kept once per key, in file order, with the last value.
    void otherLines_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("other");

        QTest::newRow("order, after known keys removed")
            << QByteArray("kdcproxyname:s:kdc\r\nport:i:1\r\nuse multimon:i:1\r\nFULL ADDRESS:s:a\r\n")
            << QStringList{"kdcproxyname:s:kdc", "use multimon:i:1"};
        // Keys compare regardless of case, so "A" and "a" are one key: it keeps the place of its
        // first line and the text of its last, giving "a:s:4" then "b:i:2".
        QTest::newRow("a repeated key keeps its place and its last line")
            << QByteArray("a:s:1\r\nb:i:2\r\nA:s:3\r\na:s:4\r\n") << QStringList{"a:s:4", "b:i:2"};
        // Blank lines, a comment, a line with one colon and a line with an empty key are dropped.
        // "key:s:" is kept even though its value is empty.
        QTest::newRow("blank, one-colon and key-less lines are dropped")
            << QByteArray("\r\n   \r\n; comment\r\nkey:value\r\n:s:x\r\nkey:s:\r\n") << QStringList{"key:s:"};
        // Blanks around a key or a value are kept exactly as read.
        QTest::newRow("long keys, blanks, colons in values")
            << QByteArray("remoteapplicationexpandworkingdir:i:1\r\n x :s:c:\\a:b \r\n")
            << QStringList{"remoteapplicationexpandworkingdir:i:1", " x :s:c:\\a:b "};
        QTest::newRow("a known key with a blank is another key")
            << QByteArray("port :i:2\r\n") << QStringList{"port :i:2"};
        QTest::newRow("utf-16 with non-Latin text")
            << le(u"remoteapplicationname:s:\u65e5\u672c\u2028gatewayaccesstoken:s:t\u00f6k\r\n"_s)
            << QStringList{u"remoteapplicationname:s:\u65e5\u672c"_s, u"gatewayaccesstoken:s:t\u00f6k"_s};
        QTest::newRow("none") << QByteArray("port:i:1\r\n") << QStringList{};
    }
    void otherLines()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, other);
        TRDPFile file(writeFile("other.rdp", input));
        QCOMPARE(file.OtherLines(), other);
        QVERIFY(file.SaveAs(path("other-out.rdp")));
        QCOMPARE(file.OtherLines(), other);
        // The unknown lines form the tail of the saved lines. With no unknown lines, mid of the
        // full size is empty.
        QCOMPARE(file.Lines().mid(file.Lines().size() - other.size()), other);
        // Reading the saved file again must yield the same unknown lines, so saving loses none of
        // them.
        QCOMPARE(TRDPFile(path("other-out.rdp")).OtherLines(), other);
    }

    // A file the Windows client wrote for a server behind a gateway keeps every line this program
    // does not know, byte for byte, through an edit and a save, in either text form.
    void windowsFileSurvivesAnEdit_data()
    {
        QTest::addColumn<bool>("unicode");
        QTest::newRow("ANSI") << false;
        QTest::newRow("UTF-16") << true;
    }
    void windowsFileSurvivesAnEdit()
    {
        QFETCH(bool, unicode);
        const QStringList other = {
            u"use multimon:i:0"_s,
            u"alternate full address:s:app01.corp.example"_s,
            u"drivestoredirect:s:C:\\;DynamicDrives"_s,
            u"promptcredentialonce:i:1"_s,
            u"gatewaybrokeringtype:i:0"_s,
            u"gatewayaccesstoken:s:eyJ0eXAiOiJKV1QifQ.e30."_s,
            u"kdcproxyname:s:gw.corp.example"_s,
            u"remoteapplicationname:s:Excel"_s,
            u"remoteapplicationprogram:s:||excel"_s,
            u"remoteapplicationcmdline:s:"_s,
            u"password 51:b:01000000D08C9DDF0115D1118C7A00C04FC297EB"_s,
        };
        const QStringList known = {
            u"screen mode id:i:2"_s,
            u"full address:s:app01.corp.example"_s,
            u"gatewayhostname:s:gw.corp.example:8443"_s,
            u"gatewayusagemethod:i:1"_s,
            u"gatewaycredentialssource:i:0"_s,
            u"gatewayprofileusagemethod:i:1"_s,
            u"remoteapplicationmode:i:1"_s,
            u"username:s:CORP\\anna"_s,
        };
        // Known and other keys mixed, as the Windows client writes them.
        QStringList lines;
        // Interleaves the two lists: known[0], other[0], known[1], and so on. known has 8 entries
        // and other 11, so the last three unknown lines come after the last known one.
        for (qsizetype i = 0; i < std::max(known.size(), other.size()); ++i) {
            if (i < known.size())
                lines << known.at(i);
            if (i < other.size())
                lines << other.at(i);
        }
        const QString text = lines.join(u"\r\n"_s) + u"\r\n"_s;
        // Latin-1 stands in for the 8-bit form here, since every character in these lines is
        // ASCII.
        const auto encode = [unicode](const QString& t) { return unicode ? le(t) : t.toLatin1(); };
        TRDPFile file(writeFile("windows.rdp", encode(text)));
        QCOMPARE(file.GatewayHostName, u"gw.corp.example:8443"_s);
        QCOMPARE(file.OtherLines(), other);

        file.Description = u"edited here"_s;
        QVERIFY(file.Save());
        const QByteArray written = readBytes(file.FileName);
        QCOMPARE(written.startsWith("\xFF\xFE"), unicode);
        // The unknown lines must be the last bytes of the saved file, in their original order. In
        // UTF-16 the encoded tail loses its mark bytes, because the file's mark is only at its
        // start.
        const QByteArray tail = encode(other.join(u"\r\n"_s) + u"\r\n"_s).mid(unicode ? 2 : 0);
        QVERIFY2(written.endsWith(tail), written.constData());
        const TRDPFile reread(file.FileName);
        QCOMPARE(reread.Description, u"edited here"_s);
        QCOMPARE(reread.GatewayUsageMethod, 1);
        QCOMPARE(reread.OtherLines(), other);
        // OtherValue looks the key up regardless of case and returns only the value after the type
        // letter; a key not present gives a null string.
        QCOMPARE(reread.OtherValue(u"DRIVESTOREDIRECT"), u"C:\\;DynamicDrives"_s);
        QVERIFY(reread.OtherValue(u"camerastoredirect").isNull());
    }

    // The program sets a key of the Windows client in place, or after the other lines.
    void setOtherLine()
    {
        TRDPFile file(writeFile("set.rdp", "a:s:1\r\npromptcredentialonce:i:0\r\nb:s:2\r\n"));
        // The existing line is replaced where it stands, with the key spelling and type given
        // here.
        QVERIFY(file.SetOtherLine(u"PromptCredentialOnce"_s, u'i', u"1"_s));
        // A new key goes after the other lines. The CR and LF in its value become two blanks,
        // giving "t  port:i:1".
        QVERIFY(file.SetOtherLine(u"gatewayaccesstoken"_s, u's', u"t\r\nport:i:1"_s));
        // Known keys, keys containing a colon and empty keys are refused with false, and nothing
        // is added.
        QVERIFY(!file.SetOtherLine(u"Port"_s, u'i', u"1"_s));
        QVERIFY(!file.SetOtherLine(u"a:b"_s, u's', u"1"_s));
        QVERIFY(!file.SetOtherLine(QString(), u's', u"1"_s));
        const QStringList expected = {u"a:s:1"_s, u"PromptCredentialOnce:i:1"_s, u"b:s:2"_s,
                                      u"gatewayaccesstoken:s:t  port:i:1"_s};
        QCOMPARE(file.OtherLines(), expected);
        QVERIFY(file.Save());
        const TRDPFile reread(file.FileName);
        QCOMPARE(reread.OtherLines(), expected);
        // The blanked value never formed a port line, so the port stays at its default.
        QCOMPARE(reread.Port, 3389);
        QCOMPARE(reread.OtherValue(u"promptcredentialonce"), u"1"_s);
    }

    // A new file with only an address, and any file put back to its defaults, is the 38-line file.
    void minimalFile()
    {
        // A path with no file gives an empty object: no lines and no write time until the first
        // save.
        TRDPFile created(path("new.rdp"));
        QVERIFY(created.Lines().isEmpty());
        QVERIFY(!created.LastWriteTime.isValid());
        created.FullAddress = u"srv01"_s;
        QVERIFY(created.Save());
        // Saving sets LastWriteTime to the time of the save.
        QVERIFY(qAbs(created.LastWriteTime.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(created.Lines().size(), 38);
        QCOMPARE(readBytes(path("new.rdp")), readBytes(fixture(u"minimal.rdp"_s)));

        TRDPFile reset(fixture(u"all-keys.rdp"_s));
        const QStringList lines = reset.Lines();
        // SetDefaults resets the fields but leaves Lines and FileName as they were, so only the
        // save below shows the reset.
        reset.SetDefaults();
        QCOMPARE(reset.Lines(), lines);
        QCOMPARE(reset.FileName, fixture(u"all-keys.rdp"_s));
        reset.FullAddress = u"srv01"_s;
        QVERIFY(reset.SaveAs(path("reset.rdp")));
        QCOMPARE(readBytes(path("reset.rdp")), readBytes(fixture(u"minimal.rdp"_s)));
    }

    // The port the session connects on: "port" when the file has it, else the Windows client's
    // "server port", else 3389; saved, the file says the same in both keys it had.
    void portOfOtherClientsFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("server port only") << QByteArray("server port:i:3390\r\n") << 3390;
        // When both keys are present, "port" wins in either order, so both rows give 3391.
        QTest::newRow("server port before port")
            << QByteArray("server port:i:3390\r\nport:i:3391\r\n") << 3391;
        QTest::newRow("port before server port")
            << QByteArray("port:i:3391\r\nserver port:i:3390\r\n") << 3391;
        QTest::newRow("port only") << QByteArray("port:i:3392\r\n") << 3392;
        QTest::newRow("neither") << QByteArray() << 3389;
    }
    void portOfOtherClientsFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, port);
        const QString file = writeFile(u"other.rdp"_s, "full address:s:srv01\r\n" + text);
        TRDPFile read(file);
        QCOMPARE(read.Port, port);
        read.Description = u"edited"_s;
        // Any edit makes Save write the file, and reading it again must give the same port.
        QVERIFY(read.Save());
        QCOMPARE(TRDPFile(file).Port, port);
    }

    // Every row writes unicode.rdp, optionally replaces the description, saves, then reads the
    // file again. A file read as UTF-16 stays UTF-16. An 8-bit file, or a new one, switches to
    // UTF-16 only when a character falls outside Windows-1252: "東京" and Greek force the switch,
    // while "–", "€" and curly quotes do not.
    void unicodeText_data()
    {
        QTest::addColumn<QByteArray>("input");    // empty: no file yet
        QTest::addColumn<QString>("description"); // null: left as read
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("unicode");

        QTest::newRow("utf-16 file keeps every character")
            << le(u"description:s:Zürich – 東京 😀\r\n"_s) << QString() << u"Zürich – 東京 😀"_s << true;
        QTest::newRow("ansi file with text beyond the code page")
            << QByteArray("description:s:plain\r\n") << u"Zürich – 東京"_s << u"Zürich – 東京"_s << true;
        QTest::newRow("ansi file with text inside the code page")
            << QByteArray("description:s:plain\r\n") << u"Zürich – € “x”"_s << u"Zürich – € “x”"_s << false;
        QTest::newRow("new file with text beyond the code page")
            << QByteArray() << u"Ελλάδα"_s << u"Ελλάδα"_s << true;
    }
    void unicodeText()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, description);
        QFETCH(bool, unicode);
        QFETCH(QString, expected);

        const QString fileName = path("unicode.rdp");
        // All rows share one path, so an earlier row's file is removed first; otherwise the "new
        // file" row would read it.
        QFile::remove(fileName);
        if (!input.isEmpty())
            writeFile("unicode.rdp", input);
        TRDPFile file(fileName);
        if (!description.isNull())
            file.Description = description;
        file.AutoExpand = 0;
        QVERIFY(file.Save());
        QCOMPARE(file.UnicodeFile, unicode);
        QCOMPARE(readBytes(fileName).startsWith("\xFF\xFE"), unicode);

        TRDPFile reread(fileName);
        QCOMPARE(reread.Description, expected);
        QCOMPARE(reread.UnicodeFile, unicode);
    }

    void badNumber_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("quoted"); // as the message quotes it; empty for the whole line
        QTest::newRow("letters") << u"port:i:abc"_s << QString();
        QTest::newRow("trailing letters") << u"port:i:12abc"_s << QString();
        QTest::newRow("empty") << u"port:i:"_s << QString();
        QTest::newRow("sign only") << u"port:i:-"_s << QString();
        QTest::newRow("hexadecimal") << u"port:i:0x10"_s << QString();
        QTest::newRow("above 32 bits") << u"port:i:2147483648"_s << QString();
        QTest::newRow("below 32 bits") << u"session bpp:i:-2147483649"_s << QString();
        QTest::newRow("key in capitals") << u"AutoExpand:i:yes"_s << QString();
        const QString longLine = u"port:i:"_s + QString(100000, u'7') + u'x';
        QTest::newRow("a long line is quoted in part") << longLine << longLine.left(80) + u"..."_s;
    }
    void badNumber()
    {
        QFETCH(QString, line);
        QFETCH(QString, quoted);
        // Mixed breaks before it: the number is the one an editor shows, which counts CR LF as one
        // break and VT as none.
        const QString fileName =
            writeFile("bad.rdp", "full address:s:a\r\ndomain:s:b\nusername:s:c\r\r\nport:s\r\nalias:s:e\v" +
                                     line.toLatin1() + "\r\ndomain:s:d\r\n");
        try {
            TRDPFile file(fileName);
            QFAIL("the bad number was accepted");
        } catch (const RDPFileError& e) {
            QCOMPARE(e.message(), u"\"%1\", line 6: \"%2\" is not a valid integer"_s.arg(
                                      fileName, quoted.isEmpty() ? line : quoted));
        }
    }

    // A folder at the path cannot be read as a file; the message starts with the quoted path and
    // must give a reason after it.
    void unreadableFile()
    {
        const QString fileName = path("folder.rdp");
        QVERIFY(QDir().mkpath(fileName));
        try {
            TRDPFile file(fileName);
            QFAIL("a folder was read as a file");
        } catch (const RDPFileError& e) {
            const QString prefix = u"Cannot read \"%1\": "_s.arg(fileName);
            QVERIFY2(e.message().startsWith(prefix) && e.message().size() > prefix.size(),
                     qPrintable(e.message()));
        }
    }

    // A file larger than any real connection file is refused, not read: a link to a device or a
    // crafted file must not cost the program its memory at start. The limit itself is read.
    void oversizedFileIsRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << TRDPFile::MaxFileSize << true;
        QTest::newRow("one byte over") << TRDPFile::MaxFileSize + 1 << false;
        QTest::newRow("far over") << 8 * TRDPFile::MaxFileSize << false;
    }
    void oversizedFileIsRefused()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QByteArray text = "full address:s:big.lan\r\ndescription:s:";
        // Pads the description so the whole file is exactly the row's size in bytes.
        text += QByteArray(size - text.size(), 'x');
        const QString fileName = writeFile(u"big.rdp"_s, text);
        try {
            TRDPFile file(fileName);
            QVERIFY(read);
            QCOMPARE(file.FullAddress, u"big.lan"_s);
        } catch (const RDPFileError& e) {
            QVERIFY2(!read, qPrintable(e.message()));
            QVERIFY2(e.message().startsWith(u"Cannot read \"%1\": "_s.arg(fileName)) &&
                         e.message().contains(u"too large"_s),
                     qPrintable(e.message()));
        }
    }

    // A full disk or a size limit makes the write fail part way: the save says so, names the file,
    // and the old file stays whole, with its permission bits.
    void fullDiskLeavesTheFileWhole()
    {
        const QByteArray before = "full address:s:old\r\n";
        const QString fileName = writeFile(u"server.rdp"_s, before);
        // Only the owner may read and write, so the end of the test can check that a save did not
        // widen the permissions.
        QVERIFY(QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner));
        TRDPFile file(fileName);
        file.Description = QString(8192, u'x');
        QString error;
        bool saved = true;
        {
            // The limit lasts only for this block; the save of 8192 characters must hit it, while
            // the later save runs without it.
            FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            saved = file.Save(&error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.startsWith(u"Cannot write \"%1\": "_s.arg(fileName)), qPrintable(error));
        // The old bytes are unchanged, and the folder holds no extra file next to server.rdp from
        // the failed write.
        QCOMPARE(readBytes(fileName), before);
        QCOMPARE(QDir(m_dir.path()).entryList({u"server.rdp*"_s}, QDir::Files), QStringList{u"server.rdp"_s});

        file.Description = u"short"_s;
        QVERIFY(file.Save(&error));
        QVERIFY(readBytes(fileName).contains("description:s:short"));
        const QFile::Permissions kept = QFile::permissions(fileName);
        QVERIFY(kept.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        // After a successful save the file still has no group or other read access, and no other
        // write access.
        QVERIFY(!(kept & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)));
    }

    // Each row makes the write fail in a way that binds root as well: CI runs the tests as root.
    void refusedWrite_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("sizeLimit"); // bytes a file may grow to during the write; 0 for no limit
        QTest::newRow("parent is a file") << u"plain.txt/server.rdp"_s << 0;
        QTest::newRow("folder in place of the file") << u"taken.rdp"_s << 0;
        QTest::newRow("missing folder") << u"missing/server.rdp"_s << 0;
        QTest::newRow("disk full while replacing the file") << u"original.rdp"_s << 8;
    }
    // Each row sets up a target where SaveAs must fail. The checks then show that the error names
    // the target and that FileName and the fields take the new values anyway. Neither the target
    // nor the original file may change, and the set of folder entries must stay the same.
    void refusedWrite()
    {
        QFETCH(QString, target);
        QFETCH(int, sizeLimit);
        writeFile("plain.txt", "text");
        QDir(m_dir.path()).mkpath(u"taken.rdp/keep"_s);
        const QString original = writeFile("original.rdp", "full address:s:old\r\n");
        const QString fileName = path(target);
        // For a missing file or a folder the snapshot is empty, since readBytes cannot open it.
        const QByteArray before = readBytes(fileName);
        const QStringList entries = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        TRDPFile file(original);
        file.FullAddress = u"new"_s;
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0) {
            limit.emplace(sizeLimit);
            QVERIFY(limit->active());
        }
        QString error;
        const bool written = file.SaveAs(fileName, &error);
        limit.reset();
        QVERIFY2(!written, qPrintable(error));

        const QString prefix = u"Cannot write \"%1\": "_s.arg(fileName);
        QVERIFY2(error.startsWith(prefix) && error.size() > prefix.size(), qPrintable(error));
        // The object takes the new name even though the write failed.
        QCOMPARE(file.FileName, fileName);
        QVERIFY(file.Lines().contains(u"full address:s:new"_s));
        QCOMPARE(file.FullAddress, u"new"_s);
        QCOMPARE(readBytes(fileName), before);
        QCOMPARE(readBytes(original), QByteArray("full address:s:old\r\n"));
        QVERIFY(QFileInfo(path(u"taken.rdp/keep"_s)).isDir());
        // No temporary file is left beside the target.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }

    void fileTimes()
    {
        const QString fileName = writeFile("times.rdp", "port:i:1\r\n");
        // The time is set with 500 ms so that the rounding below shows.
        const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6, 7, 500));
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        QDateTime creation, lastWrite;
        QVERIFY(GetFileTimes(fileName, creation, lastWrite));
        // The reported time is rounded down to an even second with no milliseconds: 05:06:07.500
        // gives 05:06:06. Creation time follows the same two-second rule.
        QCOMPARE(lastWrite, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 6)));
        QVERIFY(creation.isValid());
        QCOMPARE(creation.time().second() % 2, 0);
        QCOMPARE(creation.time().msec(), 0);

        const TRDPFile file(fileName);
        QCOMPARE(file.CreationTime, creation);
        QCOMPARE(file.LastWriteTime, lastWrite);

        // A missing file gives false and clears both times to invalid values.
        QVERIFY(!GetFileTimes(path("none.rdp"), creation, lastWrite));
        QVERIFY(!creation.isValid() && !lastWrite.isValid());
    }

    // Each file time carries the offset of its own moment, also right beside a change of offset.
    void localTimes_data()
    {
        // Each row gives a UTC moment and the Berlin local time and offset expected for it after
        // rounding down to an even second. 00:59:59 UTC on 28 March is 01:59:59 at +3600 and
        // rounds to 01:59:58, while 01:00 UTC is already 03:00 at +7200. In winter, 12:00:01 UTC
        // shows as 13:00.
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QTime>("local");
        QTest::addColumn<int>("offset");
        const auto utc = [](int month, int day, QTime time) {
            return QDateTime(QDate(2021, month, day), time, Qt::UTC);
        };
        QTest::newRow("winter") << utc(1, 15, QTime(12, 0, 1)) << QTime(13, 0) << 3600;
        QTest::newRow("summer") << utc(7, 15, QTime(12, 0)) << QTime(14, 0) << 7200;
        QTest::newRow("last second of winter time")
            << utc(3, 28, QTime(0, 59, 59)) << QTime(1, 59, 58) << 3600;
        QTest::newRow("first second of summer time") << utc(3, 28, QTime(1, 0)) << QTime(3, 0) << 7200;
        QTest::newRow("last second of summer time")
            << utc(10, 31, QTime(0, 59, 59)) << QTime(2, 59, 58) << 7200;
        QTest::newRow("first second of winter time") << utc(10, 31, QTime(1, 0)) << QTime(2, 0) << 3600;
    }
    void localTimes()
    {
        QFETCH(QDateTime, modified);
        QFETCH(QTime, local);
        QFETCH(int, offset);
        const QString fileName = writeFile("local.rdp", "port:i:1\r\n");
        {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        const TRDPFile file(fileName);
        QCOMPARE(file.LastWriteTime.offsetFromUtc(), offset);
        QCOMPARE(file.LastWriteTime.time(), local);
        // Halving and doubling the seconds since the epoch drops an odd second, matching the
        // rounding of the file time.
        QCOMPARE(file.LastWriteTime.toSecsSinceEpoch(), modified.toSecsSinceEpoch() / 2 * 2);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        // The name loses only its last extension, and the folder keeps its trailing slash. ".rdp"
        // gives an empty name, and a dot in the folder is not an extension. In the backslash form
        // the name is taken after the last backslash, yet FolderPath is empty.
        QTest::newRow("two dots") << u"/srv/rdp/Server.01.rdp"_s << u"Server.01"_s << u"/srv/rdp/"_s;
        QTest::newRow("no extension") << u"/srv/rdp/Server"_s << u"Server"_s << u"/srv/rdp/"_s;
        QTest::newRow("extension only") << u"/srv/.rdp"_s << u""_s << u"/srv/"_s;
        QTest::newRow("dot in the folder") << u"/srv/a.b/Server"_s << u"Server"_s << u"/srv/a.b/"_s;
        QTest::newRow("no folder") << u"Server.rdp"_s << u"Server"_s << u""_s;
        QTest::newRow("windows form") << u"C:\\Connections\\Web.1.rdp"_s << u"Web.1"_s << u""_s;
    }
    void paths()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(FileNameWithoutExt(fileName), name);
        // These paths do not exist, so the constructor makes a new, empty file object instead of
        // throwing.
        QCOMPARE(TRDPFile(fileName).FolderPath(), folder);
    }

    void textToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        // Only "true" in any letter case is true: "1", an empty string and a leading blank give
        // false.
        QTest::newRow("True") << u"True"_s << true;
        QTest::newRow("TRUE") << u"TRUE"_s << true;
        QTest::newRow("1") << u"1"_s << false;
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("blank before") << u" true"_s << false;
    }
    void textToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(TextToBool(text), value);
    }
};

QTEST_GUILESS_MAIN(TestRDPFile)
#include "tst_rdpfile.moc"
