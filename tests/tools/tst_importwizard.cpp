// The import wizard from the main window: pages and texts, the Royal TS list, importing and the
// refresh after it, what a bad file or a bad port does, and reading a file while the window goes on.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/TFormMain.h"
#include "model/TRDPFile.h"
#include "core/ImportRow.h"
#include "tools/TFormImport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString Fixture = QStringLiteral(DIZO_FIXTURES "/import/servers.rts");

QString Page(const TFormImport& form)
{
    return form.PageControl->currentWidget()->objectName();
}

// Waits until the file is read, as the reading runs in a thread of its own.
bool WaitForReading(const TFormImport& form)
{
    return QTest::qWaitFor([&] { return !form.IsReading(); }, 60000);
}

// The bold titles of a page.
QStringList Titles(const QWidget* page)
{
    QStringList titles;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->font().bold())
            titles << label->text();
    return titles;
}

QList<bool> Checks(const QTreeWidget* list)
{
    QList<bool> checks;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        checks << (list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return checks;
}

// Reads the fixture, checks the list, imports, goes back and imports again, and finishes.
void walkRoyalTs(TFormImport& form)
{
    QCOMPARE(Page(form), u"TabSheet0"_s);
    QVERIFY(!form.ButtonBack->isEnabled());
    QVERIFY(form.RadioButtonTS->isChecked());
    QVERIFY(form.RadioButtonCSV->isEnabled());
    form.BitBtnNext->click();
    QCOMPARE(Page(form), u"TabSheet1"_s);
    QVERIFY(!form.BitBtnNext->isEnabled()); // no file name yet
    form.edtTSFile->setText(Fixture);
    QVERIFY(form.BitBtnNext->isEnabled());
    form.BitBtnNext->click();
    QVERIFY(WaitForReading(form));
    QVERIFY(form.ProgressBarRead->isHidden());
    QCOMPARE(Page(form), u"TabSheet2"_s);
    QCOMPARE(form.BitBtnNext->text(), u"&Import"_s);
    QCOMPARE(form.Label9->text(), u"Which source of the 6 entries would you like to import? "_s);
    QCOMPARE(form.ListViewTS->topLevelItem(0)->text(0), u"Customers Berlin"_s);
    QCOMPARE(form.ListViewTS->headerItem()->text(6), u"RDPPort"_s);
    // The known host comes unchecked; the popup's commands act on every row.
    QCOMPARE(Checks(form.ListViewTS), QList<bool>({true, true, false, true, true, true}));
    child<QAction>(form, "Selectreverse1")->trigger();
    QCOMPARE(Checks(form.ListViewTS), QList<bool>({false, false, true, false, false, false}));
    child<QAction>(form, "Selectall1")->trigger();
    form.ListViewTS->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    form.BitBtnNext->click();
    QCOMPARE(Page(form), u"TabSheet5"_s);
    QCOMPARE(form.BitBtnNext->text(), u"&Finish"_s);
    QCOMPARE(form.LabelResult->text(), u"3 written, 2 skipped, 0 failed."_s);
    // Back and import again: the files now exist and are skipped.
    form.ButtonBack->click();
    QCOMPARE(Page(form), u"TabSheet2"_s);
    QCOMPARE(form.BitBtnNext->text(), u"&Import"_s);
    form.BitBtnNext->click();
    QCOMPARE(form.LabelResult->text(), u"0 written, 5 skipped, 0 failed."_s);
    form.BitBtnNext->click();
}

} // namespace

