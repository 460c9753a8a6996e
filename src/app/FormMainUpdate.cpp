// The update check from the window: "Check for Updates" on the Info page and the quiet check at start.
#include "app/TFormMain.h"

#include "app/UiBuilders.h"

#include "core/LogType.h"
#include "core/TQVAppInfo.h"
#include "tools/UpdateFlow.h"

#include <QToolButton>

void TFormMain::WireUpdateCheck()
{
    m_updateFlow = new UpdateFlow(prompts(), shell(), *QVAppInfo, this);
    // The Info page's button and anything else that offers the check go through one action.
    acUpdateCheck = UiBuilders::makeAction(this, "acUpdateCheck", "Check for Updates", 61);
    connect(spbUpdate, &QToolButton::clicked, acUpdateCheck, &QAction::trigger);
    connect(acUpdateCheck, &QAction::triggered, this, &TFormMain::spbUpdateClick);
    // The button rests while a check runs, its question included.
    connect(m_updateFlow, &UpdateFlow::RunningChanged, this, [this](bool running) {
        acUpdateCheck->setEnabled(!running);
        spbUpdate->setEnabled(!running);
    });
    connect(m_updateFlow, &UpdateFlow::Failed, this, [this](const QString& error) {
        AddLogEntry(QString(), tr("Update check failed"), LogType::Warning, error);
    });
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
