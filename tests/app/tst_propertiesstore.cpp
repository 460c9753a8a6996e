/*
 * Tests TPropertiesStore, which writes registered object properties and getter/setter entries to
 * an ini file and reads them back. StoreTo writes one section per object, named "Form.Object:
 * Class", with one key per property, and RestoreFrom sets the values back through the objects. The
 * tests cover a round trip between two separately built sets of controls, a rewrite that drops
 * stale sections and values that cannot be read, and the error given when the file cannot be
 * written.
 */
#include "TestFiles.h"
#include "app/TPropertiesStore.h"
#include "core/TIniFile.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// The control properties kept in qvrdps.ini.
class TestPropertiesStore : public QObject
{
    Q_OBJECT

private slots:
    void propertiesRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("qvrdps.ini");
        // Both the writing Window and the reading Window build the same object names, so they map
        // to the same sections; the design values are set before the properties are registered.
        struct Window
        {
            QWidget form;
            QCheckBox* tray = new QCheckBox(&form);
            QLineEdit* caption = new QLineEdit(&form);
            QSpinBox* mruCount = new QSpinBox(&form);
            QObject* column = new QObject(&form);
            QStringList links{"Connect", "Disconnect"};
            TPropertiesStore store;

            explicit Window(const QString& path) : store(path)
            {
                form.setObjectName("FormMain");
                tray->setObjectName("CheckBoxTray");
                tray->setChecked(true);
                caption->setObjectName("EditFavCaption");
                caption->setText("%HOSTNAME%");
                mruCount->setObjectName("UpDownMRU");
                mruCount->setRange(0, 10);
                mruCount->setValue(3);
                column->setObjectName("mitUsername");
                // A plain QObject with a dynamic property; registering it without a key name
                // stores it under the property's own name, "Tag".
                column->setProperty("Tag", 120);
                store.AddProperty(tray, "checked", "Checked");
                store.AddProperty(caption, "text", "Text");
                store.AddProperty(mruCount, "value", "Position");
                store.AddProperty(column, "Tag");
                // Entries cover values that are not Qt properties: the store calls the getter when
                // writing and the setter when reading.
                store.AddEntry(
                    &form, "ItemLinks", [this] { return QVariant(links); },
                    [this](const QVariant& v) { links = v.toStringList(); });
            }
        };

        {
            Window fresh(path);
            fresh.store.RestoreFrom(); // no file: the design values stay
            QVERIFY(fresh.tray->isChecked());
            QCOMPARE(fresh.caption->text(), QString("%HOSTNAME%"));
            QCOMPARE(fresh.mruCount->value(), 3);

            fresh.tray->setChecked(false);
            fresh.caption->setText(" %HOSTNAME% (%IP%) ");
            fresh.mruCount->setValue(10);
            // 0x50 is stored in decimal, so the file reads "80".
            fresh.column->setProperty("Tag", 0x50);
            // Empty items, a comma and a trailing backslash all have to survive the round trip
            // through one ini value.
            fresh.links = {"Connect", "", "Re,fresh\\", ""};
            QString error;
            QVERIFY2(fresh.store.StoreTo(&error), qPrintable(error));
        }
        const TIniFile file(path);
        QCOMPARE(file.ReadString("FormMain.CheckBoxTray: QCheckBox", "Checked", {}), QString("0"));
        QCOMPARE(file.ReadString("FormMain.mitUsername: QObject", "Tag", {}), QString("80"));

        Window restored(path);
        QSignalSpy toggled(restored.tray, &QCheckBox::toggled);
        restored.store.RestoreFrom();
        // The value is set through the control, so toggled fires once, just as it would on a
        // click.
        QCOMPARE(toggled.count(), 1); // the control's own handler runs
        QVERIFY(!restored.tray->isChecked());
        QCOMPARE(restored.caption->text(), QString(" %HOSTNAME% (%IP%) "));
        QCOMPARE(restored.mruCount->value(), 10);
        QCOMPARE(restored.column->property("Tag").toInt(), 80);
        QCOMPARE(restored.links, QStringList({"Connect", "", "Re,fresh\\", ""}));
    }

    void propertiesStoreRewritesTheWholeFileAndSkipsBadValues()
    {
        QTemporaryDir dir;
        const QString path = writeFile(dir, "[Stale: QObject]\nKey=1\n"
                                            "[FormMain.UpDownMRU: QSpinBox]\nPosition=many\n");
        QWidget form;
        form.setObjectName("FormMain");
        auto* mruCount = new QSpinBox(&form);
        mruCount->setObjectName("UpDownMRU");
        mruCount->setValue(3);
        TPropertiesStore store(path);
        store.AddProperty(mruCount, "value", "Position");
        store.RestoreFrom();
        // "many" is not a number, so the design value 3 stays.
        QCOMPARE(mruCount->value(), 3);
        QVERIFY(store.StoreTo());
        // The whole file is rewritten from the registered properties only: the stale section is
        // gone and the bad value is replaced with 3.
        QCOMPARE(readBytes(path), QByteArray("[FormMain.UpDownMRU: QSpinBox]\nPosition=3\n"));
    }

    void propertiesStoreReportsARefusedWrite()
    {
        QTemporaryDir dir;
        // A plain file stands where the folder should be, so the path below it cannot be created;
        // the error has to name qvrdps.ini.
        const QString blocker = writeFile(dir, "not a folder");
        TPropertiesStore store(blocker + "/qvrdps.ini");
        QString error;
        QVERIFY(!store.StoreTo(&error));
        QVERIFY2(error.contains("qvrdps.ini"), qPrintable(error));
    }
};

QTEST_MAIN(TestPropertiesStore)
#include "tst_propertiesstore.moc"
