// Saving a connection file that someone else wrote or deleted since it was read: the edits made
// here are merged onto the file on disk key by key, and only a key changed on both sides is asked.
#include "model/TRDPFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a key in a file as written, "(none)" without the key.
QString valueIn(const QString& path, const QString& key)
{
    TRDPFile file(path);
    for (const QString& line : file.Lines())
        if (line.startsWith(key + ':', Qt::CaseInsensitive))
            return line.section(':', 2);
    return u"(none)"_s;
}

const QByteArray Original = "full address:s:web.lan\r\nusername:s:anna\r\nport:i:3389\r\n"
                            "gatewayaccesstoken:s:T1\r\n";

} // namespace

class TestRDPFileMerge : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        m_path = m_dir->filePath(u"web.rdp"_s);
        put(m_path, Original);
        m_asked.clear();
        m_answer.reset();
    }

    // Each row: what this program edits (key=value), what a colleague's file holds meanwhile, the
    // answer to a question, and what the file then holds for the keys looked at.
    void mergedSave_data()
    {
        QTest::addColumn<QString>("mine");       // key=value of a field or other line set here
        QTest::addColumn<QByteArray>("theirs");  // the file as the colleague left it
        QTest::addColumn<QList<bool>>("answer"); // empty: no question expected
        QTest::addColumn<QStringList>("asked");  // key: mine | theirs
        QTest::addColumn<QStringList>("expected");

        const QByteArray otherUser = "full address:s:web.lan\r\nusername:s:bert\r\nport:i:3389\r\n"
                                     "gatewayaccesstoken:s:T1\r\n";
        QTest::newRow("different keys merge silently")
            << "full address=web2.lan" << otherUser << QList<bool>() << QStringList()
            << QStringList{"full address=web2.lan", "username=bert", "gatewayaccesstoken=T1"};
        QTest::newRow("a line added there stays")
            << "username=carl" << Original + "gatewayhostname:s:gw.lan\r\nkdcproxyname:s:kdc\r\n"
            << QList<bool>() << QStringList()
            << QStringList{"username=carl", "gatewayhostname=gw.lan", "kdcproxyname=kdc"};
        QTest::newRow("a key removed there stays removed")
            << "username=carl" << QByteArray("full address:s:web.lan\r\nusername:s:anna\r\nport:i:3389\r\n")
            << QList<bool>() << QStringList() << QStringList{"username=carl", "gatewayaccesstoken=(none)"};
        QTest::newRow("same key: keep mine")
            << "username=carl" << otherUser << QList<bool>{true} << QStringList{"username: carl | bert"}
            << QStringList{"username=carl"};
        QTest::newRow("same key: take theirs")
            << "username=carl" << otherUser << QList<bool>{false} << QStringList{"username: carl | bert"}
            << QStringList{"username=bert"};
        QTest::newRow("an unknown line on both sides")
            << "gatewayaccesstoken=T2" << QByteArray(Original).replace("T1", "T3") << QList<bool>{false}
            << QStringList{"gatewayaccesstoken: T2 | T3"} << QStringList{"gatewayaccesstoken=T3"};
        QTest::newRow("an unknown line here, a field there")
            << "gatewayaccesstoken=T2" << otherUser << QList<bool>() << QStringList()
            << QStringList{"gatewayaccesstoken=T2", "username=bert"};
        // UTF-16 there stays UTF-16 (its text may not fit the code page).
        QByteArray utf16 = "\xFF\xFE";
        const QString text = u"full address:s:web.lan\r\nusername:s:\u0141ukasz\r\nport:i:3389\r\n"_s;
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("a UTF-16 file there") << "port=3390" << utf16 << QList<bool>() << QStringList()
                                             << QStringList{"port=3390", u"username=\u0141ukasz"_s};
    }
    void mergedSave()
    {
        QFETCH(QString, mine);
        QFETCH(QByteArray, theirs);
        QFETCH(QList<bool>, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, expected);
        const ConcurrentEditScope scope(handler());
        if (!answer.isEmpty())
            m_answer = answer;
        TRDPFile file(m_path);
        set(file, mine);
        put(m_path, theirs); // the colleague's save

        QString error;
        QVERIFY2(file.Save(&error), qPrintable(error));
        QCOMPARE(m_asked, asked);
        QCOMPARE(m_merged, 1);
        for (const QString& pair : expected)
            QCOMPARE(valueIn(m_path, pair.section('=', 0, 0)), pair.section('=', 1));
        // What was written is what the object holds: a second save finds nothing new there.
        const QByteArray written = bytesOf(m_path);
        QVERIFY(file.Save(&error));
        QCOMPARE(bytesOf(m_path), written);
        QCOMPARE(m_merged, 1);
    }

    void unchangedFileIsWrittenWithoutMerge()
    {
        const ConcurrentEditScope scope(handler());
        TRDPFile file(m_path);
        file.UserName = u"carl"_s;
        QVERIFY(file.Save());
        QCOMPARE(valueIn(m_path, u"username"_s), u"carl"_s);
        QCOMPARE(m_merged, 0);
    }

    // Without anyone to ask, a key changed on both sides is never decided: nothing is written.
    void conflictWithoutHandlerIsRefused()
    {
        TRDPFile file(m_path);
        file.UserName = u"carl"_s;
        const QByteArray theirs = QByteArray(Original).replace("anna", "bert");
        put(m_path, theirs);
        QString error;
        QVERIFY(!file.Save(&error));
        QVERIFY2(error.contains(u"changed elsewhere"_s) && error.contains(u"username"_s), qPrintable(error));
        QCOMPARE(bytesOf(m_path), theirs);
        // A cancelled question is the same.
        const ConcurrentEditScope scope(handler());
        QVERIFY(!file.Save(&error));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(bytesOf(m_path), theirs);
    }

    void deletedFileAsks_data()
    {
        QTest::addColumn<bool>("recreate");
        QTest::newRow("written again") << true;
        QTest::newRow("left deleted") << false;
    }
    void deletedFileAsks()
    {
        QFETCH(bool, recreate);
        const ConcurrentEditScope scope(handler());
        m_recreate = recreate;
        TRDPFile file(m_path);
        file.UserName = u"carl"_s;
        QVERIFY(QFile::remove(m_path));
        QString error;
        QCOMPARE(file.Save(&error), recreate);
        QCOMPARE(m_asked, QStringList{u"recreate"_s});
        QCOMPARE(QFile::exists(m_path), recreate);
        if (recreate)
            QCOMPARE(valueIn(m_path, u"username"_s), u"carl"_s);
        else
            QVERIFY2(error.contains(u"deleted"_s), qPrintable(error));
    }

    // A file made meanwhile where none was read is merged against nothing: every key both sides
    // set differently is asked.
    void fileMadeMeanwhile()
    {
        const ConcurrentEditScope scope(handler());
        const QString path = m_dir->filePath(u"new.rdp"_s);
        TRDPFile file(path);
        file.FullAddress = u"a.lan"_s;
        put(path, "full address:s:b.lan\r\n");
        m_answer = QList<bool>{false};
        QVERIFY(file.Save());
        QCOMPARE(m_asked, QStringList{u"full address: a.lan | b.lan"_s});
        QCOMPARE(valueIn(path, u"full address"_s), u"b.lan"_s);
    }

    // The scope puts the handler before it back.
    void scopesNest()
    {
        const ConcurrentEditScope outer(handler());
        {
            const ConcurrentEditScope inner(ConcurrentEditHandler{});
        }
        TRDPFile file(m_path);
        file.UserName = u"carl"_s;
        QVERIFY(QFile::remove(m_path));
        m_recreate = true;
        QVERIFY(file.Save());
        QCOMPARE(m_asked, QStringList{u"recreate"_s});
    }

