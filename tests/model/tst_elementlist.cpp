/*
 * Tests for the list of connection elements and for the catalogue that builds it: creating
 * elements from connection files, refusing unreadable ones, lookups by name, file and address,
 * connection counting, the most-used ranking, routing of session events and the table of session
 * event names. Each test writes small files into a temporary folder owned by the test object, or
 * uses paths under /nowhere that do not exist. Add still returns an element for a file that does
 * not exist, so the ranking and event tests need no files at all.
 */
#include "model/TQVRDElementList.h"

#include "core/Catalogue.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Owns one temporary folder for all slots, so files written by one test stay there until the
// object is destroyed.
class TestElementList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes content to a path relative to the temporary folder and returns the absolute path. A
    // short or failed write ends the whole run through qFatal, because every later check would
    // read a wrong file.
    QString writeRdp(const QString& relativePath, const QByteArray& content) const
    {
        const QString fileName = m_dir.filePath(relativePath);
        // The rows use subfolders such as "a/" and "c/"; without this the open below would fail
        // for them.
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file %s", qPrintable(fileName));
        return fileName;
    }

    // Elements s0, s1, ... with the given connection counts, in that order.
    static void addCounted(TQVRDElementList& list, const QList<int>& counts)
    {
        // The paths do not exist, and Add treats a missing file as a new one, so the returned
        // element is there to take the count.
        for (int i = 0; i < counts.size(); ++i)
            list.Add(u"/nowhere/s%1.rdp"_s.arg(i))->ConnectCount = counts[i];
    }

