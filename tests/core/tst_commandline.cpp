/*
 * Table-driven test of CommandLine::Parse. parse_data lists argument lists with the mode and file
 * each should give, and parse runs every row. For each row it checks the mode, the file for
 * single-session rows, that error text appears exactly on Error rows, and that the help text names
 * the optional "[file]" argument. Parse never reads a file, so the rows can use paths that do not
 * exist.
 */
#include "core/CommandLine.h"

#include <QTest>

// The enum needs a Qt metatype so that QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(CommandLine::Mode)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Mode>("mode");
        QTest::addColumn<QString>("file");
        using Mode = CommandLine::Mode;
        QTest::newRow("nothing: the catalogue") << QStringList{} << Mode::Catalogue << "";
        QTest::newRow("one file") << QStringList{"/srv/rdp/web.rdp"} << Mode::SingleSession
                                  << "/srv/rdp/web.rdp";
        QTest::newRow("a relative file with blanks")
            << QStringList{"lab server.rdp"} << Mode::SingleSession << "lab server.rdp";
        // After "--", a name that starts with a dash is taken as the file and not as an option.
        QTest::newRow("after --, a name that looks like an option")
            << QStringList{"--", "-v.rdp"} << Mode::SingleSession << "-v.rdp";
        QTest::newRow("two files") << QStringList{"a.rdp", "b.rdp"} << Mode::Error << "";
        // An empty argument still counts as a given file name and is refused rather than read as
        // "no file".
        QTest::newRow("an empty name") << QStringList{""} << Mode::Error << "";
        QTest::newRow("unknown option") << QStringList{"--connect"} << Mode::Error << "";
        QTest::newRow("help") << QStringList{"--help"} << Mode::Help << "";
        QTest::newRow("version") << QStringList{"-v"} << Mode::Version << "";
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Mode, mode);
        QFETCH(QString, file);
        // The rows hold only the user's arguments. Parse gets them after one fixed leading entry,
        // the place where a program's own name goes.
        const CommandLine command = CommandLine::Parse(QStringList{"DIZovudiDaraved"} + arguments);
        QCOMPARE(command.mode, mode);
        if (mode == CommandLine::Mode::SingleSession)
            QCOMPARE(command.file, file);
        // Error rows must set error text, and every other mode, Help and Version included, must
        // leave it empty.
        QCOMPARE(command.error.isEmpty(), mode != CommandLine::Mode::Error);
        QVERIFY(command.help.contains("[file]"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
