/*
 * Carries out the server, folder and server-task commands. Each method asks the user through the
 * window's dialogs or Prompts, changes files through ServerFiles and FileOps, updates the
 * Catalogue, and reports the outcome by signals such as catalogueChanged, elementPlaced,
 * elementRenamed, pathMoved and filesDeleted. Elements are looked up by path through find, which
 * gives null while the window is terminating. Methods look an element up again after a message box
 * or a signal that may let a refresh run, instead of keeping the old pointer. Failures are shown
 * with the window's title; addServer undoes its partial work when a later step fails.
 */
#include "app/ServerCommands.h"

#include "app/TFormFolder.h"
#include "core/AppSettings.h"
#include "core/Catalogue.h"
#include "core/ColourTag.h"
#include "core/FileOps.h"
#include "core/ServerFiles.h"
#include "core/ServerTaskCommand.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "session/SessionManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <algorithm>

namespace {

// Avoids a doubled slash: both /srv/ and /srv joined with a give /srv/a.
QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString InvalidServerName(const QString& name)
{
    return QStringLiteral("\"%1\" is not a valid server name.").arg(name);
}

} // namespace

ServerCommands::ServerCommands(Catalogue& catalogue, const SessionManager& sessions,
                               const AppSettings& settings, Prompts& prompts, Shell& shell, Window window,
                               QObject* parent)
    : QObject(parent), m_catalogue(catalogue), m_sessions(sessions), m_settings(settings), m_prompts(prompts),
      m_shell(shell), m_window(std::move(window))
{
    setObjectName("ServerCommands");
}

TQVRDElement* ServerCommands::find(const QString& path) const
{
    // While terminating, every lookup fails, so every command that starts with find does nothing.
    if (terminating())
        return nullptr;
    return m_catalogue.FindByFile(path);
}

void ServerCommands::error(const QString& text) const
{
    m_prompts.error(m_window.title(), text);
}

// ---- servers ----------------------------------------------------------------------------------------

void ServerCommands::addServer(QString folder, QString shownFolder)
{
    TFormServerAdd& dialog = m_window.serverDialog();
    const QString info = QStringLiteral("Enter your new server name for folder \"%1\"")
                             .arg(QDir::toNativeSeparators(shownFolder));
    if (!dialog.Ask(m_prompts, true, info))
        return;
    const QString name = dialog.FrameServer->EditName->text();
    // An empty name ends the command silently, without an error box.
    if (name.isEmpty())
        return;
    if (!ServerFiles::IsValidName(name)) {
        error(InvalidServerName(name));
        return;
    }
    const QString path = ServerFiles::PathFor(folder, name);
    QString failure;
    // A file already there, or an element still kept for the path, is never taken over.
    if (m_catalogue.FindByFile(path))
        failure = QStringLiteral("\"%1\" is in the way.").arg(QDir::toNativeSeparators(path));
    // When the path is in the way, failure is already set, so CreateNew is never called and the
    // in-the-way message is shown.
    if (!failure.isEmpty() || !ServerFiles::CreateNew(path, &failure)) {
        error(failure);
        return;
    }
    TQVRDElement* element = m_catalogue.Add(path, &failure);
    if (!element) {
        // If the catalogue refuses the new file, the file just created is deleted so that no stray
        // file is left behind.
        QFile::remove(path);
        error(failure);
        return;
    }
    dialog.FrameServer->StoreToElement(element, false);
    // A failed save undoes both steps: the element leaves the catalogue and its file is deleted.
    if (!element->RDPFile->Save(&failure)) {
        m_catalogue.Remove(element);
        QFile::remove(path);
        error(failure);
        return;
    }
    emit catalogueChanged();
    // elementPlaced is emitted after catalogueChanged, with the new file's path.
    emit elementPlaced(path);
}

