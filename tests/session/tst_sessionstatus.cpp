#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/Forms.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "session/TFrameRDP.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

void WriteRdp(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The road of session events through a scripted control into pictures, counts, lists, log and status.
class TestSessionStatus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        WriteRdp(m_dir->filePath("Connections/Prod/web.rdp"), "full address:s:10.0.0.5\r\nalias:s:Web\r\n");
        WriteRdp(m_dir->filePath("Connections/db.rdp"),
                 "full address:s:db.lan\r\nconnect to console:i:1\r\n");
        CreateDialogs();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_controls = std::make_unique<FakeRdpClientControl::Installation>();
        m_window = std::make_unique<TFormMain>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_controls.reset();
        m_prompts.reset();
        DestroyDialogs();
        TQVAppInfo::SetStartDirOverride(QString());
    }

    void nothingSelectedDisablesConnectAndHidesTheTime()
    {
        m_window->TreeViewRDP->setCurrentItem(nullptr);
        m_window->UpdateStatus();
        QVERIFY(!m_window->acServerConnect->isEnabled());
        QVERIFY(!m_window->acServerDisconnect->isEnabled());
        QVERIFY(m_window->StatusBarPanel0->isHidden());
    }

    void connectBuildsTheTabOnceAndFollowsTheEvents()
    {
        TQVRDElement* web = Select("web");
        QVERIFY(m_window->acServerConnect->isEnabled());
        const int tabs = m_window->TabContainerDockSiteMain->count();
        m_window->acServerConnect->trigger();
        QCOMPARE(m_controls->created.size(), 1);
        FakeRdpClientControl* control = m_controls->created.first();
        QVERIFY(web->Connecting);
        QCOMPARE(m_window->AnimatedElement, web);
        QVERIFY(m_window->TimerAnimation->isActive());
        QVERIFY(!m_window->acServerConnect->isEnabled());
        QCOMPARE(m_window->TabContainerDockSiteMain->count(), tabs + 1);
        QCOMPARE(m_window->TabContainerDockSiteMain->currentWidget(), web->DockPanel);
        QCOMPARE(web->DockPanel->caption(), QString("web"));
        QVERIFY(web->TrayMenuItem);
        QVERIFY(m_window->PopupMenuTray->actions().contains(web->TrayMenuItem));
        // "Auto Expand" hands the tab's own size to the control.
        QCOMPARE(control->settingsAtConnect.first().DesktopWidth, web->DockPanel->width());

        control->reportConnected();
        QVERIFY(web->Connected);
        QCOMPARE(web->StatusImageIndex, 12);
        QCOMPARE(web->ConnectCount, 1);
        QVERIFY(!m_window->TimerAnimation->isActive());
        QCOMPARE(m_window->ElementList->LastUsed, QStringList{web->FileName});
        QCOMPARE(m_window->MRUModel->rowCount(), 1);
        QCOMPARE(m_window->MRUModel->item(0, 1)->text(), QString("1"));
        QVERIFY(m_window->acServerDisconnect->isEnabled());
        QVERIFY(m_window->StatusBarPanel0->text().startsWith("Connect time: "));
        QCOMPARE(m_window->CoolTrayIcon->toolTip(), QString("DIZovudiDaraved (1 active connection)"));
        QCOMPARE(LogMessage(0), QString("Connected"));

        m_window->acServerDisconnect->trigger();
        QTRY_VERIFY(!web->Connected);
        QCOMPARE(LogMessage(0), QString("Disconnected (Local disconnection. (Not an error code.))"));
        QVERIFY(!web->TrayMenuItem);
        QCOMPARE(m_window->TabContainerDockSiteMain->indexOf(web->DockPanel), -1);
        QCOMPARE(m_window->CoolTrayIcon->toolTip(), QString("DIZovudiDaraved"));

        // A second connect reuses the panel at its old place and counts up.
        TDockPanel* panel = web->DockPanel;
        m_window->acServerConnect->trigger();
        QCOMPARE(m_controls->created.size(), 1);
        QCOMPARE(web->DockPanel, panel);
        QCOMPARE(m_window->TabContainerDockSiteMain->count(), tabs + 1);
        control->reportConnected();
        QCOMPARE(web->ConnectCount, 2);
        QCOMPARE(m_window->MRUModel->item(0, 1)->text(), QString("2"));
    }

    void disconnectReasonsInTheLog_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::newRow("by user") << 2 << "Disconnected (Remote disconnection by user. (Not an error code.))"
                                 << "2";
        QTest::newRow("unknown value") << 9999 << "Disconnected (Unknown disconnect reason.)"
                                       << "9999";
        QTest::newRow("socket closed") << 2308 << "Disconnected (Socket closed.)"
                                       << "2308";
    }
    void disconnectReasonsInTheLog()
    {
        QFETCH(int, reason);
        QFETCH(QString, message);
        QFETCH(QString, details);
        Select("web");
        m_window->acServerConnect->trigger();
        m_controls->created.first()->reportConnected();
        m_controls->created.first()->reportDisconnected(reason);
        QCOMPARE(LogMessage(0), message);
        QCOMPARE(m_window->ListViewLog->topLevelItem(0)->text(3), details);
    }

    void untickedConnectingIsNotLogged()
    {
        SetTicked("Connecting", false);
        Select("web");
        const int rows = m_window->ListViewLog->topLevelItemCount();
        m_window->acServerConnect->trigger();
        QCOMPARE(m_window->ListViewLog->topLevelItemCount(), rows);
        emit m_controls->created.first()->OnLogonError(-5);
        QCOMPARE(LogMessage(0), QString("Logon Error"));
        QCOMPARE(m_window->ListViewLog->topLevelItem(0)->text(3), QString("-5"));
    }

    void onlyTheLastConnectingElementIsAnimated()
    {
        TQVRDElement* web = Select("web");
        m_window->acServerConnect->trigger();
        TQVRDElement* db = Select("db");
        m_window->acServerConnect->trigger();
        QCOMPARE(m_window->AnimatedElement, db);
        QCOMPARE(db->DockPanel->caption(), QString("db (Console)"));
        m_window->TimerAnimationTimer();
        QCOMPARE(db->StatusImageIndex, 2);
        QCOMPARE(web->StatusImageIndex, 0);
    }

    void aKnownPathKeepsItsPlaceInLastUsed()
    {
        TQVRDElement* web = Select("web");
        TQVRDElement* db = m_window->ElementList->FindByName("db");
        m_window->ElementList->LastUsed = {db->FileName, web->FileName.toUpper(), "/elsewhere/x.rdp"};
        m_window->acServerConnect->trigger();
        m_controls->created.first()->reportConnected();
        QCOMPARE(m_window->ElementList->LastUsed.size(), 3);
        QCOMPARE(m_window->ElementList->LastUsed.first(), db->FileName);
    }

    void confirmDisconnectAsks()
    {
        TQVRDElement* web = Select("web");
        m_window->acServerConnect->trigger();
        FakeRdpClientControl* control = m_controls->created.first();
        control->reportConnected();
        m_window->CheckBoxConfirmDisconnect->setChecked(true);
        m_prompts->buttonAnswers = {Prompts::No};
        m_window->acServerDisconnect->trigger();
        QCOMPARE(control->disconnectCalls, 0);
        const auto question = m_prompts->messages().last();
        QCOMPARE(question.caption, QString("Confirm Disconnect"));
        QCOMPARE(question.text, QString("Do you realy want to close the connection \"web\"?"));
        m_prompts->buttonAnswers = {Prompts::Yes};
        m_window->acServerDisconnect->trigger();
        QCOMPARE(control->disconnectCalls, 1);
        QTRY_VERIFY(!web->Connected);
    }

    void missingEngineSaysSoAndKeepsNoTab()
    {
        m_controls->failCreation = true;
        TQVRDElement* web = Select("web");
        const int tabs = m_window->TabContainerDockSiteMain->count();
        m_window->acServerConnect->trigger();
        QVERIFY(!web->DockPanel);
        QCOMPARE(m_window->TabContainerDockSiteMain->count(), tabs);
        QVERIFY(m_prompts->messages().last().text.startsWith(
            "Remote Desktop Connection (Terminal Services Client 6.0) not found!\r\rFor more informations "
            "see "));
    }

    void closeHidesTheTabButKeepsTheSession()
    {
        TQVRDElement* web = Select("web");
        m_window->acServerConnect->trigger();
        m_controls->created.first()->reportConnected();
        m_window->DockClose->trigger();
        QCOMPARE(m_window->TabContainerDockSiteMain->indexOf(web->DockPanel), -1);
        QVERIFY(web->Connected);
        QVERIFY(web->TrayMenuItem);
        QVERIFY(m_window->acServerDisconnect->isEnabled());
        // The tray entry brings it back.
        web->TrayMenuItem->trigger();
        QCOMPARE(m_window->TabContainerDockSiteMain->currentWidget(), web->DockPanel);
    }

    void workSizeGivesEveryTabThatSize()
    {
        Select("web");
        m_window->acServerConnect->trigger();
        m_window->resize(1400, 1100);
        QTest::qWait(50);
        m_window->ac768_1024->trigger();
        QTRY_COMPARE(m_window->TabContainerDockSiteMain->currentWidget()->size(), QSize(1024, 768));
        m_window->TabContainerDockSiteMain->setCurrentWidget(m_window->DockPanelOverview);
        QTRY_COMPARE(m_window->DockPanelOverview->size(), QSize(1024, 768));
    }

    void ajustClientArea_data()
    {
        QTest::addColumn<int>("frameExtraHeight");
        QTest::addColumn<int>("frameExtraWidth");
        QTest::addColumn<int>("heightChange");
        QTest::addColumn<int>("widthChange");
        QTest::newRow("frame larger") << 40 << 20 << -5 << -10;
        QTest::newRow("frame smaller") << -40 << -20 << 75 << 30;
    }
    void ajustClientArea()
    {
        QFETCH(int, frameExtraHeight);
        QFETCH(int, frameExtraWidth);
        QFETCH(int, heightChange);
        QFETCH(int, widthChange);
        TQVRDElement* web = Select("web");
        m_window->acServerConnect->trigger();
        m_window->resize(1200, 900);
        QTest::qWait(50);
        const QSize frame = web->FrameRDP->size();
        web->RDPFile->DesktopHeight = frame.height() - frameExtraHeight;
        web->RDPFile->DesktopWidth = frame.width() - frameExtraWidth;
        const QSize before = m_window->size();
        m_window->acAjustClientArea->trigger();
        QTRY_COMPARE(m_window->size(), QSize(before.width() + widthChange, before.height() + heightChange));
    }

private:
    TQVRDElement* Select(const QString& caption)
    {
        QTreeWidgetItem* node = FindNode(m_window->TreeViewRDP, caption);
        m_window->TreeViewRDP->setCurrentItem(node);
        return m_window->GetSelectedElement();
    }
    QString LogMessage(int row) const { return m_window->ListViewLog->topLevelItem(row)->text(2); }
    void SetTicked(const QString& event, bool ticked)
    {
        const auto items = m_window->CheckListBoxLogEvents->findItems(event, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        items.first()->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeRdpClientControl::Installation> m_controls;
    std::unique_ptr<TFormMain> m_window;
};

QTEST_MAIN(TestSessionStatus)
#include "tst_sessionstatus.moc"
