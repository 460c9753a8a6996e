// The keep-alive ping window from its menu entry: rows, state pictures, the tree's "not answered"
// picture, Cancel and closing. As root it runs in a network namespace of its own, where a silent
// address exists.
#include "Children.h"
#include "PrivateNetwork.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/TFormMain.h"
#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElement.h"
#include "tools/TFormPing.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The state number sits in column 0 under TFormPing::StateRole; the tests compare it with
// Picture::State values, and before any sweep every row holds -1.
int rowState(const QTreeWidgetItem* row)
{
    return row->data(0, TFormPing::StateRole).toInt();
}

// The rows as "Nr Host IP state", one a line.
QString rows(const QDialog& dialog)
{
    // Each row becomes its number, host, IP and state joined by single spaces, so an empty IP
    // leaves two spaces in a row, as in "2 b  -1".
    const QTreeWidget* list = child<QTreeWidget>(dialog, "ListViewStatus");
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        lines << QStringList{row->text(0), row->text(1), row->text(2), QString::number(rowState(row))}.join(
            ' ');
    }
    return lines.join('\n');
}

// An empty address still gives a "full address" line, only with nothing after the colon, so the
// server is listed but has no address to ping.
QString rdp(const QString& address)
{
    return "full address:s:" + address + "\r\n";
}

} // namespace

// Each test function gets a fresh store from init() and loses it in cleanup(); m_silent is settled
// once for the whole run.
class TestPing : public QObject
{
    Q_OBJECT

    bool m_silent = false;
    std::unique_ptr<StoreFixture> fx;

    // Each trigger shows the ping dialog through the prompts, which hand it to the next lambda
    // queued in prompts.dialogAnswers; that lambda's return value stands for the dialog's result.
    QAction* pingAction(TFormMain& window) { return child<QAction>(window, "acServerPing"); }

private slots:
    // m_silent is true only when the private network could be set up; the tests that need an
    // address that never answers skip otherwise.
    void initTestCase() { m_silent = PrivateNetwork::setUp(); }
    void init() { fx = std::make_unique<StoreFixture>(); }
    void cleanup() { fx.reset(); }

    // Loopback answers; an empty address and 0.0.0.0 are not answered and their nodes show the
    // "not answered" picture, the answering one keeps its own. A second showing lists every server
    // once again.
    void sweepMarksRowsAndNodes()
    {
        fx->write("a.rdp", rdp("127.0.0.1").toUtf8());
        fx->write("b.rdp", rdp("").toUtf8());
        // An address with a port: the IP column shows it unchanged, port included.
        fx->write("c.rdp", rdp("0.0.0.0:3390").toUtf8());
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        QTreeWidget* tree = child<QTreeWidget>(window, "TreeViewRDP");
        QString before;
        // The rows are read before Start is clicked; Start stays disabled while the sweep runs, so
        // waiting for it to be enabled again (at most 5 s) waits for the end of the sweep.
        const auto steps = [&](QDialog& dialog) {
            before = rows(dialog);
            dialog.show();
            QPushButton* start = child<QPushButton>(dialog, "BitBtnStart");
            start->click();
            QVERIFY(!start->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 5000);
        };
        prompts.dialogAnswers << [&](QDialog& dialog) {
            steps(dialog);
            return int(QDialog::Rejected);
        };
        pingAction(window)->trigger();
        // A failed QVERIFY inside the lambda returns only from the lambda, so the test function
        // has to check for the failure itself before it goes on.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(prompts.records.last().caption, QString("Server Keep Alive Ping"));
        QCOMPARE(before, QString("1 a 127.0.0.1 -1\n2 b  -1\n3 c 0.0.0.0:3390 -1"));
        auto* dialog = child<TFormPing>(window, "FormPing");
        // After the sweep, the answering row holds a different state from the two unanswered rows,
        // and those two hold the same state.
        QCOMPARE(rows(*dialog), QString("1 a 127.0.0.1 8\n2 b  9\n3 c 0.0.0.0:3390 9"));
        // A server that answered is not connected, so its node keeps the Disconnected picture
        // rather than getting a ping picture.
        QCOMPARE(TreeNode::Image(StoreFixture::node(tree, "a")), Picture::Disconnected);
        QCOMPARE(TreeNode::Image(StoreFixture::node(tree, "b")), Picture::NotAnsweringPing);
        QCOMPARE(TreeNode::Image(StoreFixture::node(tree, "c")), Picture::NotAnsweringPing);
        QCOMPARE(child<QTreeWidget>(*dialog, "ListViewStatus")->topLevelItem(1)->toolTip(0),
                 QString("The server has no address."));

        // This second showing only reads the rows and never clicks Start: the states are back to
        // -1, so every showing starts from unmarked rows.
        prompts.dialogAnswers << [&](QDialog& dialog) {
            before = rows(dialog);
            return int(QDialog::Rejected);
        };
        pingAction(window)->trigger();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(before, QString("1 a 127.0.0.1 -1\n2 b  -1\n3 c 0.0.0.0:3390 -1"));
    }