void ServerCommands::saveServer(QString path, QString shownName, QString newName, const Store& store)
{
    TQVRDElement* element = find(path);
    if (!element)
        return;
    // The change is logged before the rename or save runs, so it is logged even if that later step
    // fails.
    emit logged(newName, "Connection Settings changed", LogType::Information, path);
    if (newName != shownName) {
        // renameServer performs the store and the save for a renamed server, so nothing more is
        // done here.
        renameServer(path, newName, store);
        return;
    }
    // store writes the edited settings into the element; a failed save is reported but does not
    // stop the signal below.
    store(element);
    QString failure;
    if (!element->RDPFile->Save(&failure))
        error(failure);
    // The overview and the captions show the new values at once, not after the next refresh.
    if (find(path))
        emit elementSaved(path);
}

void ServerCommands::renameServer(QString path, QString newName, const Store& store)
{
    TQVRDElement* element = find(path);
    if (!element)
        return;
    // A rename moves the file first, never replacing another, and then writes into it: the
    // settings are never without a file.
    if (!ServerFiles::IsValidName(newName)) {
        error(InvalidServerName(newName));
        return;
    }
    QString failure;
    // The new path is built in the element's current folder, so a rename never moves a server to
    // another folder.
    if (!m_catalogue.Rename(element, ServerFiles::PathFor(element->RDPFile->FolderPath(), newName),
                            &failure)) {
        // changeRefused is emitted only when the catalogue refuses the rename, not for an invalid
        // name.
        emit changeRefused();
        error(failure);
        return;
    }
    // The path as the catalogue keeps it now.
    const QString newPath = element->FileName;
    emit elementRenamed(path, newPath);
    // The element is looked up again after elementRenamed, because its receivers may have changed
    // the catalogue.
    if (!(element = find(newPath)))
        return;
    store(element);
    if (!element->RDPFile->Save(&failure))
        error(failure);
    emit catalogueChanged();
    emit elementPlaced(newPath);
}

void ServerCommands::editServers(QStringList paths)
{
    TFormServerAdd& dialog = m_window.serverDialog();
    if (!dialog.Ask(m_prompts, false))
        return;
    for (const QString& path : paths) {
        TQVRDElement* element = find(path);
        if (!element)
            continue;
        // Elements that are no longer found are skipped silently.
        dialog.FrameServer->StoreToElement(element, true, true);
        QString failure;
        if (!element->RDPFile->Save(&failure)) {
            // The first failed save stops the loop. Files already saved stay saved, the remaining
            // ones are left untouched, and neither elementsEdited nor the closing message is
            // emitted.
            error(failure);
            return;
        }
        emit elementSaved(path);
    }
    emit elementsEdited();
    m_prompts.message(m_window.title(), "Multiple Servers changed!", Prompts::Icon::None, Prompts::Ok);
}

void ServerCommands::duplicateServer(QString path)
{
    if (!find(path))
        return;
    // A candidate counts as taken if either a file or a catalogue element exists for it, so the
    // copy collides with neither.
    const QString copy = ServerFiles::FreeCopyPath(path, [this](const QString& candidate) {
        return ServerFiles::IsTaken(candidate) || m_catalogue.FindByFile(candidate);
    });
    QString failure;
    if (!ServerFiles::CopyWithoutReplacing(path, copy, &failure)) {
        m_prompts.message(m_window.title(), QStringLiteral("Error duplicate file!") + "\n\n" + failure,
                          Prompts::Icon::None, Prompts::Ok);
        return;
    }
    // Only catalogueChanged is emitted; no element is placed for the copy here.
    emit catalogueChanged();
}

