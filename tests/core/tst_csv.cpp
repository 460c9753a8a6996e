/*
 * Tests the CSV export and import path. CsvWriter builds lines and whole texts and encodes them to
 * bytes. CsvReader decodes bytes and splits the text into records, with the same separator and
 * quoting rules. CsvImportMapping turns those records into ImportRow values by their caption row.
 * The round-trip cases pass text through Line, Encode, Decode and Parse in that order, so a change
 * on either side breaks them. Other cases fix the exact bytes written, the formula guard, the
 * error messages and the bound on how many rows one import may hold.
 */
#include "core/CsvImportMapping.h"
#include "core/CsvReader.h"
#include "core/CsvWriter.h"
#include "core/ImportRow.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void writesTheExportLayout_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("withCaptions");
        QTest::addColumn<QString>("text");
        const QList<QStringList> servers{{u"srv01"_s, u"10.0.0.5"_s}, {u"srv02"_s, u"10.0.0.6"_s}};
        const QStringList fields{u"Name"_s, u"Address"_s};
        // Every value, the last one included, is followed by the separator, and every line ends in
        // CRLF. The caption line comes first when withCaptions is set.
        QTest::newRow("two servers") << fields << servers << u";"_s << true
                                     << u"Name;Address;\r\nsrv01;10.0.0.5;\r\nsrv02;10.0.0.6;\r\n"_s;
        QTest::newRow("without captions")
            << fields << servers << u";"_s << false << u"srv01;10.0.0.5;\r\nsrv02;10.0.0.6;\r\n"_s;
        // With no field ticked, the caption line is still written as a bare CRLF, while the two
        // empty rows add nothing.
        QTest::newRow("no field ticked")
            << QStringList() << QList<QStringList>{{}, {}} << u";"_s << true << u"\r\n"_s;
        // An empty separator glues the values together with nothing between them, and each line
        // still ends in CRLF.
        QTest::newRow("empty separator") << fields << servers << QString() << true
                                         << u"NameAddress\r\nsrv0110.0.0.5\r\nsrv0210.0.0.6\r\n"_s;
        QTest::newRow("long separator")
            << fields << servers.mid(0, 1) << u" | "_s << false << u"srv01 | 10.0.0.5 | \r\n"_s;
        // Each empty value still gets its separator, so two empty values give ";;".
        QTest::newRow("empty values")
            << fields << QList<QStringList>{{u""_s, u""_s}} << u";"_s << false << u";;\r\n"_s;
        // One empty value with an empty separator makes a line with no text, and that line is left
        // out entirely.
        QTest::newRow("empty line left out")
            << QStringList{u"Name"_s} << QList<QStringList>{{u""_s}} << QString() << false << QString();
        // A value is quoted only when it holds the separator, a double quote (which is doubled) or
        // a CR or LF. Single quotes, blanks and commas stay plain.
        QTest::newRow("quoted only when needed")
            << fields
            << QList<QStringList>{{u"a;b"_s, u"say \"hi\""_s},
                                  {u"two\r\nlines"_s, u"lf\nonly"_s},
                                  {u"cr\r"_s, u"'x' ,"_s}}
            << u";"_s << false
            << u"\"a;b\";\"say \"\"hi\"\"\";\r\n\"two\r\nlines\";\"lf\nonly\";\r\n\"cr\r\";'x' ,;\r\n"_s;
        // "xa" followed by the separator "aa" gives "xaaa", where the first "aa" starts right
        // after "x". To keep the value whole it is quoted. "b" followed by "aa" cannot be misread,
        // so it stays plain.
        QTest::newRow("value running into a long separator")
            << QStringList() << QList<QStringList>{{u"xa"_s, u"b"_s}} << u"aa"_s << false
            << u"\"xa\"aabaa\r\n"_s;
        // A spreadsheet reads these as formulas; the quote makes them text.
        QTest::newRow("formula starts guarded")
            << QStringList() << QList<QStringList>{{u"=1+2"_s, u"+x"_s, u"-5"_s, u"@SUM(A1)"_s}} << u";"_s
            << false << u"'=1+2;'+x;'-5;'@SUM(A1);\r\n"_s;
        // A leading tab or CR is guarded like "=". "\r=x" then also holds a CR, so the guarded
        // value is quoted as well.
        QTest::newRow("tab and CR guarded") << QStringList() << QList<QStringList>{{u"\t=x"_s, u"\r=x"_s}}
                                            << u";"_s << false << u"'\t=x;\"'\r=x\";\r\n"_s;
        // A run of single quotes before a formula start gets one more quote, so that the reader's
        // removal of one quote restores it. "'x", a lone "'", "a=b" and " =x" do not start a
        // formula after their quotes and stay as they are.
        QTest::newRow("quotes before a formula start get one more")
            << QStringList() << QList<QStringList>{{u"'=x"_s, u"''-x"_s, u"'x"_s, u"'"_s, u"a=b"_s, u" =x"_s}}
            << u";"_s << false << u"''=x;'''-x;'x;';a=b; =x;\r\n"_s;
        // With "'" as the separator, the guarded "'=x" holds the separator and so is wrapped in
        // double quotes. "y" stays plain.
        QTest::newRow("guard quote is the separator")
            << QStringList() << QList<QStringList>{{u"=x"_s, u"y"_s}} << u"'"_s << false
            << u"\"'=x\"'y'\r\n"_s;
        // Captions pass through the same guard as values.
        QTest::newRow("captions guarded too")
            << QStringList{u"=Name"_s} << QList<QStringList>() << u";"_s << true << u"'=Name;\r\n"_s;
    }
    void writesTheExportLayout()
    {
        QFETCH(QStringList, captions);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, separator);
        QFETCH(bool, withCaptions);
        QFETCH(QString, text);
        QCOMPARE(CsvWriter::Text(captions, rows, separator, withCaptions), text);
    }

    void encodesWithoutLosingCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << u"a;b;\r\n"_s << QByteArray("a;b;\r\n");
        // Text that fits Windows-1252 is written one byte per character with no byte order mark.
        // In this row "ü" is 0xFC and "€" is 0x80.
        QTest::newRow("Windows-1252") << u"Zürich €;\r\n"_s << QByteArray("Z\xFCrich \x80;\r\n");
        // "漢" does not fit Windows-1252, so the whole text is written as UTF-8 behind the EF BB BF
        // mark.
        QTest::newRow("beyond it") << u"ä€漢;\r\n"_s
                                   << QByteArray("\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\xE6\xBC\xA2;\r\n");
        // A text that itself starts with U+FEFF gets the mark plus its own encoded U+FEFF, so
        // decoding strips only the first one.
        QTest::newRow("starting with U+FEFF") << u"\uFEFFa;\r\n"_s
                                              << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                            "a;\r\n");
        // "ÿþ" fits Windows-1252, but its bytes FF FE would read as a UTF-16 mark, so this text is
        // written as UTF-8 with a mark.
        QTest::newRow("starting like a UTF-16 mark") << u"ÿþa;\r\n"_s
                                                     << QByteArray("\xEF\xBB\xBF\xC3\xBF\xC3\xBE"
                                                                   "a;\r\n");
        // "ï»¿" in Windows-1252 is the byte sequence EF BB BF, the UTF-8 mark itself, so it too is
        // written as UTF-8 with a mark of its own.
        QTest::newRow("starting like a UTF-8 mark") << u"ï»¿a;\r\n"_s
                                                    << QByteArray("\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF"
                                                                  "a;\r\n");
    }
    void encodesWithoutLosingCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(CsvWriter::Encode(text), bytes);
        // Decode must give back the exact text from every byte form Encode chooses.
        QCOMPARE(CsvReader::Decode(bytes), text);
    }

    void readsBackWhatItWrites_data()
    {
        QTest::addColumn<QList<QStringList>>("records");
        QTest::addColumn<QString>("separator");
        QTest::newRow("plain") << QList<QStringList>{{u"Name"_s, u"Address"_s}, {u"srv01"_s, u"10.0.0.5"_s}}
                               << u";"_s;
        QTest::newRow("separator, quotes, line breaks")
            << QList<QStringList>{{u"a;b"_s, u"\"q\""_s, u"x\r\ny"_s, u"\n"_s, u"\r"_s, u"\""_s, u""_s}}
            << u";"_s;
        // An empty record writes an empty line, while a record of one empty value writes ";". Both
        // must read back as the distinct records they were.
        QTest::newRow("empty values and empty record")
            << QList<QStringList>{{}, {u""_s}, {u""_s, u""_s}, {u"a"_s, u""_s}} << u";"_s;
        // Values that end in or are made of the separator's character must survive the
        // two-character separator "aa".
        QTest::newRow("long separator") << QList<QStringList>{{u"xa"_s, u"a"_s, u"aab"_s, u""_s}} << u"aa"_s;
        QTest::newRow("tab") << QList<QStringList>{{u"a b"_s, u"ä€漢"_s}} << u"\t"_s;
        const QList<QStringList> formulas{{u"=1+2"_s, u"+x"_s, u"-"_s, u"@"_s, u"\tx"_s, u"\r"_s},
                                          {u"'=x"_s, u"''@x"_s, u"'x"_s, u"'"_s, u"''"_s, u"x'=y"_s}};
        QTest::newRow("formula starts") << formulas << u";"_s;
        // The formula rows run again with separators that clash with the guard quote, with "=" and
        // with a leading tab.
        QTest::newRow("formula starts, quote separator") << formulas << u"'"_s;
        QTest::newRow("formula starts, quote and equals separator") << formulas << u"'="_s;
        QTest::newRow("formula starts, tab separator") << formulas << u"\t"_s;
    }
    void readsBackWhatItWrites()
    {
        QFETCH(QList<QStringList>, records);
        QFETCH(QString, separator);
        QString text;
        // Each record becomes one line plus CRLF, the same layout Text writes.
        for (const QStringList& record : records)
            text += CsvWriter::Line(record, separator) + u"\r\n"_s;
        QList<QStringList> read;
        QString error;
        // The check goes through Encode, Decode and Parse in turn, so it covers the byte choice
        // and the quoting together.
        QVERIFY2(CsvReader::Parse(CsvReader::Decode(CsvWriter::Encode(text)), separator, read, &error),
                 qPrintable(error));
        QCOMPARE(read, records);
    }

    void readsHandMadeFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        // The reader accepts lines without a trailing separator and a last line without a line
        // break.
        QTest::newRow("no separator at the end")
            << u"a;b\nc;d"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
        // A lone CR ends a line just as CRLF does.
        QTest::newRow("CR only") << u"a;\rb;\r"_s << QList<QStringList>{{u"a"_s}, {u"b"_s}};
        // A double quote inside an unquoted value is kept as a literal character.
        QTest::newRow("quote inside a plain value") << u"a\"b;c"_s << QList<QStringList>{{u"a\"b"_s, u"c"_s}};
        QTest::newRow("quoted last value") << u"a;\"b;c\"\r\n"_s << QList<QStringList>{{u"a"_s, u"b;c"_s}};
        // A guard quote is taken off only before a formula start, quoted or not.
        QTest::newRow("guarded values")
            << u"'=1;\"''-2\";'x;'"_s << QList<QStringList>{{u"=1"_s, u"'-2"_s, u"'x"_s, u"'"_s}};
    }
    void readsHandMadeFiles()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QList<QStringList> read;
        QVERIFY(CsvReader::Parse(text, u";"_s, read));
        QCOMPARE(read, records);
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("error");
        QTest::newRow("open quote") << u"a;\r\n\"b;\r\nc"_s << u";"_s
                                    << u"line 2: a quoted value is not closed"_s;
        QTest::newRow("text after quote")
            << u"\"a\"b;"_s << u";"_s << u"line 1: a quoted value is followed by other text"_s;
        // An empty separator or a double quote as separator is refused before any text is read.
        QTest::newRow("empty separator") << u"a"_s << QString() << u"The separator"_s;
        QTest::newRow("quote separator") << u"a"_s << u"\""_s << u"The separator"_s;
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, error);
        QList<QStringList> read;
        QString reason;
        QVERIFY(!CsvReader::Parse(text, separator, read, &reason));
        // Only the start of the message is fixed, so any detail after it may change.
        QVERIFY2(reason.startsWith(error), qPrintable(reason));
    }

    void aFailingWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "old;\r\n", "export.csv");
        QString error;
        {
            // While this scope's FileSizeLimit(3) is active, writing the longer text must fail.
            // After the scope the old bytes must still be in place and the error must name the
            // path.
            const FileSizeLimit full(3);
            QVERIFY(full.active());
            QVERIFY(!CsvWriter::WriteFile(path, u"a much longer new text;\r\n"_s, &error));
        }
        QVERIFY(error.contains(path));
        QCOMPARE(readBytes(path), QByteArray("old;\r\n"));
        // A missing parent folder makes the write fail as well.
        QVERIFY(!CsvWriter::WriteFile(dir.filePath("missing/export.csv"), u"x;"_s, &error));
        // Once the limit's scope has ended, a write succeeds and ReadFile reads back the
        // non-Windows-1252 character.
        QVERIFY(CsvWriter::WriteFile(path, u"漢;\r\n"_s, &error));
        QList<QStringList> read;
        QVERIFY(CsvReader::ReadFile(path, u";"_s, read, &error));
        QCOMPARE(read, QList<QStringList>{{u"漢"_s}});
    }

    void mapsTheExportCaptions()
    {
        // A caption row, one full record, an empty record and a record with only its first value.
        const QList<QStringList> records{{u"Name"_s, u"Alias"_s, u"Address"_s, u"Username"_s, u"Domain"_s,
                                          u"Description"_s, u"Folder"_s, u"RDP Port"_s,
                                          u"Connect To Console"_s, u"Smart Size"_s, u"Last Write"_s},
                                         {u"srv"_s, u"S"_s, u"10.0.0.5"_s, u"u"_s, u"d"_s, u"x"_s, u"/A/B/"_s,
                                          u"3390"_s, u"true"_s, u"false"_s, u"1.1.2000"_s},
                                         {},
                                         {u"short"_s}};
        QList<ImportRow> rows;
        QStringList mapping;
        QVERIFY(CsvImportMapping::Rows(records, rows, &mapping));
        // Ten of the eleven captions map to a column. "Last Write" has none, as the ColumnFor
        // check below shows.
        QCOMPARE(mapping.size(), 10);
        QCOMPARE(rows[0].Text(ImportRow::Alias), u"S"_s);
        // The empty record is dropped. The short record is kept, and its missing values count as
        // present but empty.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Text(ImportRow::ConnectionName), u"srv"_s);
        QCOMPARE(rows[0].Text(ImportRow::Host), u"10.0.0.5"_s);
        QCOMPARE(rows[0].Text(ImportRow::Folder), u"/A/B/"_s);
        QCOMPARE(rows[0].Text(ImportRow::RdpPort), u"3390"_s);
        QCOMPARE(rows[0].Text(ImportRow::ConnectToConsole), u"true"_s);
        QVERIFY(!rows[0].Has(ImportRow::BitmapCaching));
        QVERIFY(rows[1].Has(ImportRow::Host));
        QCOMPARE(rows[1].Text(ImportRow::Host), QString());

        // Caption lookup ignores case and blanks, so "connection name" and "RedirectDisks" find
        // their columns.
        QCOMPARE(CsvImportMapping::ColumnFor(u"connection name"_s), int(ImportRow::ConnectionName));
        QCOMPARE(CsvImportMapping::ColumnFor(u"RedirectDisks"_s), int(ImportRow::RedirectDisks));
        QCOMPARE(CsvImportMapping::ColumnFor(u"alias"_s), int(ImportRow::Alias));
        QCOMPARE(CsvImportMapping::ColumnFor(u"Last Write"_s), -1);
        QString error;
        // Without a Name column Rows fails, and the error quotes the missing caption.
        QVERIFY(!CsvImportMapping::Rows({{u"Address"_s}, {u"x"_s}}, rows, nullptr, &error));
        QVERIFY(error.contains(u"\"Name\""_s));
    }

    void rowsAreBounded_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("emptyLines");
        QTest::addColumn<bool>("read");
        // The bound comes from ImportRow::MaxRows. The expected message states it as 100,000.
        const int max = int(ImportRow::MaxRows);
        QTest::newRow("at the bound") << max << 0 << true;
        QTest::newRow("one past it") << max + 1 << 0 << false;
        QTest::newRow("empty lines do not count") << max << 1000 << true;
    }
    void rowsAreBounded()
    {
        QFETCH(int, rows);
        QFETCH(int, emptyLines);
        QFETCH(bool, read);
        // A caption line, then `rows` server lines, then `emptyLines` blank lines, all with ";"
        // separators.
        const QString text =
            u"Name;Address;\r\n"_s + u"s;h;\r\n"_s.repeated(rows) + u"\r\n"_s.repeated(emptyLines);
        QList<ImportRow> imported;
        QString error;
        QCOMPARE(CsvImportMapping::ReadText(text, u";"_s, imported, nullptr, &error), read);
        // A refused file yields no rows at all, not the first MaxRows of them.
        QCOMPARE(imported.size(), read ? rows : 0);
        if (!read)
            QCOMPARE(error, u"The file lists more than 100,000 servers, more than one import reads. Split it "
                            "into smaller files and import each."_s);
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