private:
    ConcurrentEditHandler handler()
    {
        m_merged = 0;
        m_recreate = false;
        ConcurrentEditHandler handler;
        handler.resolve = [this](const QString& fileName, const QList<KeyConflict>& conflicts) {
            for (const KeyConflict& conflict : conflicts)
                m_asked << u"%1: %2 | %3"_s.arg(conflict.key, conflict.mine.section(':', 1),
                                                conflict.theirs.section(':', 1));
            return std::exchange(m_answer, std::nullopt);
        };
        handler.recreate = [this](const QString&) {
            m_asked << u"recreate"_s;
            return m_recreate;
        };
        handler.merged = [this](const QString&) { ++m_merged; };
        return handler;
    }

    static void set(TRDPFile& file, const QString& pair)
    {
        const QString key = pair.section('=', 0, 0), value = pair.section('=', 1);
        if (key == u"full address"_s)
            file.FullAddress = value;
        else if (key == u"username"_s)
            file.UserName = value;
        else if (key == u"port"_s)
            file.Port = value.toInt();
        else
            QVERIFY(file.SetOtherLine(key, 's', value));
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_path;
    QStringList m_asked;
    std::optional<QList<bool>> m_answer;
    bool m_recreate = false;
    int m_merged = 0;
};

QTEST_GUILESS_MAIN(TestRDPFileMerge)
#include "tst_rdpfilemerge.moc"