void ServerCommands::deleteServer(QString path)
{
    const TQVRDElement* element = find(path);
    if (!element)
        return;
    // A running or starting session only changes the wording of the question; deleting still goes
    // through the same steps below.
    const bool inSession = m_sessions.Frame(element) && (element->Connected || element->Connecting);
    const QString question = inSession ? "\"" + element->Name + "\" is connected; disconnect and delete?"
                                       : "Do you realy want to delete RDP Server \"" + element->Name + "\"?";
    if (m_prompts.message("Confirm delete", question, Prompts::Icon::None, Prompts::Yes | Prompts::No) !=
        Prompts::Yes)
        return;
    // Looked up again because the message box's loop may have let the catalogue change.
    TQVRDElement* current = find(path);
    if (!current)
        return;
    if (!QFile::remove(path)) {
        m_prompts.message("Error deleting file",
                          "Error deleting file \"" + QDir::toNativeSeparators(path) +
                              "\"! Check file rights and file attributes.",
                          Prompts::Icon::Error, Prompts::Ok);
        // terminating may be an empty function, so it is tested before it is called.
        if (!m_window.terminating || !m_window.terminating())
            emit catalogueChanged();
        return;
    }
    emit filesDeleted({path});
    // The server goes at once, with its session, its favourite and its MRU row: none of them may
    // stay behind pointing at nothing, or at whatever the tree selects next.
    QList<FavoriteEntry> favorites = m_catalogue.Favorites();
    // Removes every favourite with this exact path, then writes the shortened list back.
    favorites.removeIf([&](const FavoriteEntry& favorite) { return favorite.path == path; });
    m_catalogue.SetFavorites(favorites);
    // Looked up once more after SetFavorites; Remove is skipped if the element is already gone.
    if ((current = m_catalogue.FindByFile(path)))
        m_catalogue.Remove(current);
    emit catalogueChanged();
    emit elementDeleted(path);
}

// ---- folders ----------------------------------------------------------------------------------------

bool ServerCommands::terminating() const
{
    // An empty terminating function means the window is never treated as terminating.
    return m_window.terminating && m_window.terminating();
}

// First checks the name, then runs change if one is given, then applies the colour tag to result.
// A null change means no file operation is needed, as when a rename keeps the same name. The
// failure text takes the folder as %1 and the reason as %2.
void ServerCommands::changeFolder(const QString& name, const QString& colourTag, const QString& folder,
                                  const QString& result, const QString& failure,
                                  const std::function<bool(QString* error)>& change)
{
    if (!FileOps::IsPlainName(name)) {
        error(tr("\"%1\" is not a valid folder name.").arg(name));
        return;
    }
    // catalogueChanged is emitted only if the file operation or the tag change actually happened.
    bool changed = false;
    if (change) {
        QString reason;
        if (!change(&reason)) {
            error(failure.arg(QDir::toNativeSeparators(folder), reason));
            return;
        }
        changed = true;
    }
    // Read again: the file may have changed while the dialog was open, and an unchanged tag
    // leaves the file as it is.
    if (ColourTag::OfFolder(result) != colourTag) {
        QString reason;
        // A failed tag change is reported but does not undo a create or rename that already
        // succeeded.
        if (ColourTag::SetForFolder(result, colourTag, &reason))
            changed = true;
        else
            error(tr("The colour of the folder \"%1\" cannot be saved: %2")
                      .arg(QDir::toNativeSeparators(result), reason));
    }
    if (changed)
        emit catalogueChanged();
}

void ServerCommands::addFolder(QString rootFolder, QString parentFolder)
{
    const auto answer = m_window.folderDialog().Ask(m_prompts, TFormFolder::Mode::Add, QString());
    // The terminating check comes after the dialog, since the window may have started closing
    // while the dialog was open.
    if (!answer || terminating())
        return;
    // Example: parent /r/A and name B, with the root option off, give /r/A/B. With the root option
    // on, or with no parent, the result is JoinPath(rootFolder, "B").
    const QString path = (!parentFolder.isEmpty() && !answer->rootFolder)
                             ? parentFolder + '/' + answer->name
                             : JoinPath(rootFolder, answer->name);
    changeFolder(answer->name, answer->colourTag, path, path, tr("The folder \"%1\" cannot be created: %2"),
                 [&](QString* reason) { return FileOps::CreateFolder(path, reason); });
}