class TestImportWizard : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        fx->write("known.rdp", "full address:s:mail.lan\r\n");
    }
    void cleanup() { fx.reset(); }

    void importsARoyalTsFileAndRefreshes()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        prompts.dialogAnswers = {[&](QDialog& dialog) {
            auto& form = static_cast<TFormImport&>(dialog);
            walkRoyalTs(form);
            return form.result();
        }};
        child<QAction>(window, "acImport")->trigger();
        // Shown again: the file name box is empty and the first page can be left.
        bool nextEnabled = false;
        prompts.dialogAnswers = {[&](QDialog& dialog) {
            auto& form = static_cast<TFormImport&>(dialog);
            nextEnabled = form.edtTSFile->text().isEmpty() && form.BitBtnNext->isEnabled();
            return int(QDialog::Rejected);
        }};
        child<QAction>(window, "acImport")->trigger();
        QVERIFY(nextEnabled);

        QCOMPARE(prompts.messages().size(), 0);
        QCOMPARE(fx->disk(), QStringList({u"Customers Berlin/"_s, u"Customers Berlin/db01.rdp"_s,
                                          u"Customers Berlin/web01.rdp"_s, u"Lab Test/"_s,
                                          u"Lab Test/.. .. evil.rdp"_s, u"known.rdp"_s}));
        // The tree was read again after the dialog closed.
        QVERIFY(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), u"Customers Berlin/web01"_s));
    }

    void aBadFileIsReportedAndTheDialogStays_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("afterRead"); // page and next button's caption
        QTest::addColumn<QString>("afterImport");
        QTest::addColumn<QStringList>("disk");
        // The rows read before the fault stay, and next imports them.
        QTest::newRow("malformed XML")
            << QByteArray(
                   "<R><Categories><K><Connections><C><ConnectionName>a</ConnectionName></C></Connections>"
                   "</K><K><Connections>")
            << u"line "_s << u"TabSheet2 &Next >"_s << u"TabSheet5 &Finish"_s
            << QStringList{u"a.rdp"_s, u"known.rdp"_s};
        // A bad port stops the import before its first file.
        QTest::newRow("bad port")
            << QByteArray("<R><Categories><K><Connections><C><ConnectionName>a</ConnectionName></C>"
                          "<C><ConnectionName>b</ConnectionName><RdpPort>x</RdpPort></C>"
                          "</Connections></K></Categories></R>")
            << u"Row 2 (\"b\"): port \"x\""_s << u"TabSheet2 &Import"_s << u"TabSheet2 &Import"_s
            << QStringList{u"known.rdp"_s};
    }
    void aBadFileIsReportedAndTheDialogStays()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(QString, afterRead);
        QFETCH(QString, afterImport);
        QFETCH(QStringList, disk);
        QTemporaryDir dir;
        const QString file = writeFile(dir, content, "bad.rts");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        QStringList states;
        prompts.dialogAnswers = {[&](QDialog& dialog) {
            auto& form = static_cast<TFormImport&>(dialog);
            form.BitBtnNext->click();
            form.edtTSFile->setText(file);
            for (int i = 0; i < 2; ++i) {
                form.BitBtnNext->click();
                WaitForReading(form);
                states << Page(form) + ' ' + form.BitBtnNext->text();
            }
            return int(QDialog::Rejected);
        }};
        child<QAction>(window, "acImport")->trigger();
        QCOMPARE(states, QStringList({afterRead, afterImport}));
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY2(prompts.messages().first().text.contains(message),
                 qPrintable(prompts.messages().first().text));
        QCOMPARE(fx->disk(), disk);
    }

    void findFileKeepsTheLastChoice()
    {
        ScriptedPrompts prompts;
        TFormImport form;
        prompts.pathAnswers = {Fixture, QString()};
        QString first, second;
        prompts.dialogAnswers = {[&](QDialog&) {
            form.BitBtnNext->click();
            form.SpeedButton1->click();
            first = form.edtTSFile->text();
            form.edtTSFile->setText(u"typed"_s);
            form.SpeedButton1->click(); // cancelled
            second = form.edtTSFile->text();
            return int(QDialog::Rejected);
        }};
        TQVRDElementList none;
        form.Execute(prompts, none, u"/nonexistent"_s);
        QCOMPARE(first, Fixture);
        QCOMPARE(second, Fixture);
        // A typed path is taken whole.
        const QString typed = u"/home/admin/Documents/catalogues/"_s + QString(200, u'x') + u".rts"_s;
        for (QLineEdit* edit : {form.edtTSFile, form.EditCSV}) {
            edit->clear();
            QTest::keyClicks(edit, typed);
            QCOMPARE(edit->text(), typed);
        }
    }

    // The CSV pages say so; a file past the row bound is refused with its reason and no rows.
    void csvFilePastTheBoundIsRefused()
    {
        QTemporaryDir dir;
        const QString file = writeFile(
            dir, "Name;Alias;\r\n" + QByteArray("s;a;\r\n").repeated(ImportRow::MaxRows + 1), "big.csv");
        ScriptedPrompts prompts;
        TFormImport form;
        QStringList titles;
        QString page;
        int rows = -1;
        prompts.dialogAnswers = {[&](QDialog&) {
            form.RadioButtonCSV->setChecked(true);
            form.BitBtnNext->click();
            titles << Titles(form.TabSheet3) << Titles(form.TabSheet4);
            form.EditCSV->setText(file);
            form.BitBtnNext->click();
            WaitForReading(form);
            page = Page(form) + ' ' + form.BitBtnNext->text();
            rows = form.ListViewCSV->topLevelItemCount();
            return int(QDialog::Rejected);
        }};
        TQVRDElementList none;
        form.Execute(prompts, none, dir.path());
        QCOMPARE(titles, QStringList({u"Import CSV file"_s, u"Import CSV file"_s}));
        QCOMPARE(page, u"TabSheet4 &Next >"_s);
        QCOMPARE(rows, 0);
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages().first().text,
                 u"Cannot read \""_s + file + u"\": "_s + ImportRow::TooManyRowsText());
    }

    // While a file is read the wizard shows the progress and waits; Cancel ends the reading and
    // stays on the file page, keeping nothing of it. A pipe holds the reading until it is cancelled.
    void cancelEndsTheReading()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("slow.csv");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        ScriptedPrompts prompts;
        TFormImport form;
        QStringList states;
        bool finished = false;
        prompts.dialogAnswers = {[&](QDialog&) {
            const auto state = [&] {
                states << QStringLiteral("%1 reading %2 progress %3 next %4 back %5 rows %6 shown %7")
                              .arg(Page(form))
                              .arg(int(form.IsReading()))
                              .arg(int(form.ProgressBarRead->isVisible()))
                              .arg(int(form.BitBtnNext->isEnabled()))
                              .arg(int(form.ButtonBack->isEnabled()))
                              .arg(int(form.ListViewCSV->topLevelItemCount()))
                              .arg(int(form.isVisible()));
            };
            form.RadioButtonCSV->setChecked(true);
            form.BitBtnNext->click();
            form.EditCSV->setText(pipe);
            form.BitBtnNext->click();
            state();
            form.BitBtnCancel->click();
            // The reading thread waits for the pipe's writer: let it read and see the cancel.
            QFile writer(pipe);
            if (writer.open(QIODevice::WriteOnly)) {
                writer.write("Name;\r\nsrv;\r\n");
                writer.close();
            }
            finished = WaitForReading(form);
            state();
            return int(QDialog::Rejected);
        }};
        form.show(); // visible, so that the progress bar can show
        TQVRDElementList none;
        form.Execute(prompts, none, dir.path());
        QVERIFY(finished);
        // Still shown: the cancel ended the reading, not the wizard.
        QCOMPARE(states, QStringList({u"TabSheet3 reading 1 progress 1 next 0 back 0 rows 0 shown 1"_s,
                                      u"TabSheet3 reading 0 progress 0 next 1 back 1 rows 0 shown 1"_s}));
        QCOMPARE(prompts.messages().size(), 0);
    }
};

QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
