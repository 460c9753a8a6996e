// The update check from the window: "Check for Updates" on the Info page and the quiet check at start.
#include "app/TFormMain.h"

#include "core/LogType.h"
#include "core/TQVAppInfo.h"
#include "tools/UpdateFlow.h"

#include <QToolButton>

void TFormMain::WireUpdateCheck()
{
    m_updateFlow = new UpdateFlow(prompts(), shell(), *QVAppInfo, this);
    // The button rests while a check runs, its question included.
    connect(m_updateFlow, &UpdateFlow::RunningChanged, spbUpdate,
            [this](bool running) { spbUpdate->setEnabled(!running); });
    connect(m_updateFlow, &UpdateFlow::Failed, this, [this](const QString& error) {
        AddLogEntry(QString(), tr("Update check failed"), LogType::Warning, error);
    });
    connect(spbUpdate, &QToolButton::clicked, this, &TFormMain::spbUpdateClick);
}

void TFormMain::CheckForUpdates(bool quiet)
{
    m_updateFlow->Start(quiet);
}

void TFormMain::spbUpdateClick()
{
    CheckForUpdates(false);
}

void TFormMain::RunQuietUpdateCheck()
{
    CheckForUpdates(true);
}
