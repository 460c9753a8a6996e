// Servers made and changed in the window: add, save with rename, edit several, duplicate, delete.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QMenu>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// A dialog answer that lets fill change the dialog, then presses OK when it is enabled.
std::function<int(QDialog&)> Fill(std::function<void(TFormServerAdd&)> fill, QString* info = nullptr)
{
    // The lambda copies fill and the info pointer. The label text is read before fill runs, so it
    // holds what the dialog showed on opening. OK is pressed only when fill left it enabled;
    // otherwise the answer is Rejected, as a user could do no more.
    return [=](QDialog& dialog) {
        auto& form = static_cast<TFormServerAdd&>(dialog);
        if (info)
            *info = form.LabelInfo->text();
        fill(form);
        return form.BitBtnOK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

// The default address is the value add later finds under "full address" in the new file.
std::function<void(TFormServerAdd&)> Named(const QString& name, const QString& address = "10.0.0.9")
{
    return [=](TFormServerAdd& form) {
        form.FrameServer->EditName->setText(name);
        form.FrameServer->EditAddress->setText(address);
    };
}

// Each line has the form key:type:value, and section(':', 2) returns everything after the second
// colon, so "full address:s:web.lan" gives "web.lan". "(none)" tells a missing key apart from an
// empty value.
QString Field(const QString& file, const QString& key)
{
    for (const QString& line : QString::fromUtf8(readBytes(file)).split("\r\n"))
        if (line.startsWith(key + ':'))
            return line.section(':', 2);
    return "(none)";
}

} // namespace

// init writes the store, then builds and shows one window per test. tree and frame point into that
// window and are valid only while it lives.
class TestServers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // Two servers share the name web in different folders, with distinct users and
        // descriptions. editSeveral needs both, and db sits at the root.
        fx->write("Customers/web.rdp", "full address:s:web.lan\r\nusername:s:anna\r\ndescription:s:Web\r\n");
        fx->write("Berlin/web.rdp", "full address:s:web2.lan\r\nusername:s:bert\r\ndescription:s:Other\r\n");
        fx->write("db.rdp", "full address:s:db.lan\r\n");
        prompts = std::make_unique<ScriptedPrompts>();
        window = std::make_unique<TFormMain>(*prompts, shell);
        window->show();
        tree = child<QTreeWidget>(*window, "TreeViewRDP");
        frame = child<TFrameServer>(*window, "FrameServer");
    }
    void cleanup()
    {
        window.reset();
        prompts.reset();
        fx.reset();
    }

    void add_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("created");
        QTest::newRow("nothing selected") << ""
                                          << "Enter your new server name for folder \"\""
                                          << "new.rdp";
        // A selected server puts the new one beside it, and the text names that folder.
        QTest::newRow("server in a folder") << "Customers/web"
                                            << "Enter your new server name for folder \"/Customers\""
                                            << "Customers/new.rdp";
        QTest::newRow("server in the root folder") << "db"
                                                   << "Enter your new server name for folder \"\""
                                                   << "new.rdp";
        QTest::newRow("folder") << "Berlin"
                                << "Enter your new server name for folder \"/Berlin\""
                                << "Berlin/new.rdp";
    }
    void add()
    {
        QFETCH(QString, selected);
        QFETCH(QString, info);
        QFETCH(QString, created);
        // An empty row means no selection; a selected server's folder or a selected folder decides
        // where the file goes.
        tree->setCurrentItem(selected.isEmpty() ? nullptr : StoreFixture::node(tree, selected));
        QString shownInfo;
        prompts->dialogAnswers = {Fill(Named("new"), &shownInfo)};

        child<QAction>(*window, "acServerAdd")->trigger();

        QCOMPARE(shownInfo, info);
        QVERIFY(prompts->messages().isEmpty());
        const QString file = fx->path(created);
        QCOMPARE(Field(file, "full address"), QString("10.0.0.9"));
        // The dialog's start values: port 3389, "Auto Expand", drives and clipboard, compression off.
        QCOMPARE(Field(file, "port"), QString("3389"));
        QCOMPARE(Field(file, "compression"), QString("0"));
        QCOMPARE(Field(file, "redirectdrives"), QString("1"));
        // chopped(4) drops ".rdp" to get the node path. Finding the node proves the tree was read
        // again, and the new server ends up selected.
        QVERIFY(StoreFixture::node(tree, created.chopped(4))); // refreshed
        QVERIFY(window->GetSelectedElement());
        QCOMPARE(window->GetSelectedElement(), window->catalogue().FindByFile(file));
    }

    void addRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("reaching out") << "../x"
                                      << "\"../x\" is not a valid server name.";
        QTest::newRow("dot dot") << ".."
                                 << "\"..\" is not a valid server name.";
        QTest::newRow("existing file") << "db" << QString("\"%1\" is in the way.");
    }
    void addRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        tree->setCurrentItem(nullptr);
        // The disk listing, db's bytes and the element count together prove that nothing was
        // created, overwritten or added.
        const QStringList before = fx->disk();
        const QByteArray db = readBytes(fx->path("db.rdp"));
        const int elements = window->catalogue().Elements().Count();
        prompts->dialogAnswers = {Fill(Named(name))};

        child<QAction>(*window, "acServerAdd")->trigger();

        QCOMPARE(prompts->messages().size(), 1);
        QCOMPARE(prompts->messages().first().text, message.arg(fx->path("db.rdp")));
        QCOMPARE(fx->disk(), before);
        QCOMPARE(readBytes(fx->path("db.rdp")), db);
        QCOMPARE(window->catalogue().Elements().Count(), elements);
    }

    void addCancelledOrEmptyDoesNothing()
    {
        const QStringList before = fx->disk();
        // Each trigger uses up one answer: the first cancels, the second enters an empty name.
        // With an empty name OK stays disabled, so Fill rejects.
        prompts->dialogAnswers = {[](QDialog&) { return int(QDialog::Rejected); }, Fill(Named(""))};
        child<QAction>(*window, "acServerAdd")->trigger();
        child<QAction>(*window, "acServerAdd")->trigger();
        QCOMPARE(fx->disk(), before);
        QVERIFY(prompts->messages().isEmpty());
        QCOMPARE(prompts->records.size(), 2); // both dialogs shown; the empty name left OK disabled
    }

    // Save writes the panel into the server; a new name moves the file first, never onto another.
    void saveAndRename()
    {
        const QString web = fx->path("Customers/web.rdp");
        // The element pointer is kept so that the rename later can be shown to keep the same
        // element.
        TQVRDElement* element = window->catalogue().FindByFile(web);
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        QCOMPARE(frame->ShownElement(), element);

        frame->EditUsername->setText("carl");
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        QCOMPARE(Field(web, "username"), QString("carl"));

        // A name holding a path is refused with the name quoted as typed.
        frame->EditName->setText("db/../x");
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        QCOMPARE(prompts->messages().last().text, QString("\"db/../x\" is not a valid server name."));

        // Onto a server that is there: refused, both files as they were.
        fx->write("Customers/db.rdp", "full address:s:other\r\n");
        frame->EditName->setText("db");
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        QVERIFY(prompts->messages().last().text.contains("db.rdp"));
        QCOMPARE(readBytes(fx->path("Customers/db.rdp")), QByteArray("full address:s:other\r\n"));
        QCOMPARE(Field(web, "username"), QString("carl"));

        // Only the letter case: one file, spelled anew, holding the settings.
        frame->EditName->setText("Web");
        // The description is changed in the same Save to show that the renamed file also receives
        // the panel's values.
        frame->EditDesc->setText("renamed");
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        const QString renamed = fx->path("Customers/Web.rdp");
        QVERIFY(!QFile::exists(web));
        QCOMPARE(Field(renamed, "description"), QString("renamed"));
        QCOMPARE(Field(renamed, "username"), QString("carl"));
        QCOMPARE(window->catalogue().FindByFile(renamed), element); // the same element, renamed
        QCOMPARE(element->Name, QString("Web"));
        // After the rename the tree's current item is the renamed node, and the name field's
        // tooltip follows the new name.
        QCOMPARE(tree->currentItem(), StoreFixture::node(tree, "Customers/Web"));
        QCOMPARE(frame->EditName->toolTip(), QString("Web"));
    }

    // The panel keeps the server it shows while it floats; Save writes into that one.
    void saveWhilePanelFloats()
    {
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        // While floating, the panel keeps showing web after the tree moves to db. Save then writes
        // CORP into web and leaves db byte for byte.
        child<QDockWidget>(*window, "DockPanelConnectionSettings")->setFloating(true);
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        const QByteArray db = readBytes(fx->path("db.rdp"));
        frame->EditDomain->setText("CORP");
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        QCOMPARE(Field(fx->path("Customers/web.rdp"), "domain"), QString("CORP"));
        QCOMPARE(readBytes(fx->path("db.rdp")), db);
    }

    // Two servers of one name: each changed once, only in what the dialog changed.
    void editSeveral()
    {
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        // QTRY_COMPARE processes events and retries until the value matches or times out, so the
        // panel has time to fill.
        QTRY_COMPARE(frame->EditUsername->text(), QString("anna")); // the panel shows one of them
        QTreeView* list = child<QTreeView>(*window, "ListViewOverviewFilter");
        TOverviewModel* model = child<TFrameOverview>(*window, "FrameOverview")->OverviewModel;
        // Every overview row named web is selected, adding both servers to the selection.
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->Element(row)->Name == "web")
                list->selectionModel()->select(model->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QAction* edit = child<QAction>(*window, "mitOverviewEditServer");
        // Emitting aboutToShow runs the menu's own update, which retitles the action for several
        // servers.
        emit child<QMenu>(*window, "PopupMenuOverview")->aboutToShow();
        QCOMPARE(edit->text(), QString("Edit Servers"));
        // With several servers the name cannot be edited; only domain and port are changed, so
        // only those may reach the files.
        prompts->dialogAnswers = {Fill([](TFormServerAdd& form) {
            QVERIFY(!form.FrameServer->EditName->isEnabled());
            QCOMPARE(form.LabelInfo->text(), QString("Modify multiple server valus at a time"));
            form.FrameServer->EditDomain->setText("CORP");
            form.FrameServer->UpDownPort->setValue(3390);
        })};

        edit->trigger();

        QCOMPARE(prompts->messages().last().text, QString("Multiple Servers changed!"));
        const QString customers = fx->path("Customers/web.rdp"), berlin = fx->path("Berlin/web.rdp");
        for (const QString& file : {customers, berlin}) {
            QCOMPARE(Field(file, "domain"), QString("CORP"));
            QCOMPARE(Field(file, "port"), QString("3390"));
            QCOMPARE(Field(file, "compression"), QString("1")); // the dialog shows 0, untouched
        }
        QCOMPARE(Field(customers, "username"), QString("anna"));
        QCOMPARE(Field(berlin, "username"), QString("bert"));
        QCOMPARE(Field(customers, "description"), QString("Web"));
        QCOMPARE(Field(berlin, "full address"), QString("web2.lan"));

        // The panel shows what the files hold now: its Save writes nothing old back.
        QCOMPARE(frame->EditDomain->text(), QString("CORP"));
        child<QPushButton>(*window, "BitBtnSaveConnSettings")->click();
        QCOMPARE(Field(customers, "domain"), QString("CORP"));
        QCOMPARE(Field(customers, "port"), QString("3390"));
        // And the overview shows the new values at once.
        const int row = model->Row(window->catalogue().FindByFile(customers));
        QVERIFY(row >= 0);
        bool domainShown = false;
        for (int column = 0; column < model->columnCount(); ++column)
            domainShown |= model->CellText(row, column) == "CORP";
        QVERIFY(domainShown);
    }

    void duplicateTwice()
    {
        // web is selected again so that the second copy is made from the original too. Names go
        // CopyOfweb, then CopyOfweb (2) on the clash, both byte-identical to the original.
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        child<QAction>(*window, "acServerDuplicate")->trigger();
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        child<QAction>(*window, "acServerDuplicate")->trigger();
        const QByteArray original = readBytes(fx->path("Customers/web.rdp"));
        QCOMPARE(readBytes(fx->path("Customers/CopyOfweb.rdp")), original);
        QCOMPARE(readBytes(fx->path("Customers/CopyOfweb (2).rdp")), original);
        QVERIFY(StoreFixture::node(tree, "Customers/CopyOfweb (2)"));
        QVERIFY(prompts->messages().isEmpty());
    }

    void remove()
    {
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        // Answering No keeps the file. The question's caption, text, Yes/No buttons and lack of
        // icon are compared exactly.
        prompts->buttonAnswers = {Prompts::No};
        child<QAction>(*window, "acServerDel")->trigger();
        QVERIFY(QFile::exists(fx->path("db.rdp")));
        const auto question = prompts->messages().last();
        QCOMPARE(question.caption, QString("Confirm delete"));
        QCOMPARE(question.text, QString("Do you realy want to delete RDP Server \"db\"?"));
        QCOMPARE(question.buttons, Prompts::Yes | Prompts::No);
        QCOMPARE(question.icon, Prompts::Icon::None);

        // Yes removes both the file and its node.
        prompts->buttonAnswers = {Prompts::Yes};
        child<QAction>(*window, "acServerDel")->trigger();
        QVERIFY(!QFile::exists(fx->path("db.rdp")));
        QVERIFY(!StoreFixture::node(tree, "db"));
    }

    // A file that cannot be removed (here a folder took its place, which holds for root too).
    void removeFails()
    {
        // db is selected while still a file. Its path is then replaced by a folder holding a file,
        // so the removal fails and the error box appears.
        tree->setCurrentItem(StoreFixture::node(tree, "db"));
        QVERIFY(QFile::remove(fx->path("db.rdp")));
        fx->write("db.rdp/inside.rdp");
        prompts->buttonAnswers = {Prompts::Yes};
        child<QAction>(*window, "acServerDel")->trigger();
        const auto error = prompts->messages().last();
        QCOMPARE(error.caption, QString("Error deleting file"));
        QCOMPARE(error.text, "Error deleting file \"" + fx->path("db.rdp") +
                                 "\"! Check file rights and file attributes.");
        QCOMPARE(error.icon, Prompts::Icon::Error);
        // The tree is read again even after the failed delete, which is why the new inner server
        // shows.
        QVERIFY(StoreFixture::node(tree, "db.rdp/inside")); // refreshed all the same
    }

    void valueToClipboard()
    {
        // Before each action the clipboard is set to "before", so an action that copies nothing
        // leaves that text visible. Domain copies an empty string because web has no domain.
        QClipboard* clipboard = QGuiApplication::clipboard();
        tree->setCurrentItem(StoreFixture::node(tree, "Customers/web"));
        const QList<QPair<const char*, QString>> items = {{"Adress1", "web.lan"},  {"Caption1", "web"},
                                                          {"Description1", "Web"}, {"Domain1", ""},
                                                          {"Name1", "web"},        {"Username1", "anna"}};
        for (const auto& [item, text] : items) {
            clipboard->setText("before");
            child<QAction>(*window, item)->trigger();
            QCOMPARE(clipboard->text(), text);
        }
        // With a folder selected, only the caption action copies, giving the folder's name; every
        // other action leaves the clipboard as it was.
        tree->setCurrentItem(StoreFixture::node(tree, "Berlin"));
        for (const auto& [item, text] : items) {
            clipboard->setText("before");
            child<QAction>(*window, item)->trigger();
            QCOMPARE(clipboard->text(), QString(item) == "Caption1" ? QString("Berlin") : QString("before"));
        }
    }

private:
    std::unique_ptr<StoreFixture> fx;
    // prompts is held by pointer so cleanup can destroy the window, which was built with it,
    // before the prompts themselves.
    std::unique_ptr<ScriptedPrompts> prompts;
    RecordingShell shell;
    std::unique_ptr<TFormMain> window;
    QTreeWidget* tree = nullptr;
    TFrameServer* frame = nullptr;
};

QTEST_MAIN(TestServers)
#include "tst_servers.moc"
