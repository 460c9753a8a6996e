#include "model/TQVRDElementList.h"

#include "app/TDockPanel.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestElementList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeRdp(const QString& relativePath, const QByteArray& content) const
    {
        const QString fileName = m_dir.filePath(relativePath);
        QDir().mkpath(QFileInfo(fileName).path());
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write the test file %s", qPrintable(fileName));
        return fileName;
    }

    // Elements s0, s1, ... with the given connection counts, in that order.
    static void addCounted(TQVRDElementList& list, const QList<int>& counts)
    {
        for (int i = 0; i < counts.size(); ++i)
            list.Add(u"/nowhere/s%1.rdp"_s.arg(i))->ConnectCount = counts[i];
    }

private slots:
    void creation_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("two dots") << u"a/Server.01.rdp"_s << u"Server.01"_s;
        QTest::newRow("no extension") << u"a/Server"_s << u"Server"_s;
    }
    void creation()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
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
        const QString first = writeRdp(u"a/web.rdp"_s, "full address:s:10.0.0.1\r\n");
        const QString second = writeRdp(u"b/web.rdp"_s, "full address:s:10.0.0.1\r\n");
        TQVRDElementList list;
        TQVRDElement* a = list.Add(first);
        TQVRDElement* b = list.Add(second);
        TQVRDElement* mail = list.Add(writeRdp(u"c/Mail.rdp"_s, "full address:s:mail\r\n"));

        QCOMPARE(list.FindByName(u"web"_s), a);
        QCOMPARE(list.FindByName(u"WEB"_s), nullptr);
        QCOMPARE(list.FindByName(u"mail"_s), nullptr);
        QCOMPARE(list.FindByFileName(second), b);
        QCOMPARE(list.FindByFileName(second.toUpper()), nullptr);
        QCOMPARE(list.FindByAddress(u"10.0.0.1"_s), a);
        QCOMPARE(list.FindByAddress(u"MAIL"_s), nullptr);
        QCOMPARE(list.FindByAddress(u"mail"_s), mail);

        // Elements that never connected have no panel; they must not match a missing one.
        QCOMPARE(list.FindByDockPanel(nullptr), nullptr);
        b->DockPanel = new TDockPanel;
        QCOMPARE(list.FindByDockPanel(b->DockPanel), b);

        a->Connected = mail->Connected = true;
        QCOMPARE(list.ConnectedCount(), 2);

        list.Delete(0);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.FindByName(u"web"_s), b);
    }

    void fillMRUList_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QStringList>("rows"); // name and count of each row, top down

        const QList<int> counts = {5, 0, 2, 7, 1};
        QTest::newRow("maximum 3") << counts << 3 << QStringList{"s3 7", "s0 5", "s2 2"};
        QTest::newRow("maximum 10") << counts << 10 << QStringList{"s3 7", "s0 5", "s2 2", "s4 1"};
        QTest::newRow("maximum 0 still shows the top") << counts << 0 << QStringList{"s3 7"};
        QTest::newRow("all counts 0") << QList<int>{0, 0, 0} << 3 << QStringList{};
    }
    void fillMRUList()
    {
        QFETCH(QList<int>, counts);
        QFETCH(int, maxCount);
        QFETCH(QStringList, rows);

        TQVRDElementList list;
        addCounted(list, counts);
        QStandardItemModel view;
        view.appendRow(new QStandardItem(u"stale"_s));
        QStandardItem stale;
        for (int i = 0; i < list.Count(); ++i)
            list.Items(i)->MRUItem = &stale;

        QVERIFY(list.FillMRUList(&view, maxCount));

        QStringList shown;
        for (int row = 0; row < view.rowCount(); ++row) {
            const QString name = view.item(row, 0)->text();
            shown << name + u' ' + view.item(row, 1)->text();
            QCOMPARE(view.item(row, 2)->text(), name);
            QCOMPARE(list.FindByName(name)->MRUItem, view.item(row, 0));
        }
        QCOMPARE(shown, rows);
        for (int i = 0; i < list.Count(); ++i)
            QVERIFY(list.Items(i)->MRUItem != &stale);
    }

    void fillMRUListWithoutView()
    {
        TQVRDElementList list;
        addCounted(list, {3, 1});
        QStandardItem row;
        list.Items(0)->MRUItem = &row;
        QVERIFY(!list.FillMRUList(nullptr, 5));
        QCOMPARE(list.Items(0)->MRUItem, &row);
        QCOMPARE(list.Items(0)->ConnectCount, 3); // not sorted either
    }

    void clearMRUItemsWithReset()
    {
        TQVRDElementList list;
        addCounted(list, {3, 1});
        QStandardItemModel view;
        QVERIFY(list.FillMRUList(&view, 5));
        QCOMPARE(view.rowCount(), 2);
        list.ClearMRUItems(true);
        QVERIFY(list.FillMRUList(&view, 5));
        QCOMPARE(view.rowCount(), 0);
    }

    void statusImageAndDestruction()
    {
        TQVRDElementList list;
        TQVRDElement* element = list.Add(u"/nowhere/srv.rdp"_s);
        QPointer<TDockPanel> panel = new TDockPanel;
        QPointer<QWidget> frame = new QWidget(panel); // stands in for the session frame
        element->DockPanel = panel;
        QStandardItemModel rows;
        const QList<QStandardItem*> items = {new QStandardItem, new QStandardItem};
        rows.appendRow(items);
        element->FavoriteItem = items[0];
        element->MRUItem = items[1];
        QAction trayEntry;
        element->TrayMenuItem = &trayEntry;

        element->SetStatusImage(12);

        QCOMPARE(element->StatusImageIndex, 12);
        QCOMPARE(panel->imageIndex(), 12);
        const QImage expected = ImageLists::icon16(12).pixmap(16).toImage();
        for (QStandardItem* item : items)
            QCOMPARE(item->icon().pixmap(16).toImage(), expected);
        QCOMPARE(trayEntry.icon().pixmap(16).toImage(), expected);

        list.Delete(0);
        QVERIFY(panel.isNull());
        QVERIFY(frame.isNull());
        QCOMPARE(rows.rowCount(), 1); // rows belong to their lists
        QVERIFY(!trayEntry.icon().isNull());
    }
};

QTEST_MAIN(TestElementList)
#include "tst_elementlist.moc"
