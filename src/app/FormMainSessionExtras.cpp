// Waking servers ("Wake" in the server and overview menus) and "Full screen on all monitors".
#include "app/TFormMain.h"

#include "core/Catalogue.h"
#include "core/WakeOnLan.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include "app/UiBuilders.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

using namespace UiBuilders;

void TFormMain::CreateSessionExtras()
{
    auto* wake = makeAction(this, "acServerWake", "Wake", -1);
    wake->setToolTip(tr("Sends the Wake-on-LAN packet to the server's network card"));
    auto* allMonitors = makeAction(this, "acFullscreenAllMonitors", "Full screen on all monitors", 56);
    PopupMenuServer->insertActions(acExplorer, {allMonitors});
    PopupMenuServer->insertAction(acAjustClientArea, wake);
    PopupMenuServer->insertSeparator(acAjustClientArea);
    auto* overviewWake = makeAction(this, "mitOverviewWake", "Wake", -1);
    PopupMenuOverview->insertAction(mitOverviewEditServer, overviewWake);

    connect(wake, &QAction::triggered, this, [this] {
        if (TQVRDElement* element = GetSelectedElement())
            WakeServers({element});
    });
    connect(overviewWake, &QAction::triggered, this, [this] {
        QList<TQVRDElement*> elements;
        for (const QModelIndex& row : FrameOverview->ListViewOverviewFilter->selectionModel()->selectedRows())
            if (TQVRDElement* element = FrameOverview->OverviewModel->Element(row.row()))
                elements.append(element);
        WakeServers(elements);
    });
    connect(allMonitors, &QAction::triggered, this, &TFormMain::acFullscreenAllMonitorsExecute);
}

void TFormMain::WakeServers(const QList<TQVRDElement*>& elements)
{
    QStringList failures;
    for (TQVRDElement* element : elements) {
        const WakeOnLan::Target target = WakeOnLan::TargetOf(*element->RDPFile);
        QString error, sentTo;
        if (WakeOnLan::Send(target, &error, &sentTo)) {
            // The keep-alive ping shows when it answers.
            AddLogEntry(element->Name, tr("Wake-on-LAN packet sent to %1").arg(sentTo), LogType::Information,
                        tr("MAC address %1").arg(target.mac));
        } else {
            AddLogEntry(element->Name, tr("Wake-on-LAN packet not sent"), LogType::Error, error);
            failures.append(element->Name + QStringLiteral(": ") + error);
        }
    }
    if (!failures.isEmpty())
        prompts().error(windowTitle(), failures.join(u'\n'));
}

void TFormMain::acFullscreenAllMonitorsExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    m_sessions->SetAllMonitorsOnce(element);
    TFrameRDP* frame = m_sessions->Frame(element);
    if (!frame || !(element->Connected || element->Connecting)) {
        SelectAndConnect(element);
        return;
    }
    // The monitors are announced when a session connects: it connects again, once it has ended.
    connect(
        frame->MsRdpClient(), &TRdpClientControl::OnDisconnected, this,
        [this, file = element->FileName] {
            QTimer::singleShot(0, this, [this, file] {
                if (TQVRDElement* again = m_catalogue ? m_catalogue->FindByFile(file) : nullptr)
                    SelectAndConnect(again);
            });
        },
        Qt::SingleShotConnection);
    m_sessions->Disconnect(element);
}
