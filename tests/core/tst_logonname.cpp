#include "core/LogonName.h"

#include <QTest>

class TestLogonName : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("sentUser");
        QTest::addColumn<QString>("sentDomain");
        QTest::newRow("plain") << "admin"
                               << ""
                               << "admin"
                               << "";
        QTest::newRow("domain in the name") << "LAB\\admin"
                                            << ""
                                            << "admin"
                                            << "LAB";
        QTest::newRow("explicit domain wins") << "LAB\\admin"
                                              << "CORP"
                                              << "LAB\\admin"
                                              << "CORP";
        QTest::newRow("separate fields") << "admin"
                                         << "LAB"
                                         << "admin"
                                         << "LAB";
        QTest::newRow("UPN stays whole") << "admin@lab.example"
                                         << ""
                                         << "admin@lab.example"
                                         << "";
        // Splitting at position 0 would leave an empty domain, so this name is sent unsplit.
        QTest::newRow("leading backslash") << "\\admin"
                                           << ""
                                           << "\\admin"
                                           << "";
        // Only the first backslash splits: "LAB\ops\admin" gives domain "LAB" and user
        // "ops\admin".
        QTest::newRow("first backslash splits") << "LAB\\ops\\admin"
                                                << ""
                                                << "ops\\admin"
                                                << "LAB";
        // Empty fields stay empty on both sides.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void split()
    {
        QFETCH(QString, user);
        QFETCH(QString, domain);
        QFETCH(QString, sentUser);
        QFETCH(QString, sentDomain);
        const LogonName name = LogonName::split(user, domain);
        QCOMPARE(name.user, sentUser);
        QCOMPARE(name.domain, sentDomain);
    }
};

// QTEST_APPLESS_MAIN runs these tests with no application object at all.
QTEST_APPLESS_MAIN(TestLogonName)
#include "tst_logonname.moc"
