// The export wizard from the main window: fields, rows, order, separator, both targets, failures,
// and an export read back by the import.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "FileSizeLimit.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "core/CsvImportMapping.h"
#include "core/CsvReader.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "tools/TFormExport.h"
#include "tools/TFormImport.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Answers for one walk through the export wizard. The defaults describe a CSV export of Name and
// Address with captions, separated by ";", to servers.csv.
struct Choice
{
    // True picks the CSV file target and false the clipboard. Only the CSV target gets the file
    // name step in Walk.
    bool csv = true;
    // Captions of the field entries to tick. Every entry not in this list is unticked, so an empty
    // list leaves no field ticked.
    QStringList fields{u"Name"_s, u"Address"_s};
    QString separator = u";"_s;
    bool captions = true;
    QString fileName = u"servers.csv"_s;
    int sortColumn = -1; // a header click on the server page
    QString documents;   // where a relative file name goes
};

// Walks the wizard as a user would: target, fields, rows as they come, file name, finish. Records
// the page the wizard ended on.
std::function<int(QDialog&)> Walk(const Choice& choice, QString* endPage = nullptr)
{
    // Captures the Choice by value, so the returned walk still works after the caller's Choice is
    // gone. Only the endPage pointer is shared, and its target must outlive the call.
    return [=](QDialog& dialog) {
        // The static_cast assumes the dialog shown by acExport is a TFormExport.
        auto& form = static_cast<TFormExport&>(dialog);
        // Set before any page is left, so a relative file name resolves into the test's folder and
        // not into a real documents folder.
        form.DocumentsFolder = choice.documents;
        (choice.csv ? form.RadioButtonCSV : form.RadioButtonClipboard)->setChecked(true);
        // Leaves the target page for the field page, where the list, separator and caption box are
        // filled.
        form.BitBtnNext->click();
        for (int i = 0; i < form.CheckListBoxFields->count(); ++i) {
            QListWidgetItem* item = form.CheckListBoxFields->item(i);
            item->setCheckState(choice.fields.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
        form.EditExportSeparator->setText(choice.separator);
        form.CheckBoxCaption->setChecked(choice.captions);
        // Leaves the field page for the server page. Only there can a header click change the row
        // order.
        form.BitBtnNext->click();
        // A negative column means no header click, so the rows keep the overview's order.
        if (choice.sortColumn >= 0)
            form.FrameOverview->ListViewOverviewFilterColumnClick(choice.sortColumn);
        // Leaves the server page. What comes next depends on the target chosen on the first page.
        form.BitBtnNext->click();
        if (choice.csv) {
            form.EditCSV->setText(choice.fileName);
            // Runs the CSV export. A failed write keeps the wizard on the file page, which
            // aFailingTargetKeepsTheOldFile sees as TabSheet3.
            form.BitBtnNext->click();
        }
        // Recorded before the last click, so it names the page the export steps reached, such as
        // TabSheetFinish on success.
        if (endPage)
            *endPage = form.PageControl->currentWidget()->objectName();
        // Finish is pressed only on the finish page. After a failure the walk stops with the
        // dialog still on its page.
        if (form.PageControl->currentWidget() == form.TabSheetFinish)
            form.BitBtnNext->click();
        // The dialog's result becomes the answer ScriptedPrompts gives for the shown dialog.
        return form.result();
    };
}

} // namespace

// Each test builds its own TFormMain over the fixture's store, so no window state carries from one
// test to the next.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // srv02 is written before srv01, yet the unsorted rows expect srv01 first. The export
        // order therefore does not follow the order the files were created in.
        fx->write("srv02.rdp", "full address:s:10.0.0.6\r\n");
        fx->write("srv01.rdp", "full address:s:10.0.0.5\r\n");
        fx->write("Mail/mail.rdp", "full address:s:mail.lan\r\n");
        // A fresh folder per test stands for the documents folder, so every check of servers.csv
        // sees only that test's export.
        docs = std::make_unique<QTemporaryDir>();
        QVERIFY(docs->isValid());
    }
    void cleanup()
    {
        fx.reset();
        docs.reset();
    }

    // Each row lists the ticked fields, separator, caption flag, sort column and the exact bytes
    // the file must hold. Every line ends with CRLF.
    void writesTheSelectedServers_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("captions");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<QByteArray>("bytes");
        const QStringList nameAddress{u"Name"_s, u"Address"_s};
        // The filter "10.0.0" leaves srv01 and srv02. With captions the first line is
        // "Name;Address;": every value, the last one too, is followed by the separator.
        QTest::newRow("two servers") << nameAddress << u";"_s << true << -1
                                     << QByteArray("Name;Address;\r\nsrv01;10.0.0.5;\r\nsrv02;10.0.0.6;\r\n");
        // With no field ticked, the file holds one bare line ending and no server lines at all.
        QTest::newRow("no field ticked") << QStringList() << u";"_s << true << -1 << QByteArray("\r\n");
        // With an empty separator the values run together, and no trailing separator appears.
        QTest::newRow("empty separator") << nameAddress << QString() << true << -1
                                         << QByteArray("NameAddress\r\nsrv0110.0.0.5\r\nsrv0210.0.0.6\r\n");
        QTest::newRow("sorted by address, descending")
            << nameAddress << u";"_s << false << int(TOverviewModel::ColAddress)
            << QByteArray("srv02;10.0.0.6;\r\nsrv01;10.0.0.5;\r\n");
        // Both servers sit at the root, which shows as "/". They have no port line, so 3389 is
        // written for each.
        QTest::newRow("port and folder") << QStringList{u"Folder"_s, u"RDP Port"_s} << u","_s << true << -1
                                         << QByteArray("Folder,RDP Port,\r\n/,3389,\r\n/,3389,\r\n");
    }
    void writesTheSelectedServers()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, separator);
        QFETCH(bool, captions);
        QFETCH(int, sortColumn);
        QFETCH(QByteArray, bytes);
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // Selected in a filtered overview: the export empties the filter and keeps them ticked.
        child<QLineEdit>(window, "EditFilter")->setText(u"10.0.0"_s);
        auto* overview = child<QTreeView>(window, "ListViewOverviewFilter");
        // mail.lan does not match "10.0.0", so two of the three servers remain.
        QCOMPARE(overview->model()->rowCount(), 2);
        overview->selectAll();

        Choice choice;
        choice.fields = fields;
        choice.separator = separator;
        choice.captions = captions;
        choice.sortColumn = sortColumn;
        choice.documents = docs->path();
        QString endPage;
        // The walk runs when the export dialog is shown. The checks below run after trigger()
        // returns, so they see the export's outcome.
        prompts.dialogAnswers = {Walk(choice, &endPage)};
        child<QAction>(window, "acExport")->trigger();

        QCOMPARE(endPage, u"TabSheetFinish"_s);
        QCOMPARE(child<QLineEdit>(window, "EditFilter")->text(), QString());
        QCOMPARE(readBytes(docs->filePath("servers.csv")), bytes);
        QCOMPARE(child<QLabel>(window, "LabelSaved")->text(),
                 u"Saved as: "_s + docs->filePath("servers.csv"));
        QVERIFY(prompts.messages().isEmpty());
        // The main overview keeps its own order and rows.
        QCOMPARE(overview->model()->rowCount(), 3);
        // The choices stay for the next export and for the settings file.
        QCOMPARE(window.settings().Export.Separator, separator);
        // count(true) counts the ticked fields, so the "no field ticked" row expects 0.
        QCOMPARE(window.settings().Export.Fields.count(true), fields.size());
    }

    void clipboardGetsTheText()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // One server selected; the popup's "Select reverse" ticks the other two.
        auto* overview = child<QTreeView>(window, "ListViewOverviewFilter");
        // Only row 1 is selected. The expected text lacks srv01, so that row is srv01 here.
        overview->selectionModel()->select(overview->model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Choice choice;
        choice.csv = false;
        choice.fields = {u"Name"_s};
        // Copied into a named object because the answer below captures it by reference. It lives
        // until the trigger has returned.
        const std::function<int(QDialog&)> walk = Walk(choice);
        prompts.dialogAnswers = {[&](QDialog& dialog) {
            child<QAction>(dialog, "Selectreverse1")->trigger();
            return walk(dialog);
        }};
        // Cleared first, so text left from an earlier run cannot satisfy the comparison.
        QApplication::clipboard()->clear();
        child<QAction>(window, "acExport")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"Name;\r\nmail;\r\nsrv02;\r\n"_s);
        // The clipboard target writes no file, so the documents folder stays empty.
        QVERIFY(!QFile::exists(docs->filePath("servers.csv")));
    }

    void valuesThatNeedQuotesReadBack()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // Texts no .rdp line can hold, set in memory as an editor might one day.
        window.catalogue().Elements().Items(0)->RDPFile->Description = u"a;b\r\nsecond \"line\""_s;
        window.catalogue().Elements().Items(1)->RDPFile->Description = u"ä€漢"_s;
        // A spreadsheet would run this; the file holds it as text.
        window.catalogue().Elements().Items(2)->RDPFile->Description = u"=cmd|' /C calc'!A0"_s;
        child<QTreeView>(window, "ListViewOverviewFilter")->selectAll();
        Choice choice;
        choice.fields = {u"Name"_s, u"Description"_s};
        choice.documents = docs->path();
        prompts.dialogAnswers = {Walk(choice)};
        child<QAction>(window, "acExport")->trigger();

        const QByteArray bytes = readBytes(docs->filePath("servers.csv"));
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8, as Windows-1252 cannot hold 漢
        // The formula-like value is written with a leading apostrophe inside its field, so a
        // spreadsheet treats it as text.
        QVERIFY(bytes.contains(";'=cmd|' /C calc'!A0;"));
        QList<QStringList> records;
        QString error;
        QVERIFY2(CsvReader::ReadFile(docs->filePath("servers.csv"), u";"_s, records, &error),
                 qPrintable(error));
        // Four records: the caption line plus the three servers.
        QCOMPARE(records.size(), 4);
        QStringList descriptions;
        // mid(1) skips the caption line. Value 1 is the Description, since Name is the first
        // field.
        for (const QStringList& record : records.mid(1))
            descriptions << record.value(1);
        // The embedded separator, line break and quotes come back whole, which requires the field
        // to be quoted when written.
        QVERIFY(descriptions.contains(u"a;b\r\nsecond \"line\""_s));
        QVERIFY(descriptions.contains(u"ä€漢"_s));
        // The reader returns the value without the apostrophe the export added.
        QVERIFY(descriptions.contains(u"=cmd|' /C calc'!A0"_s));
        // Exactly two fields: the trailing separator on each line adds no empty third field.
        QCOMPARE(records[1].size(), 2);
    }

    void aFailingTargetKeepsTheOldFile()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QTreeView>(window, "ListViewOverviewFilter")->selectAll();
        // A servers.csv already exists before the export, so the test can see whether a failed
        // write damages it.
        const QString old = writeFile(*docs, "old;\r\n", "servers.csv");
        Choice choice;
        choice.documents = docs->path();
        QString endPage;
        prompts.dialogAnswers = {Walk(choice, &endPage)};
        {
            // The limit holds only inside this block, around the trigger, and ends before the
            // checks.
            const FileSizeLimit full(4);
            QVERIFY(full.active());
            child<QAction>(window, "acExport")->trigger();
        }
        QCOMPARE(endPage, u"TabSheet3"_s);
        // The old content survives, so the target was not truncated before the write failed.
        QCOMPARE(readBytes(old), QByteArray("old;\r\n"));
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().first().text.contains(old));
        // The button still reads "&Export", so the user can try again from the same page.
        QCOMPARE(child<QPushButton>(window, "BitBtnNext")->text(), u"&Export"_s);
        QCOMPARE(child<QLabel>(window, "LabelSaved")->text(), QString());
    }

    void cancellingExportsNothing()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QTreeView>(window, "ListViewOverviewFilter")->selectAll();
        prompts.dialogAnswers = {[&](QDialog& dialog) {
            auto& form = static_cast<TFormExport&>(dialog);
            form.DocumentsFolder = docs->path();
            form.RadioButtonCSV->setChecked(true);
            form.BitBtnNext->click();
            // Three Next clicks with no changes reach the file page with the default name.
            form.BitBtnNext->click();
            form.BitBtnNext->click();
            // QCOMPARE returns from the function it is in, which cannot be the int-returning
            // answer. This void lambda takes the return, and Cancel is still clicked after a
            // failed comparison.
            [&] {
                QCOMPARE(form.LabelCSVPath->text(),
                         u"Save as: "_s + docs->filePath(u"DUDuraviRezuzizAvidez.csv"_s));
                // A typed path is taken whole.
                const QString typed = docs->filePath(u"exports/"_s + QString(100, u'x') + u".csv"_s);
                form.EditCSV->clear();
                QTest::keyClicks(form.EditCSV, typed);
                QCOMPARE(form.EditCSV->text(), typed);
                QCOMPARE(form.LabelCSVPath->text(), u"Save as: "_s + typed);
            }();
            form.BitBtnCancel->click();
            return form.result();
        }};
        child<QAction>(window, "acExport")->trigger();
        // Cancel at the file page writes nothing, not even to the default name.
        QCOMPARE(QDir(docs->path()).entryList(QDir::Files), QStringList());
    }

    void anExportImportedIntoAnEmptyRootRebuildsTheServers()
    {
        // A server with every field the export writes, and the port given both in the address and
        // on a port line.
        fx->write("Customers/Berlin/web.rdp",
                  "full address:s:web.berlin.lan:3390\r\nusername:s:admin\r\ndomain:s:BERLIN\r\n"
                  "description:s:Zürich €\r\nport:i:3391\r\nconnect to console:i:1\r\nsmart sizing:i:1\r\n"
                  "alias:s:Web One\r\n");
        // A folder name with a space and digit, and a description and alias that start with
        // characters spreadsheets treat specially.
        fx->write("Customers/Berlin 2/db.rdp",
                  "full address:s:db.lan\r\nusername:s:sa\r\ndescription:s:'=1+2\r\nalias:s:@db\r\n");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        child<QTreeView>(window, "ListViewOverviewFilter")->selectAll();
        Choice choice;
        choice.fields.clear();
        // Ticks every overview column, so the file carries all data the import could map.
        for (int column = 0; column < TOverviewModel::ColumnCount; ++column)
            choice.fields << TOverviewModel::Caption(column);
        choice.documents = docs->path();
        prompts.dialogAnswers = {Walk(choice)};
        child<QAction>(window, "acExport")->trigger();

        QTemporaryDir target;
        // An empty list, so the import finds no existing servers to skip.
        TQVRDElementList none;
        TFormImport import;
        prompts.dialogAnswers = {[&](QDialog&) {
            import.RadioButtonCSV->setChecked(true);
            import.BitBtnNext->click();
            import.EditCSV->setText(docs->filePath("servers.csv"));
            import.BitBtnNext->click();
            // The file is read in a thread of its own. After a minute without an end, the answer
            // rejects instead of going on.
            if (!QTest::qWaitFor([&] { return !import.IsReading(); }, 60000))
                return int(QDialog::Rejected);
            import.BitBtnNext->click();
            import.BitBtnNext->click();
            return import.result();
        }};
        QCOMPARE(import.Execute(prompts, none, target.path()), int(QDialog::Accepted));
        // Five written: the three servers from init plus the two added here.
        QCOMPARE(import.LastResult().written, 5);

        const QStringList files{u"srv01.rdp"_s, u"srv02.rdp"_s, u"Mail/mail.rdp"_s,
                                u"Customers/Berlin/web.rdp"_s, u"Customers/Berlin 2/db.rdp"_s};
        // Each file must reappear at the same relative path, which only works if the Folder column
        // rebuilds the tree.
        for (const QString& file : files) {
            const TRDPFile before(fx->path(file));
            const TRDPFile after(target.filePath(file));
            QVERIFY2(QFile::exists(after.FileName), qPrintable(file));
            QCOMPARE(after.FullAddress, before.FullAddress);
            QCOMPARE(after.Alias, before.Alias);
            QCOMPARE(after.UserName, before.UserName);
            QCOMPARE(after.Domain, before.Domain);
            QCOMPARE(after.Description, before.Description);
            QCOMPARE(after.Port, before.Port);
            QCOMPARE(after.ConnectToConsole, before.ConnectToConsole);
            QCOMPARE(after.SmartSizing, before.SmartSizing);
        }
    }

    // What the export writes, the import reads back; the rest are facts the program finds.
    void everyExportedColumnIsImported()
    {
        // Columns the program computes on its own, which the import has no field for.
        const QStringList facts{u"Connection Time"_s, u"Filename"_s, u"Creation Time"_s, u"Last Write"_s};
        for (int column = 0; column < TOverviewModel::ColumnCount; ++column) {
            const QString caption = TOverviewModel::Caption(column);
            // The != works as an exclusive or: a caption must map to an import column exactly when
            // it is not one of the facts.
            QVERIFY2((CsvImportMapping::ColumnFor(caption) >= 0) != facts.contains(caption),
                     qPrintable(caption));
        }
    }

private:
    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<QTemporaryDir> docs;
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
