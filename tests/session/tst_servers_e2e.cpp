// One road as a user takes it: add a server through the dialog pointing at the loopback test
// server, connect it, find it in the MRU list, make it a favourite, rename it; the rows follow.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "RdpTestServer.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/SessionTabs.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "app/TDockPanel.h"
#include "session/TRdpClientControl.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <cstdlib>
#include <QTreeWidget>

namespace {
// A connection to the loopback server is given 30 seconds. This is longer than the waits for
// disconnecting and for the picture, which are 10 seconds.
constexpr int ConnectTimeout = 30000;
}

// Drives the real main window against a real RDP test server. The server is started once for every
// test and lives as long as the test object.
class TestServersE2E : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If the server's programs are missing, every test fails at once with their names, instead
        // of failing later on connection timeouts.
        const QString missing = RdpTestServer::missingPrograms();
        QVERIFY2(missing.isEmpty(), qPrintable("the RDP test server needs " + missing));
        // The server shows a plain dark cyan picture, so that later checks can tell the remote
        // picture has arrived by sampling one pixel.
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QString error;
        QVERIFY2(m_server.start(picture, &error), qPrintable(error));
    }

    void addConnectRename()
    {
        // Each test gets a fresh store from the fixture. Its paths are compared with element
        // FileName and the catalogue.
        StoreFixture fx;
        fx.mkdir("Lab");
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        // Selecting the Lab folder first makes it the place where the dialog's new server is
        // added, which is why the file is expected at Lab/loop.rdp.
        tree->setCurrentItem(StoreFixture::node(tree, "Lab"));

        const quint16 port = m_server.port();
        // The scripted dialog answer fills the add-server form and accepts only if its OK button
        // is enabled. If the entries fail the form's own checks, the dialog is rejected, and the
        // checks that follow fail instead of a bad entry being saved.
        prompts.dialogAnswers = {[port](QDialog& dialog) {
            auto& form = static_cast<TFormServerAdd&>(dialog);
            form.FrameServer->EditName->setText("loop");
            form.FrameServer->EditAddress->setText("127.0.0.1");
            form.FrameServer->UpDownPort->setValue(port);
            return form.BitBtnOK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }};
        child<QAction>(window, "acServerAdd")->trigger();
        // After the add, the new server must be the selected element. Later actions, such as
        // connect and favourite, act on the selection.
        TQVRDElement* element = window.GetSelectedElement();
        QVERIFY(element);
        QCOMPARE(element->FileName, fx.path("Lab/loop.rdp"));

        child<QAction>(window, "acServerConnect")->trigger();
        // Connecting is asynchronous, so the test polls element Connected until it is true or the
        // connection timeout runs out.
        QTRY_VERIFY_WITH_TIMEOUT(element->Connected, ConnectTimeout);
        auto* mru = child<QStandardItemModel>(window, "MRUModel");
        QCOMPARE(mru->rowCount(), 1);
        QCOMPARE(mru->item(0, 0)->text(), QString("loop"));
        // After exactly one connect, the MRU row holds the name in column 0 and 1 in column 1.
        QCOMPARE(mru->item(0, 1)->text(), QString("1"));
        child<QAction>(window, "acFavAdd")->trigger();

        auto* frame = child<TFrameServer>(window, "FrameServer");
        frame->EditName->setText("loop2");
        // The save is expected to rename the file on disk, and also to update the open element,
        // the MRU and favourite rows, the catalogue, the last-used list and the tree node, all
        // without ending the session.
        child<QPushButton>(window, "BitBtnSaveConnSettings")->click();

        const QString renamed = fx.path("Lab/loop2.rdp");
        QVERIFY(QFile::exists(renamed));
        QVERIFY(!QFile::exists(fx.path("Lab/loop.rdp")));
        QCOMPARE(element->FileName, renamed);
        QVERIFY(element->Connected); // the session goes on under the new name
        QCOMPARE(mru->item(0, 0)->text(), QString("loop2"));
        // Column 2 of the MRU row shows the new name too, not just column 0.
        QCOMPARE(mru->item(0, 2)->text(), QString("loop2"));
        auto* favorites = child<QStandardItemModel>(window, "FavModel");
        QCOMPARE(favorites->rowCount(), 1);
        QCOMPARE(favorites->item(0, 0)->text(), QString("loop2"));
        QCOMPARE(favorites->item(0, 1)->text(), renamed);
        QCOMPARE(window.catalogue().Favorites().first().path, renamed);
        QCOMPARE(window.settings().LastUsed.first(), renamed);
        QCOMPARE(StoreFixture::node(tree, "Lab/loop2")->text(0), QString("loop2"));

        // The test disconnects and waits for it, so the session does not outlive the store fixture
        // that is removed when the test ends.
        child<QAction>(window, "acServerDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!element->Connected, 10000);
    }

    // A real session taken out into its own window and back: one connection all along, and the
    // remote picture keeps coming in both places.
    void detachedSessionStaysConnected()
    {
        StoreFixture fx;
        // The .rdp file is written directly with only a full address line pointing at the test
        // server's port, with no dialog.
        fx.write("Lab/loop.rdp", "full address:s:127.0.0.1:" + QByteArray::number(m_server.port()) + "\r\n");
        ScriptedPrompts prompts;
        prompts.certificateAnswers << Prompts::CertificateAnswer::AcceptOnce;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        tree->setCurrentItem(StoreFixture::node(tree, "Lab/loop"));
        TQVRDElement* element = window.GetSelectedElement();
        QVERIFY(element);
        child<QAction>(window, "acServerConnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(element->Connected, ConnectTimeout);
        // The control is found by its object name inside the session page, so the test can watch
        // its signals and grab its picture.
        auto* control = window.tabs().sessionPage(element)->findChild<TRdpClientControl*>("MsRdpClient");
        QVERIFY(control);
        // Any connecting or disconnecting signal from here on would mean the detach or reattach
        // made a new connection, so both counts must stay at zero.
        int connects = 0, disconnects = 0;
        connect(control, &TRdpClientControl::OnConnecting, this, [&] { ++connects; });
        connect(control, &TRdpClientControl::OnDisconnected, this, [&] { ++disconnects; });
        const auto showsPicture = [control] {
            // The server's codec may shift a channel a little.
            const QImage shot = control->grab().toImage();
            // Only the centre pixel is sampled, and it counts as cyan when the red, green and blue
            // differences together come to 12 or less.
            const QColor seen = shot.pixelColor(shot.width() / 2, shot.height() / 2);
            const QColor cyan(Qt::darkCyan);
            return std::abs(seen.red() - cyan.red()) + std::abs(seen.green() - cyan.green()) +
                       std::abs(seen.blue() - cyan.blue()) <=
                   12;
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(), 10000);

        // Detaching moves the same control into its own top-level window called DetachedSession.
        // The control's window, rather than the main window, shows this.
        child<QAction>(window, "DockDetach")->trigger();
        QWidget* own = control->window();
        QVERIFY(own != &window);
        QCOMPARE(own->objectName(), QString("DetachedSession"));
        QVERIFY(QTest::qWaitForWindowExposed(own));
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(), 10000);
        // The short wait gives a dropped connection time to clear element Connected before that
        // flag is checked.
        QTest::qWait(500); // time for a dropped connection to show
        QVERIFY(element->Connected);

        // Closing the detached window must put the control back in the main window and not end the
        // session.
        own->close();
        QTRY_COMPARE(control->window(), &window);
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(), 10000);
        QVERIFY(element->Connected);
        QCOMPARE(connects, 0);
        QCOMPARE(disconnects, 0);

        child<QAction>(window, "acServerDisconnect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!element->Connected, 10000);
    }

private:
    // The test server is a member, so it is created before initTestCase starts it.
    RdpTestServer m_server;
};

int main(int argc, char** argv)
{
    // The same binary can also run as the test server's picture client. When runPictureClient
    // returns zero or more, the process ran that role and exits with its code; a negative value
    // means the tests should run.
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    TestServersE2E test;
    // This sets the source path that QTest uses to find test data relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_servers_e2e.moc"
