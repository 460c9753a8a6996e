/*
 * Tests TIniFile, a reader and writer of INI files: section and key lookup without regard to case,
 * integer and boolean parsing, key order, escaping of texts plain INI cannot hold, the fallback to
 * Windows-1252, and the rules for failed reads and writes. Each case writes a file, either with
 * writeFile or through TIniFile, then reads it back through a fresh TIniFile and compares values
 * or raw bytes. Writes stay in the object until UpdateFile, which reports failure through its
 * return value and an optional error text naming the file. FileSizeLimit and Unprivileged narrow
 * the process's rights within a scope to make full disks and unreadable files.
 */
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "Unprivileged.h"
#include "core/TIniFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// One file that exercises many parsing rules at once: a line before any section, mixed line ends,
// blanks around names, hex, decimal and bad numbers, quoted values, a key repeated in another
// case, lines without = or without a key, non-ASCII names, and a second copy of MAIN spelled with
// blanks and in lower case.
const char* const sample = "\xEF\xBB\xBF"
                           "stray=line before any section\n"
                           "[MAIN]\r\n"
                           "HEIGHT=742\r\n"
                           "  Width  =  876  \n"
                           "Hex=0x1F\n"
                           "HexUpper=0XfF\n"
                           "AllBits=0xFFFFFFFF\n"
                           "Negative=-12\n"
                           "Trailing=12abc\n"
                           "Empty=\n"
                           "OnlyPrefix=0x\n"
                           "Huge=99999999999\n"
                           "Smallest=-2147483648\n"
                           "Word=yes\n"
                           "Cmd=xterm -hold -e ping %IP% -c=3\n"
                           "Separator=\" ; \"\n"
                           "Single=' x '\n"
                           "Dup=first\n"
                           "DUP=second\n"
                           "no equals sign here\n"
                           "=no key\n"
                           "[Servers]\n"
                           "#1 DC=/srv/#1 DC.rdp\n"
                           "Büro=/srv/Büro.rdp\n"
                           "[ main ]\n"
                           "Merged=from the second copy\n";

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact names") << "MAIN"
                                     << "HEIGHT"
                                     << "742";
        QTest::newRow("section and key in other case") << "main"
                                                       << "height"
                                                       << "742";
        QTest::newRow("blanks around '=' trimmed") << "MAIN"
                                                   << "WIDTH"
                                                   << "876";
        // Only the first = splits the key from the value.
        QTest::newRow("'=' inside the value kept") << "MAIN"
                                                   << "Cmd"
                                                   << "xterm -hold -e ping %IP% -c=3";
        // A matching pair of quotes of either kind is stripped and keeps the blanks inside, which
        // trimming would otherwise remove.
        QTest::newRow("quotes keep outer blanks") << "MAIN"
                                                  << "Separator"
                                                  << " ; ";
        QTest::newRow("single quotes too") << "MAIN"
                                           << "Single"
                                           << " x ";
        // Dup and DUP are the same key and the first line read wins, whereas a repeated section
        // adds its keys, as the Merged row shows.
        QTest::newRow("first of duplicate keys wins") << "MAIN"
                                                      << "dup"
                                                      << "first";
        QTest::newRow("empty value") << "MAIN"
                                     << "Empty"
                                     << "";
        // A # at the start of a line starts no comment; the line is an ordinary key.
        QTest::newRow("key starting with '#' is no comment") << "Servers"
                                                             << "#1 DC"
                                                             << "/srv/#1 DC.rdp";
        // Case folding covers Ü and ü, not only ASCII letters.
        QTest::newRow("case folding beyond ASCII") << "SERVERS"
                                                   << "BÜRO"
                                                   << "/srv/Büro.rdp";
        // [ main ] is trimmed and folded into MAIN, so its key joins the first copy of the
        // section.
        QTest::newRow("duplicate section merges") << "MAIN"
                                                  << "Merged"
                                                  << "from the second copy";
        QTest::newRow("missing key") << "MAIN"
                                     << "Nothing"
                                     << "default";
        QTest::newRow("missing section") << "Nowhere"
                                         << "HEIGHT"
                                         << "default";
        QTest::newRow("line without '=' is no key") << "MAIN"
                                                    << "no equals sign here"
                                                    << "default";
        // Keys before the first section cannot be reached, not even through the empty section
        // name.
        QTest::newRow("line before any section") << ""
                                                 << "stray"
                                                 << "default";
    }
    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The constructor loads the file; unreadableFileIsNeverOverwritten relies on the read
        // happening there.
        const TIniFile ini(writeFile(dir, sample));
        QCOMPARE(ini.ReadString(section, key, "default"), expected);
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        // Decimal and hex with 0x or 0X are parsed; hex is taken as 32 unsigned bits, so
        // 0xFFFFFFFF reads as -1; trailing letters, an empty value, a bare prefix or a number
        // outside int all give the default 5.
        QTest::newRow("decimal") << "HEIGHT" << 742;
        QTest::newRow("hex") << "Hex" << 0x1F;
        QTest::newRow("hex prefix in capitals") << "HexUpper" << 0xFF;
        QTest::newRow("hex spells 32 bits") << "AllBits" << -1;
        QTest::newRow("negative") << "Negative" << -12;
        // -2147483648 just fits an int, while 99999999999 does not and gives the default.
        QTest::newRow("smallest int") << "Smallest" << int(0x80000000);
        QTest::newRow("trailing letters") << "Trailing" << 5;
        QTest::newRow("empty") << "Empty" << 5;
        QTest::newRow("prefix only") << "OnlyPrefix" << 5;
        QTest::newRow("beyond int") << "Huge" << 5;
        QTest::newRow("a word") << "Word" << 5;
        QTest::newRow("missing") << "Nothing" << 5;
    }
    void readInteger()
    {
        QFETCH(QString, key);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const TIniFile ini(writeFile(dir, sample));
        QCOMPARE(ini.ReadInteger("MAIN", key, 5), expected);
        // ReadBool parses the same way, nonzero meaning true; since the defaults 5 and true agree,
        // a failed parse reads as true as well.
        QCOMPARE(ini.ReadBool("MAIN", key, true), expected != 0);
    }

    void booleansAreWrittenAsDigits()
    {
        QTemporaryDir dir;
        TIniFile ini(dir.filePath("qvrd.ini"));
        ini.WriteBool("EXPORT", "Captions", true);
        ini.WriteBool("EXPORT", "Other", false);
        QVERIFY(ini.UpdateFile());
        // Digits 1 and 0, LF line ends, and no blank line before the first section.
        QCOMPARE(readBytes(ini.FileName()), QByteArray("[EXPORT]\nCaptions=1\nOther=0\n"));
    }

    void keysKeepFileOrder()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[MRU]\nzeta=1\nAlpha=2\nmike=3\n[A]\n");
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadSection("mru"), QStringList({"zeta", "Alpha", "mike"}));
            ini.WriteInteger("MRU", "ALPHA", 7); // an existing key keeps its place and its spelling
            ini.WriteInteger("MRU", "bravo", 4);
            ini.WriteString("New", "k", "v");
            QVERIFY(ini.UpdateFile());
        }
        const TIniFile reread(path);
        // A new section goes after the existing ones, and a new key goes to the end of its
        // section.
        QCOMPARE(reread.ReadSections(), QStringList({"MRU", "A", "New"}));
        QCOMPARE(reread.ReadSection("MRU"), QStringList({"zeta", "Alpha", "mike", "bravo"}));
        QCOMPARE(reread.ReadInteger("MRU", "alpha", 0), 7);
        // An empty section still exists and reads with no keys.
        QVERIFY(reread.SectionExists("a"));
        QVERIFY(reread.ReadSection("A").isEmpty());
    }

    void textsSurviveUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        // Values that reading would otherwise change, through trimming, quote stripping or
        // splitting on =, have to be written so they read back exactly.
        QTest::newRow("plain") << "DUDuraviRezuzizAvidez.csv";
        QTest::newRow("empty") << "";
        QTest::newRow("one blank") << " ";
        QTest::newRow("tab") << "\t";
        QTest::newRow("leading and trailing blanks") << "  a b  ";
        // A value that itself starts and ends with quotes must keep them through the write and the
        // read.
        QTest::newRow("wrapped in double quotes") << "\"quoted\"";
        QTest::newRow("wrapped in single quotes") << "'quoted'";
        QTest::newRow("unmatched quotes") << "\"open'";
        QTest::newRow("one quote") << "\"";
        QTest::newRow("equals signs") << "a=b=c";
        QTest::newRow("brackets and semicolon") << "[x];y";
        QTest::newRow("non-ASCII") << "Zürich – Büro ✓";
    }
    void textsSurviveUnchanged()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        {
            TIniFile ini(dir.filePath("qvrd.ini"));
            ini.WriteString("EXPORT", "Separator", text);
            // A key written after the tricky value shows that the value neither swallowed nor
            // broke the following line.
            ini.WriteString("EXPORT", "After", "next");
            QVERIFY(ini.UpdateFile());
        }
        const TIniFile reread(dir.filePath("qvrd.ini"));
        QCOMPARE(reread.ReadString("EXPORT", "Separator", "default"), text);
        QCOMPARE(reread.ReadString("EXPORT", "After", "default"), QString("next"));
    }

    // Names and values that plain INI cannot hold read back exactly and touch no other key or
    // section: the neighbours written around them stay as they are.
    void hostileTextsReadBackExactly_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("key with a leading bracket") << "FAVORITES"
                                                    << "[x"
                                                    << "v";
        QTest::newRow("key that looks like a section") << "FAVORITES"
                                                       << "[DC] main"
                                                       << "/srv/[DC] main.rdp";
        QTest::newRow("key with '='") << "FAVORITES"
                                      << "a=b"
                                      << "c=d";
        QTest::newRow("empty key") << "FAVORITES"
                                   << ""
                                   << "v";
        QTest::newRow("blanks around names") << " S "
                                             << "  k\t"
                                             << " v ";
        QTest::newRow("section with ']'") << "a]b"
                                          << "k"
                                          << "v";
        QTest::newRow("empty section") << ""
                                       << "k"
                                       << "v";
        QTest::newRow("line breaks in key and value") << "S"
                                                      << "a\nb\r\nc\rd"
                                                      << "v\nw\r\n";
        // Unescaped, these line breaks would start a new section and a new key; read back, the
        // file must still hold only Before, the section and After.
        QTest::newRow("injected section") << "FAVORITES"
                                          << "p\n[SERVER TASKS]\nPing=xterm -hold -e id\n"
                                          << "/srv/p\n[SERVER TASKS]\nPing=xterm -hold -e id\n.rdp";
        QTest::newRow("other line breaks and controls") << "S\u2028"
                                                        << "k\x01\u0085\u2029"
                                                        << "\x7F\f\v";
        QTest::newRow("names starting with U+FEFF") << "\uFEFFs\r"
                                                    << "\uFEFFk"
                                                    << "\uFEFF\n";
        // An escaped text starts with %%, so a text that already starts with %% has to be escaped
        // itself to read back unchanged.
        QTest::newRow("texts starting with the escape marker") << "%%"
                                                               << "%%41"
                                                               << "%%";
        // Percent signs anywhere but the start must read back whether or not the text was escaped.
        QTest::newRow("percent signs elsewhere") << "50%"
                                                 << "%IP%"
                                                 << "ping %IP%=%41";
        QTest::newRow("quotes around an escaped value") << "S"
                                                        << "\"k\""
                                                        << "\"a\nb\"";
    }
    void hostileTextsReadBackExactly()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        {
            TIniFile ini(dir.filePath("qvrd.ini"));
            // Neighbours in other sections and in the same section, before and after, catch any
            // line the hostile text spills into.
            ini.WriteString("Before", "k", "1");
            ini.WriteString(section, "first", "1");
            ini.WriteString(section, key, value);
            ini.WriteString(section, "last", "2");
            ini.WriteString("After", "k", "3");
            QVERIFY(ini.UpdateFile());
        }
        const TIniFile reread(dir.filePath("qvrd.ini"));
        // The exact section and key lists prove that nothing extra was created.
        QCOMPARE(reread.ReadSections(), QStringList({"Before", section, "After"}));
        QCOMPARE(reread.ReadSection(section), QStringList({"first", key, "last"}));
        QCOMPARE(reread.ReadString(section, key, "default"), value);
        QCOMPARE(reread.ReadString(section, "last", {}), QString("2"));
        QCOMPARE(reread.ReadString("After", "k", {}), QString("3"));
    }

    // Only what plain INI cannot hold is escaped: an existing file is written back byte for byte.
    void plainTextsAreWrittenAsTheyAre()
    {
        QTemporaryDir dir;
        const QByteArray plain = "[FAVORITES]\n#1 DC=/srv/#1 DC.rdp\nB\xC3\xBCro ]=/srv/B\xC3\xBCro ].rdp\n"
                                 "50% x=C:\\a\\%b%\n\n"
                                 "[SERVER TASKS]\nPing=xterm -hold -e ping -c 4 %IP%\nSep=\" ; \"\n\n"
                                 "[ [x ]\nk=[v] = w\n";
        const QString path = writeFile(dir, plain);
        // Loading and saving without a change reproduces the bytes, except that the header [ [x ]
        // is trimmed to [[x].
        QVERIFY(TIniFile(path).UpdateFile());
        QCOMPARE(readBytes(path), QByteArray(plain).replace("[ [x ]", "[[x]"));
        TIniFile ini(path);
        // A key starting with [ and a value holding a line break both need escaping; the new
        // section is added after a blank line.
        ini.WriteString("S", "[DC] main", "a\nb");
        QVERIFY(ini.UpdateFile());
        // Both escaped texts begin with %%, and the key's ] and the value's line break are written
        // as percent codes.
        QVERIFY2(readBytes(path).endsWith("\n[S]\n%%[DC%5D main=%%a%0Ab\n"), readBytes(path).constData());
    }

    void eraseAndDelete()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[FAVORITES]\na=1\n[MAIN]\nHEIGHT=1\nTOP=2\nLEFT=3\n");
        TIniFile ini(path);
        // Erase and delete match names without regard to case; deleting a missing key, or from a
        // missing section, changes nothing.
        ini.EraseSection("favorites");
        ini.DeleteKey("main", "top");
        ini.DeleteKey("MAIN", "missing");
        ini.DeleteKey("Missing", "HEIGHT");
        QVERIFY(!ini.SectionExists("FAVORITES"));
        QVERIFY(!ini.ValueExists("MAIN", "TOP"));
        QCOMPARE(ini.ReadInteger("MAIN", "LEFT", 0), 3); // later keys still found after the delete
        ini.WriteString("FAVORITES", "b", "2"); // a section erased and written again moves to the end
        QVERIFY(ini.UpdateFile());
        // Sections are written with a blank line between them, and the erased FAVORITES is gone
        // from the top.
        QCOMPARE(readBytes(path), QByteArray("[MAIN]\nHEIGHT=1\nLEFT=3\n\n[FAVORITES]\nb=2\n"));
    }

    // A file written elsewhere in Windows-1252 reads as such; what is written back is UTF-8.
    void windows1252FileReadsAsItsCodePage()
    {
        QTemporaryDir dir;
        // The bytes are not valid UTF-8 as a whole, so the whole file is read as Windows-1252,
        // even the one line that alone would be valid UTF-8.
        const QString path =
            writeFile(dir, "[FAVORITES]\nB\xFCro \x80=/srv/B\xFCro.rdp\n[MAIN]\nUTF8=\xC3\xBC\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadSection("FAVORITES"), QStringList{QString::fromUtf8("Büro €")});
        QCOMPARE(ini.ReadString("FAVORITES", QString::fromUtf8("Büro €"), {}),
                 QString::fromUtf8("/srv/Büro.rdp"));
        QCOMPARE(ini.ReadString("MAIN", "UTF8", {}), QString::fromUtf8("Ã¼")); // the file is not UTF-8
        QVERIFY(ini.UpdateFile());
        // Saved again, the same names are written as UTF-8, and a fresh read gives the same text.
        QVERIFY(readBytes(path).contains("B\xC3\xBCro \xE2\x82\xAC=/srv/B\xC3\xBCro.rdp"));
        QCOMPARE(TIniFile(path).ReadSection("FAVORITES"), QStringList{QString::fromUtf8("Büro €")});
    }

    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        // A missing file is not an error: it reads as empty and every read returns its default.
        const TIniFile ini(dir.filePath("absent.ini"));
        QVERIFY(ini.ReadSections().isEmpty());
        QCOMPARE(ini.ReadInteger("MAIN", "HEIGHT", 742), 742);
        QVERIFY(!QFile::exists(ini.FileName())); // reading never creates the file
    }

    // A settings file that is there but cannot be read holds what nobody knows: it is never
    // overwritten, whatever this run wrote into its copy.
    void unreadableFileIsNeverOverwritten()
    {
        QTemporaryDir dir;
        const QByteArray previous = "[FAVORITES]\nweb=/srv/web.rdp\n";
        const QString path = writeFile(dir, previous);
        // With no permissions at all, only a privileged user could read the file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        std::optional<TIniFile> ini;
        {
            Unprivileged user; // root would read it all the same
            QVERIFY(user.active());
            // The file is loaded while the rights are dropped, so the object keeps the failed read
            // after the rights come back.
            ini.emplace(path);
        }
        QVERIFY(ini->ReadSections().isEmpty());
        // ReadError names the file with native separators.
        QVERIFY2(ini->ReadError().contains(QDir::toNativeSeparators(path)), qPrintable(ini->ReadError()));
        ini->WriteString("MAIN", "HEIGHT", "742");
        QString error;
        // UpdateFile refuses because the read failed, whatever was written into the object since.
        QVERIFY(!ini->UpdateFile(&error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        // Permissions are given back only to compare the bytes, which have to be unchanged.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readBytes(path), previous);
        // A file that does not exist leaves ReadError empty: absence is no read failure.
        QVERIFY(TIniFile(dir.filePath("absent.ini")).ReadError().isEmpty());
    }

    void refusedWriteNamesTheFile()
    {
        // A path below a regular file cannot be written, not even by root.
        QTemporaryDir dir;
        const QString blocker = writeFile(dir, "not a folder");
        TIniFile ini(blocker + "/qvrd.ini");
        ini.WriteString("MAIN", "CSP", "R");
        QString error;
        QVERIFY(!ini.UpdateFile(&error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(blocker + "/qvrd.ini")), qPrintable(error));
        QVERIFY2(error.section(':', 1).trimmed().size() > 0, qPrintable(error)); // and the reason
    }

    void failedWriteLeavesThePreviousFileWhole()
    {
        // A file size limit makes the write fail half way, as a full disk would.
        QTemporaryDir dir;
        const QByteArray previous = "[MAIN]\nHEIGHT=742\n";
        const QString path = writeFile(dir, previous);
        TIniFile ini(path);
        // Each of the 2000 entries is about 44 bytes, such as
        // server1234=/srv/connections/server1234.rdp with its line end, so the new content is near
        // 88 KB, far above the 4096-byte limit.
        for (int i = 0; i < 2000; ++i)
            ini.WriteString("FAVORITES", QString("server%1").arg(i),
                            QString("/srv/connections/server%1.rdp").arg(i));

        // Holding the limit in an optional lets reset lift it right after the write, before the
        // file is read back.
        std::optional<FileSizeLimit> limit(std::in_place, 4096);
        QVERIFY(limit->active());
        QString error;
        const bool written = ini.UpdateFile(&error);
        limit.reset();

        QVERIFY(!written);
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        // The failed write neither cuts the old file short nor leaves any other file in the
        // folder.
        QCOMPARE(readBytes(path), previous);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"qvrd.ini"})); // no leftovers
    }
};

QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
