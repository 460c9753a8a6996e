// A server task's command line split into program and arguments, and the addresses refused.
#include "core/ServerTaskCommand.h"

#include <QTest>

class TestServerTaskCommand : public QObject
{
    Q_OBJECT

private slots:
    void build_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal"); // the start of the reason; empty: runs

        // Each row gives the command, the server's address, the expected program and arguments,
        // and the start of any refusal. A refused row still reports how the command was split,
        // with %IP% left unfilled.
        QTest::newRow("default ping")
            << "xterm -hold -e ping -c 4 %IP%"
            << "10.0.0.5"
            << "xterm" << QStringList{"-hold", "-e", "ping", "-c", "4", "10.0.0.5"} << "";
        // %IP% is replaced wherever it occurs in an argument, including several times inside one
        // longer word.
        QTest::newRow("every occurrence") << "tool %IP%:%IP% --host=%IP%"
                                          << "srv"
                                          << "tool" << QStringList{"srv:srv", "--host=srv"} << "";
        // Double quotes group words and are removed. Single quotes are ordinary characters, so 'c
        // d' splits into two arguments that keep their quotes.
        QTest::newRow("quotes group a word") << R"("my tool" "a b" 'c d' %IP%)"
                                             << "srv"
                                             << "my tool" << QStringList{"a b", "'c", "d'", "srv"} << "";
        // The placeholder is filled in arguments; the program stays exactly as written.
        QTest::newRow("placeholder in the program stays") << "/opt/%IP%/bin x"
                                                          << "srv"
                                                          << "/opt/%IP%/bin" << QStringList{"x"} << "";
        // The match is case-sensitive, so %ip% is left alone. The address is judged only when a
        // placeholder takes it, which is why "-x" passes here but is refused in the "dash x" row.
        QTest::newRow("lower case is not replaced") << "ping %ip%"
                                                    << "-x"
                                                    << "ping" << QStringList{"%ip%"} << "";
        // With no %IP% in the command, even an empty address is not refused.
        QTest::newRow("program alone") << "xterm"
                                       << ""
                                       << "xterm" << QStringList{} << "";
        // Brackets, colons and a port are all allowed in an address.
        QTest::newRow("address with port") << "ping %IP%"
                                           << "[fe80::1]:3390"
                                           << "ping" << QStringList{"[fe80::1]:3390"} << "";
        // The blank is reported rather than the semicolon that comes before it, so the blank check
        // runs ahead of the check for characters.
        QTest::newRow("command after ;")
            << "ping %IP%"
            << "a; rm -rf ~"
            << "ping" << QStringList{"%IP%"} << "The address \"a; rm -rf ~\" holds a blank";
        QTest::newRow("shell character")
            << "ping %IP%"
            << "a;rm"
            << "ping" << QStringList{"%IP%"} << "The address \"a;rm\" holds the character \";\"";
        QTest::newRow("substitution")
            << "ping %IP%"
            << "$(reboot)"
            << "ping" << QStringList{"%IP%"} << "The address \"$(reboot)\" holds the character \"$\"";
        // An address that starts with "-" would be read by the program as an option, so it is
        // refused.
        QTest::newRow("option") << "nmap %IP%"
                                << "-oN/home/u/.bashrc"
                                << "nmap" << QStringList{"%IP%"}
                                << "The address \"-oN/home/u/.bashrc\" starts with \"-\"";
        QTest::newRow("dash x") << "ping %IP%"
                                << "-x"
                                << "ping" << QStringList{"%IP%"} << "The address \"-x\" starts with \"-\"";
        QTest::newRow("blank") << "ping %IP%"
                               << "a b"
                               << "ping" << QStringList{"%IP%"} << "The address \"a b\" holds a blank";
        // A tab counts as a control character, not as a blank, and this refusal does not quote the
        // address, unlike the others.
        QTest::newRow("tab") << "ping %IP%"
                             << "a\tb"
                             << "ping" << QStringList{"%IP%"} << "The address holds a control character";
        QTest::newRow("line break") << "ping %IP%"
                                    << "a\nb"
                                    << "ping" << QStringList{"%IP%"}
                                    << "The address holds a control character";
        QTest::newRow("empty") << "ping %IP%"
                               << ""
                               << "ping" << QStringList{"%IP%"} << "The server has no address";
        // A command of nothing but blanks gives an empty program and no arguments.
        QTest::newRow("empty command") << "  "
                                       << "srv"
                                       << "" << QStringList{} << "The task has no command";
    }
    void build()
    {
        QFETCH(QString, command);
        QFETCH(QString, address);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        const ServerTaskCommand built = ServerTaskCommand::Build(command, address);
        QCOMPARE(built.program, program);
        QCOMPARE(built.arguments, arguments);
        // An empty expected refusal means the command must run, so its refusal has to be empty.
        // Otherwise only the start of the message is compared, and the rest may vary.
        if (refusal.isEmpty())
            QCOMPARE(built.refusal, QString());
        else
            QVERIFY2(built.refusal.startsWith(refusal), qPrintable(built.refusal));
    }
};

QTEST_GUILESS_MAIN(TestServerTaskCommand)
#include "tst_servertaskcommand.moc"