void ServerCommands::renameFolder(QString folder, QString parentFolder)
{
    const auto answer = m_window.folderDialog().Ask(
        m_prompts, TFormFolder::Mode::Rename, QFileInfo(folder).fileName(), ColourTag::OfFolder(folder));
    if (!answer || terminating())
        return;
    // The renamed folder stays under parentFolder.
    const QString newPath = JoinPath(parentFolder, answer->name);
    const auto rename = [&](QString* reason) { return moveFileOrFolder(folder, newPath, reason); };
    changeFolder(answer->name, answer->colourTag, folder, newPath,
                 tr("The folder \"%1\" cannot be renamed: %2"),
                 folder == newPath ? nullptr : std::function<bool(QString*)>(rename));
}

void ServerCommands::deleteFolder(QString folder)
{
    // The Delete-mode dialog serves as the confirmation; its answer is only tested for being set.
    if (!m_window.folderDialog().Ask(m_prompts, TFormFolder::Mode::Delete, QFileInfo(folder).fileName()))
        return;
    if (FileOps::RemoveFolder(folder)) {
        emit catalogueChanged();
        return;
    }
    // A failure is both logged as an error and shown, and no catalogue change is emitted.
    const QString message = "Error remove folder \"" + QDir::toNativeSeparators(folder) + "\"";
    emit logged(QString(), message, LogType::Error, QString());
    m_prompts.message(m_window.title(), message, Prompts::Icon::None, Prompts::Ok);
}

void ServerCommands::move(QString source, QString shownSource, QString targetFolder, QString shownTarget)
{
    const QString question =
        QStringLiteral("Do you realy want to move \"%1\" to \"%2\"?")
            .arg(QDir::toNativeSeparators(shownSource), QDir::toNativeSeparators(shownTarget));
    if (m_prompts.message("Confirm Move", question, Prompts::Icon::Question, Prompts::Yes | Prompts::No) !=
        Prompts::Yes)
        return;
    QString failure;
    // The moved item keeps its last name component. For example, /r/A/s.rdp moved into /r/B
    // becomes /r/B/s.rdp.
    if (!moveFileOrFolder(source, JoinPath(targetFolder, QFileInfo(source).fileName()), &failure)) {
        m_prompts.message(m_window.title(),
                          failure.isEmpty() ? QStringLiteral("Error moving file!")
                                            : QStringLiteral("Error moving file!") + "\n\n" + failure,
                          Prompts::Icon::None, Prompts::Ok);
        return;
    }
    emit catalogueChanged();
}

bool ServerCommands::moveFileOrFolder(const QString& source, const QString& target, QString* error)
{
    // Shared by renameFolder and move. A failure emits changeRefused; a success emits pathMoved
    // with both paths.
    if (!FileOps::Move(source, target, error)) {
        emit changeRefused();
        return false;
    }
    emit pathMoved(source, target);
    return true;
}

// ---- server tasks -----------------------------------------------------------------------------------

void ServerCommands::runServerTask(QString path, QString name)
{
    const TQVRDElement* element = find(path);
    if (!element)
        return;
    // The first task with a matching name is used. A missing task or an empty command ends
    // silently.
    const auto task = std::find_if(m_settings.ServerTasks.cbegin(), m_settings.ServerTasks.cend(),
                                   [&](const AppSettings::ServerTask& t) { return t.name == name; });
    if (task == m_settings.ServerTasks.cend() || task->command.isEmpty())
        return;
    // The command is built from the task's text and the server's full address.
    const ServerTaskCommand command = ServerTaskCommand::Build(task->command, element->RDPFile->FullAddress);
    // Nothing of the element is used from here on: a message box's loop may see a refresh.
    const QString server = element->Name;
    // A refused command is logged as a warning and shown in an error box, and nothing is started.
    if (!command.refusal.isEmpty()) {
        emit logged(server, tr("Server task \"%1\" not run").arg(name), LogType::Warning, command.refusal);
        m_prompts.error(QStringLiteral("Server Tasks"),
                        tr("The task \"%1\" was not run for \"%2\". %3").arg(name, server, command.refusal));
        return;
    }
    // A program that cannot be started is only logged as an error; no message box is shown.
    if (!m_shell.startProgram(command.program, command.arguments))
        emit logged(server, tr("Server task \"%1\" could not be started").arg(name), LogType::Error,
                    tr("\"%1\" could not be started.").arg(command.program));
}
