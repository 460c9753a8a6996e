// Caption templates: the order of the passes and the folder token.
#include "core/CaptionTemplate.h"

#include <QTest>

using CaptionTemplate::Kind;

class TestCaptionTemplate : public QObject
{
    Q_OBJECT

private slots:
    // Every row resolves against the same values: the row's alias, the folder /Customers/Berlin,
    // the host name srv01 and the row's address.
    void resolve_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // Kind goes into the table as an int and is turned back into Kind when the test passes it
        // to Resolve.
        const int list = int(Kind::List), panel = int(Kind::Panel);
        QTest::newRow("default") << "%HOSTNAME%"
                                 << ""
                                 << "10.0.0.5" << list << "srv01";
        QTest::newRow("name and address") << "%HOSTNAME% (%IP%)"
                                          << ""
                                          << "10.0.0.5" << list << "srv01 (10.0.0.5)";
        QTest::newRow("every occurrence") << "%IP%-%IP%"
                                          << ""
                                          << "a" << list << "a-a";
        QTest::newRow("empty alias") << "%ALIAS%"
                                     << ""
                                     << "a" << list << "";
        QTest::newRow("empty template") << ""
                                        << "x"
                                        << "a" << list << "";
        // Tokens are matched only in upper case; any other spelling is left as written.
        QTest::newRow("lower case stays") << "%hostname% %Ip%"
                                          << ""
                                          << "a" << list << "%hostname% %Ip%";
        // An unknown token and a lone percent sign both pass through unchanged.
        QTest::newRow("unknown token stays") << "%USER% 100%"
                                             << ""
                                             << "a" << list << "%USER% 100%";
        // ALIAS is replaced before HOSTNAME and IP, so tokens inside the alias are expanded by the
        // later passes: %HOSTNAME%@%IP% becomes srv01@a.
        QTest::newRow("alias holding later tokens expands") << "%ALIAS%"
                                                            << "%HOSTNAME%@%IP%"
                                                            << "a" << list << "srv01@a";
        // The address goes in after the ALIAS pass, so an address that reads %ALIAS% stays
        // literal.
        QTest::newRow("address holding an earlier token stays") << "%IP%"
                                                                << "x"
                                                                << "%ALIAS%" << list << "%ALIAS%";
        // FOLDER is expanded only for Kind::Panel; a list caption keeps the token as text.
        QTest::newRow("folder is literal in lists") << "%FOLDER%/%HOSTNAME%"
                                                    << ""
                                                    << "a" << list << "%FOLDER%/srv01";
        QTest::newRow("folder in the panel") << "%FOLDER%/%HOSTNAME%"
                                             << ""
                                             << "a" << panel << "/Customers/Berlin/srv01";
        // The folder pass comes after the alias pass, so a FOLDER token held in the alias still
        // expands in the panel.
        QTest::newRow("alias holding the folder token, panel") << "%ALIAS%"
                                                               << "%FOLDER%"
                                                               << "a" << panel << "/Customers/Berlin";
    }
    void resolve()
    {
        QFETCH(QString, text);
        QFETCH(QString, alias);
        QFETCH(QString, address);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // The fields of Values are set in the order alias, folder, host name, address.
        const CaptionTemplate::Values values{alias, "/Customers/Berlin", "srv01", address};
        QCOMPARE(CaptionTemplate::Resolve(text, values, Kind(kind)), expected);
    }

    // FolderBelowRoot gives the folders between the root and the file, starting with a slash. It
    // is empty for a file directly in the root or anywhere outside it.
    void folderBelowRoot_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("expected");
        QTest::newRow("top level") << "/c/Connections/a.rdp"
                                   << "/c/Connections"
                                   << "";
        QTest::newRow("two folders") << "/c/Connections/A/B/a.rdp"
                                     << "/c/Connections"
                                     << "/A/B";
        QTest::newRow("root with slash") << "/c/Connections/A/a.rdp"
                                         << "/c/Connections/"
                                         << "/A";
        // /c/Connections2 only starts with the root's name, so the file counts as outside it and
        // the result is empty.
        QTest::newRow("look-alike root") << "/c/Connections2/A/a.rdp"
                                         << "/c/Connections"
                                         << "";
        QTest::newRow("outside the root") << "/elsewhere/a.rdp"
                                          << "/c/Connections"
                                          << "";
        // With / as the root the result keeps its leading slash: /A/a.rdp gives /A.
        QTest::newRow("root is /") << "/A/a.rdp"
                                   << "/"
                                   << "/A";
    }
    void folderBelowRoot()
    {
        QFETCH(QString, file);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        QCOMPARE(CaptionTemplate::FolderBelowRoot(file, root), expected);
    }
};

QTEST_GUILESS_MAIN(TestCaptionTemplate)
#include "tst_captiontemplate.moc"
