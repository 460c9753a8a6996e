// The keep-alive ping window and the "Server Tasks" menu built from the task grid.
#include "app/TFormMain.h"

#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "tools/TFormPing.h"
#include "views/ServerTaskGrid.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QMenu>

void TFormMain::acServerPingExecute()
{
    if (!m_formPing) {
        m_formPing = new TFormPing(prompts(), this);
        // The row names its server by file path: the element is looked up when the answer is
        // missed, so whatever happened to the element list since then marks the right node.
        connect(m_formPing, &TFormPing::notAnswered, this, [this](const QString& fileName) {
            if (!m_catalogue)
                return;
            if (TQVRDElement* element = m_catalogue->FindByFile(fileName))
                m_serverTree->updateServer(element, false, nullptr, Picture::NotAnsweringPing,
                                           Picture::NotAnsweringPing);
        });
    }
    QList<TFormPing::Server> servers;
    const TQVRDElementList& elements = m_catalogue->Elements();
    for (int i = 0; i < elements.Count(); ++i) {
        const TQVRDElement* element = elements.Items(i);
        servers.append({element->FileName, element->Name, element->Summary().FullAddress});
    }
    m_formPing->FormShow(servers);
    prompts().execDialog(*m_formPing);
}

void TFormMain::showServerTasks()
{
    QStringList names;
    for (const AppSettings::ServerTask& task : std::as_const(m_settings.ServerTasks))
        if (!task.name.isEmpty())
            names.append(task.name);
    m_serverTree->setServerTasks(names);
}
