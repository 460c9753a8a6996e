// The keep-alive ping window and the server tasks: the "Server Tasks" menu built from the task
// grid, and running a task for the selected server.
#include "app/TFormMain.h"

#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "core/ServerTaskCommand.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "tools/TFormPing.h"
#include "views/ServerTaskGrid.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

void TFormMain::WireTools()
{
    connect(acServerPing, &QAction::triggered, this, &TFormMain::acServerPingExecute);
    connect(ButtonReadServerTasks, &QPushButton::clicked, this, &TFormMain::ButtonReadServerTasksClick);
    connect(StringGrid, &ServerTaskGrid::tasksChanged, this, &TFormMain::ButtonReadServerTasksClick);
    connect(spbServerTaskUp, &QToolButton::clicked, this, &TFormMain::spbServerTaskUpClick);
    connect(spbServerTaskDown, &QToolButton::clicked, this, &TFormMain::spbServerTaskDownClick);
}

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
                UpdateServerNode(element, false, nullptr, Picture::NotAnsweringPing,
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

void TFormMain::ButtonReadServerTasksClick()
{
    ServerTasks1->clear();
    for (const AppSettings::ServerTask& task : std::as_const(m_settings.ServerTasks)) {
        if (task.name.isEmpty())
            continue;
        // A "&" in a name is shown, never taken as an accelerator.
        QAction* entry = ServerTasks1->addAction(QString(task.name).replace('&', QLatin1String("&&")));
        connect(entry, &QAction::triggered, this, [this, name = task.name] { RunServerTask(name); });
    }
}

void TFormMain::RunServerTask(const QString& name)
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    const auto task = std::find_if(m_settings.ServerTasks.cbegin(), m_settings.ServerTasks.cend(),
                                   [&](const AppSettings::ServerTask& t) { return t.name == name; });
    if (task == m_settings.ServerTasks.cend() || task->command.isEmpty())
        return;
    const ServerTaskCommand command = ServerTaskCommand::Build(task->command, element->RDPFile->FullAddress);
    // Nothing of the element is used after the message box: its loop may have seen a refresh.
    const QString server = element->Name;
    if (!command.refusal.isEmpty()) {
        AddLogEntry(server, tr("Server task \"%1\" not run").arg(name), LogType::Warning, command.refusal);
        prompts().error(QStringLiteral("Server Tasks"),
                        tr("The task \"%1\" was not run for \"%2\". %3").arg(name, server, command.refusal));
        return;
    }
    if (!shell().startProgram(command.program, command.arguments))
        AddLogEntry(server, tr("Server task \"%1\" could not be started").arg(name), LogType::Error,
                    tr("\"%1\" could not be started.").arg(command.program));
}

void TFormMain::spbServerTaskUpClick()
{
    StringGrid->MoveCurrentUp();
}

void TFormMain::spbServerTaskDownClick()
{
    StringGrid->MoveCurrentDown();
}