private slots:
    void creation_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        // Only the last extension is cut: "Server.01.rdp" gives "Server.01", and a name without an
        // extension is kept whole.
        QTest::newRow("two dots") << u"a/Server.01.rdp"_s << u"Server.01"_s;
        QTest::newRow("no extension") << u"a/Server"_s << u"Server"_s;
    }
    void creation()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        // A single CR LF line is enough for Add to read the file and fill FullAddress with
        // "host01".
        const QString path = writeRdp(fileName, "full address:s:host01\r\n");
        TQVRDElementList list;
        TQVRDElement* element = list.Add(path);
        QVERIFY(element);
        QCOMPARE(element->Name, name);
        QCOMPARE(element->FileName, path);
        QCOMPARE(element->RDPFile->FullAddress, u"host01"_s);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.Items(0), element);
    }

    void addUnreadableFile()
    {
        // "x" is not an integer, so reading fails: Add returns null, fills the error with the
        // quoted path, the line number and the line, and the list stays empty.
        const QString path = writeRdp(u"bad.rdp"_s, "port:i:x\r\n");
        TQVRDElementList list;
        QString error;
        QCOMPARE(list.Add(path, &error), nullptr);
        QCOMPARE(error, u"\"%1\", line 1: \"port:i:x\" is not a valid integer"_s.arg(path));
        QCOMPARE(list.Count(), 0);

        QVERIFY(list.Add(m_dir.filePath(u"not-yet.rdp"_s), &error)); // a missing file is a new one
    }

    void lookups()
    {
        // Two files with the same base name and the same address in different folders: every
        // lookup below must return the one added first.
        const QString first = writeRdp(u"a/web.rdp"_s, "full address:s:10.0.0.1\r\n");
        const QString second = writeRdp(u"b/web.rdp"_s, "full address:s:10.0.0.1\r\n");
        TQVRDElementList list;
        TQVRDElement* a = list.Add(first);
        TQVRDElement* b = list.Add(second);
        TQVRDElement* mail = list.Add(writeRdp(u"c/Mail.rdp"_s, "full address:s:mail\r\n"));

        // FindByName compares case-sensitively: "WEB" misses, and "mail" misses because the
        // element's name is "Mail".
        QCOMPARE(list.FindByName(u"web"_s), a);
        QCOMPARE(list.FindByName(u"WEB"_s), nullptr);
        QCOMPARE(list.FindByName(u"mail"_s), nullptr);
        QCOMPARE(list.FindByFileName(second), b);
        // File names are compared case-sensitively over the whole path as well.
        QCOMPARE(list.FindByFileName(second.toUpper()), nullptr);
        QCOMPARE(list.FindByAddress(u"10.0.0.1"_s), a);
        // The address is compared exactly as the file holds it, so "MAIL" misses and "mail" finds
        // the third element.
        QCOMPARE(list.FindByAddress(u"MAIL"_s), nullptr);
        QCOMPARE(list.FindByAddress(u"mail"_s), mail);

        a->Connected = mail->Connected = true;
        // ConnectedCount counts the elements whose Connected flag is set, here a and mail.
        QCOMPARE(list.ConnectedCount(), 2);

        // After the first element is deleted, the second "web" element becomes the first match by
        // name.
        list.Delete(0);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.FindByName(u"web"_s), b);
    }

    // Each row lists counts for s0, s1 and so on. The ranking sorts by count, highest first,
    // leaves out zero counts and shows at most maxCount rows, but at least the top one when
    // maxCount is 0. For {5, 0, 2, 7, 1} with maximum 3 this gives s3, s0, s2. With maximum 10 it
    // gives four rows, because s1 has 0. Equal counts put the later element first: {2, 3, 2} gives
    // s1, s2, s0.
    void mruRanking_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QStringList>("rows"); // name and count of each row, top down

        const QList<int> counts = {5, 0, 2, 7, 1};
        QTest::newRow("maximum 3") << counts << 3 << QStringList{"s3 7", "s0 5", "s2 2"};
        QTest::newRow("maximum 10") << counts << 10 << QStringList{"s3 7", "s0 5", "s2 2", "s4 1"};
        QTest::newRow("maximum 0 still shows the top") << counts << 0 << QStringList{"s3 7"};
        // A connected three times, B once, C twice.
        QTest::newRow("A3 B1 C2, maximum 2") << QList<int>{3, 1, 2} << 2 << QStringList{"s0 3", "s2 2"};
        QTest::newRow("A3 B1 C2, maximum 0") << QList<int>{3, 1, 2} << 0 << QStringList{"s0 3"};
        QTest::newRow("all counts 0") << QList<int>{0, 0, 0} << 3 << QStringList{};
        QTest::newRow("equal counts: the later first")
            << QList<int>{2, 3, 2} << 3 << QStringList{"s1 3", "s2 2", "s0 2"};
    }
    void mruRanking()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, maxCount);
        QFETCH(QStringList, rows);

        // MRURanking belongs to Catalogue, so the elements are added through the catalogue rather
        // than through a bare list.
        Catalogue catalogue;
        for (int i = 0; i < counts.size(); ++i)
            catalogue.Add(u"/nowhere/s%1.rdp"_s.arg(i))->ConnectCount = counts[i];

        QStringList shown;
        for (const TQVRDElement* element : catalogue.MRURanking(maxCount))
            shown << element->Name + u' ' + QString::number(element->ConnectCount);
        QCOMPARE(shown, rows);
        for (int i = 0; i < counts.size(); ++i) // ranking leaves the list in its order
            QCOMPARE(catalogue.Elements().Items(i)->Name, u"s%1"_s.arg(i));
    }

    void resetConnectCounts()
    {
        TQVRDElementList list;
        addCounted(list, {3, 1});
        // Sets every element's count to 0, whatever it was before.
        list.ResetConnectCounts();
        QCOMPARE(list.Items(0)->ConnectCount, 0);
        QCOMPARE(list.Items(1)->ConnectCount, 0);
    }

    // Every element the catalogue makes reports its session events through the catalogue.
    void catalogueRoutesSessionEvents()
    {
        Catalogue catalogue;
        // Collects every sessionEvent signal the catalogue emits, with its arguments, in the order
        // they arrive.
        QList<std::tuple<TQVRDElement*, SessionEvent, int>> events;
        connect(&catalogue, &Catalogue::sessionEvent, this,
                [&](TQVRDElement* element, SessionEvent event, int value) {
                    events.append({element, event, value});
                });
        TQVRDElement* element = catalogue.Add(u"/nowhere/web.rdp"_s);
        // The event is raised on the element, not on the catalogue; the value must arrive
        // unchanged.
        element->NotifySessionEvent(SessionEvent::Disconnected, 264);
        QCOMPARE(events.size(), 1);
        QVERIFY(events[0] == std::make_tuple(element, SessionEvent::Disconnected, 264));
    }

    void sessionEventNames()
    {
        // There are 26 events. Their names must differ even when case is ignored, and an
        // upper-case name must still map back to its event.
        QCOMPARE(int(AllSessionEvents().size()), 26);
        QSet<QString> names;
        for (SessionEvent event : AllSessionEvents()) {
            const QString name = SessionEventName(event);
            names.insert(name.toLower());
            QCOMPARE(SessionEventFromName(name.toUpper()), event);
        }
        QCOMPARE(names.size(), 26);
        // Names may contain blanks, so the form without the blank is not accepted, and neither is
        // an empty string.
        QCOMPARE(SessionEventName(SessionEvent::LogonError), u"Logon Error"_s);
        QCOMPARE(SessionEventFromName(u"LogonError"_s), std::nullopt);
        QCOMPARE(SessionEventFromName(QString()), std::nullopt);
    }
};

QTEST_MAIN(TestElementList)
#include "tst_elementlist.moc"
