// Waking servers ("Wake" in the server and overview menus), "Full screen on all monitors", and
// reopening the sessions that were open at close.
#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/SessionTabs.h"
#include "core/Catalogue.h"
#include "core/WakeOnLan.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"

#include <QAction>
#include <QTimer>

#include <utility>

// The Wake menu action wakes the tree's selected server, and the overview's request wakes every
// selected row.
void TFormMain::WireSessionExtras()
{
    connect(m_actions->wakeServer(), &QAction::triggered, this, [this] {
        if (TQVRDElement* element = GetSelectedElement())
            WakeServers({element});
    });
    connect(m_overview, &OverviewPage::wakeServersRequested, this,
            [this] { WakeServers(m_overview->selectedElements()); });
    connect(m_actions->fullScreenAllMonitors(), &QAction::triggered, this, &TFormMain::connectOnAllMonitors);
}

// Each element is woken separately, and every result goes to the log. Failures are gathered and
// shown together in one error dialog after the loop: for example, two failures give two lines of
// the form "name: error". An empty list does nothing.
void TFormMain::WakeServers(const QList<TQVRDElement*>& elements)
{
    QStringList failures;
    for (TQVRDElement* element : elements) {
        // The target comes from the element's RDP file; its MAC address also appears in the log
        // entry.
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

// Marks the selected server for a single all-monitors connect. An idle server simply connects; a
// running session is disconnected first and then connected again.
void TFormMain::connectOnAllMonitors()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    m_sessions->SetAllMonitorsOnce(element);
    TFrameRDP* frame = m_sessions->Frame(element);
    // Without a frame, or when the session is neither connected nor connecting, there is nothing
    // to end, so the server connects directly.
    if (!frame || !(element->Connected || element->Connecting)) {
        SelectAndConnect(element);
        return;
    }
    // The monitors are announced when a session connects: it connects again, once it has ended.
    connect(
        frame->MsRdpClient(), &TRdpClientControl::OnDisconnected, this,
        [this, file = element->FileName] {
            // The zero-delay timer runs the reconnect after the disconnect handler has returned.
            // The element is looked up by file again, because it may have been removed by then.
            // With no catalogue, nothing happens. The single-shot connection means that only this
            // disconnect triggers a reconnect.
            QTimer::singleShot(0, this, [this, file] {
                if (TQVRDElement* again = m_catalogue ? m_catalogue->FindByFile(file) : nullptr)
                    SelectAndConnect(again);
            });
        },
        Qt::SingleShotConnection);
    // The handler is connected before this call, so the OnDisconnected signal that follows is
    // caught.
    m_sessions->Disconnect(element);
}

// Both lists are cleared first, so with the option off, or with no catalogue, nothing from an
// earlier run is stored. Sessions that are connected or connecting are stored in tab order; the
// detached ones are also stored in DetachedSessions, which is always a subset of OpenSessions.
void TFormMain::StoreOpenSessions()
{
    m_settings.OpenSessions.clear();
    m_settings.DetachedSessions.clear();
    if (!m_options->reopenSessions() || !m_catalogue)
        return;
    for (const TQVRDElement* element : m_tabs->sessionsInTabOrder())
        if (element->Connected || element->Connecting) {
            m_settings.OpenSessions.append(element->FileName);
            if (m_tabs->isDetached(element))
                m_settings.DetachedSessions.append(element->FileName);
        }
}

void TFormMain::ReopenSessions()
{
    // The exchange empties the stored lists even when the option is off, so they are used at most
    // once.
    const QStringList files = std::exchange(m_settings.OpenSessions, {});
    const QStringList detached = std::exchange(m_settings.DetachedSessions, {});
    if (!m_options->reopenSessions())
        return;
    // A file that is no longer in the catalogue is logged as a warning and skipped; the remaining
    // files are still reopened.
    for (const QString& file : files) {
        if (TQVRDElement* element = m_catalogue->FindByFile(file)) {
            SelectAndConnect(element);
            // A session that was detached at close is detached again once SelectAndConnect has
            // opened it.
            if (detached.contains(file))
                m_tabs->detachSession(element);
        } else
            AddLogEntry(QString(), tr("Not reopened: \"%1\" is gone").arg(file), LogType::Warning, QString());
    }
}