    // A session connecting while the sweep runs re-sorts the lists; the silent server is still the
    // one marked, and the connected one keeps its connected picture.
    void sessionEventDuringSweepMarksTheRightNode()
    {
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        fx->write("a.rdp", rdp("127.0.0.1").toUtf8());
        fx->write("s.rdp", rdp(PrivateNetwork::silentAddress()).toUtf8());
        fx->write("z.rdp", rdp("127.0.0.2").toUtf8());
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        QTreeWidget* tree = child<QTreeWidget>(window, "TreeViewRDP");
        // z is looked up by its file so that session events can be sent to it directly while the
        // sweep runs.
        TQVRDElement* z = window.catalogue().FindByFile(fx->path("z.rdp"));
        const auto steps = [&](QDialog& dialog) {
            auto& ping = static_cast<TFormPing&>(dialog);
            // With a 1.5 s timeout, the silent server's ping ends well inside the 5 s wait below.
            ping.Sweep().options.timeoutMs = 1500;
            const QTreeWidget* list = child<QTreeWidget>(dialog, "ListViewStatus");
            child<QPushButton>(dialog, "BitBtnStart")->click();
            QTRY_COMPARE(rowState(list->topLevelItem(2)), Picture::State::PingAnswered);
            QCOMPARE(rowState(list->topLevelItem(1)), Picture::State::PingUnderWay);
            z->NotifySessionEvent(SessionEvent::Connecting);
            z->NotifySessionEvent(SessionEvent::Connected);
            QTRY_VERIFY_WITH_TIMEOUT(!ping.Sweep().isRunning(), 5000);
            // Row 1 is still s after the re-sort and is the one marked as not answered, so the
            // mark followed the server and not the row it started on.
            QCOMPARE(rowState(list->topLevelItem(1)), Picture::State::PingNotAnswered);
        };
        prompts.dialogAnswers << [&](QDialog& dialog) {
            steps(dialog);
            return int(QDialog::Rejected);
        };
        pingAction(window)->trigger();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(TreeNode::Image(StoreFixture::node(tree, "s")), Picture::NotAnsweringPing);
        // The connected server keeps its Connected picture; its ping answer does not replace it.
        QCOMPARE(TreeNode::Image(StoreFixture::node(tree, "z")), Picture::Connected);
        QCOMPARE(TreeNode::Image(StoreFixture::node(tree, "a")), Picture::Disconnected);
    }

    // Cancel, Esc and the title bar's close button all end the sweep at once.
    void closingCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close button") << "close";
    }
    void closingCancels()
    {
        QFETCH(QString, how);
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        fx->write("a.rdp", rdp("127.0.0.1").toUtf8());
        fx->write("s.rdp", rdp(PrivateNetwork::silentAddress()).toUtf8());
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // Stays -1 unless the lambda got as far as reading the silent row.
        int marked = -1;
        const auto steps = [&](QDialog& dialog) {
            auto& ping = static_cast<TFormPing&>(dialog);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QPushButton* start = child<QPushButton>(dialog, "BitBtnStart");
            start->click();
            const QTreeWidget* list = child<QTreeWidget>(dialog, "ListViewStatus");
            // Waiting until the silent row is under way makes the close happen in the middle of
            // the sweep.
            QTRY_COMPARE(rowState(list->topLevelItem(1)), Picture::State::PingUnderWay);
            if (how == "Cancel")
                child<QPushButton>(dialog, "BitBtnCancel")->click();
            else if (how == "Esc")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
            // Synchronous: nothing is left running once the click returns.
            QVERIFY(!dialog.isVisible());
            QVERIFY(!ping.Sweep().isRunning());
            QVERIFY(start->isEnabled());
            // After 100 ms any late result would have been written; the row still shows the state
            // it had when closed, so nothing was marked after the cancel.
            QTest::qWait(100);
            marked = rowState(list->topLevelItem(1));
        };
        prompts.dialogAnswers << [&](QDialog& dialog) {
            steps(dialog);
            return int(QDialog::Rejected);
        };
        pingAction(window)->trigger();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(marked, Picture::State::PingUnderWay);
        // The sweep was cancelled before s could be marked, so its tree node keeps the
        // Disconnected picture.
        QCOMPARE(TreeNode::Image(StoreFixture::node(child<QTreeWidget>(window, "TreeViewRDP"), "s")),
                 Picture::Disconnected);
    }

    // The fping backend is pointed at a program that does not exist, so the sweep cannot start:
    // Start stays enabled and exactly one message is shown under the dialog's caption.
    void noBackendSaysSo()
    {
        fx->write("a.rdp", rdp("127.0.0.1").toUtf8());
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        const auto steps = [&](QDialog& dialog) {
            auto& ping = static_cast<TFormPing&>(dialog);
            ping.Sweep().options.backend = PingSweep::Backend::Fping;
            ping.Sweep().options.fpingProgram = "/nonexistent/fping";
            child<QPushButton>(dialog, "BitBtnStart")->click();
            QVERIFY(child<QPushButton>(dialog, "BitBtnStart")->isEnabled());
        };
        prompts.dialogAnswers << [&](QDialog& dialog) {
            steps(dialog);
            return int(QDialog::Rejected);
        };
        pingAction(window)->trigger();
        if (QTest::currentTestFailed())
            return;
        const QList<ScriptedPrompts::Record> messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QString("Server Keep Alive Ping"));
        QVERIFY2(messages[0].text.startsWith("No echo requests can be sent"), qPrintable(messages[0].text));
    }
};

int main(int argc, char** argv)
{
    // The network namespace is entered before QApplication is made, and both take the same
    // arguments.
    PrivateNetwork::enter(argc, argv);
    QApplication app(argc, argv);
    TestPing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ping.moc"
