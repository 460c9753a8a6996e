/*
 * Ties the window to a shared catalogue. startFollowing sets up the handler for saves that meet
 * someone else's change and a watcher whose changed signal runs applyChange; the root folder
 * option decides what is watched. applyChange reads edited servers again in place when it can, and
 * otherwise rebuilds the tree. Renames and moves both go through followPath, which updates the
 * lists, the last-used paths and the settings panel. m_catalogue refers to the window's own
 * pointer, so the deferred jobs check it and the window's Closing flag before they use it.
 */
#include "app/CatalogueFollower.h"

#include "app/PasswordKeeper.h"
#include "app/ServerLists.h"
#include "app/SettingsFiles.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "core/CatalogueWatcher.h"
#include "core/RootFolder.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"
#include "views/ServerSettingsPanel.h"
#include "views/ServerTreePanel.h"

#include <QDir>
#include <QTimer>

// The window is the QObject parent, so the follower is destroyed with it. m_catalogue binds to the
// window's unique_ptr itself, not to its value, so it later sees that pointer emptied.
CatalogueFollower::CatalogueFollower(TFormMain& window, const std::unique_ptr<Catalogue>& catalogue,
                                     Panels panels, Prompts& prompts)
    : QObject(&window), m_window(window), m_catalogue(catalogue), m_panels(panels), m_prompts(prompts)
{}

CatalogueFollower::~CatalogueFollower() = default;

void CatalogueFollower::startFollowing()
{
    ConcurrentEditHandler handler;
    handler.resolve = [this](const QString& fileName, const QList<KeyConflict>& conflicts) {
        return m_prompts.resolveEditConflicts(fileName, conflicts);
    };
    handler.recreate = [this](const QString& fileName) {
        return m_prompts.message(m_window.windowTitle(),
                                 tr("\"%1\" was deleted by someone else since it was read. Write it again?")
                                     .arg(QDir::toNativeSeparators(fileName)),
                                 Prompts::Icon::Question, Prompts::Yes | Prompts::No) == Prompts::Yes;
    };
    // The panel and the overview show what was written, not what the panel held before the merge:
    // a second save from the panel would otherwise write the old values over the merged ones.
    handler.merged = [this](const QString& fileName) {
        // Queued to a later turn of the event loop, so the window may be closing or its catalogue
        // gone by then; both are checked first.
        QTimer::singleShot(0, this, [this, fileName] {
            if (m_window.Closing || !m_catalogue)
                return;
            if (TQVRDElement* element = m_catalogue->FindByFile(fileName))
                m_panels.overview.rowChanged(element);
            if (const TQVRDElement* shown = m_panels.settings.shownElement();
                shown && shown->FileName == fileName)
                m_panels.settings.reshow();
        });
    };
    m_editScope = std::make_unique<ConcurrentEditScope>(std::move(handler));

    m_watcher = new CatalogueWatcher(this);
    m_watcher->setObjectName(QStringLiteral("CatalogueWatcher"));
    // The setting is in seconds and the watcher takes milliseconds: 30 becomes 30000.
    m_watcher->SetPollInterval(m_window.settings().CataloguePollSeconds * 1000);
    connect(m_watcher, &CatalogueWatcher::changed, this, &CatalogueFollower::applyChange);
    // The root folder option decides what is watched, and what the settings name servers below.
    const auto followRoot = [this] {
        // A root in Windows form is not usable: an empty path is stored in the settings and passed
        // to the watcher.
        const bool usable = !RootFolder::IsWindowsForm(m_panels.options.rootFolderOption());
        const QString root = usable ? m_window.GetConnectionRootFolder() : QString();
        m_window.settings().CatalogueRoot = root;
        m_watcher->Watch(root);
    };
    connect(&m_panels.options, &OptionsPage::rootFolderOptionChanged, this, followRoot);
    // Run once now, so the current option is applied before any change signal arrives.
    followRoot();
}

void CatalogueFollower::applyChange(const QStringList& paths)
{
    if (m_window.Closing || m_window.Terminating() || !m_catalogue)
        return;
    // A colleague's edits of a few servers: those are read again, and nothing is rebuilt, which at
    // tens of thousands of servers would hold the window for a second at every edit.
    if (const auto reread = paths.isEmpty() ? std::nullopt : m_catalogue->RereadChanged(paths)) {
        // Reaching here needs a non-empty path list and a result from RereadChanged; without
        // either, control falls through to the full rebuild below.
        for (const TQVRDElement* element : *reread)
            fileChanged(element->FileName);
        // The settings panel shows values again only when its own server was among those read
        // again, and reshowUnlessEdited leaves it alone when the user has edited it.
        if (std::ranges::find(*reread, m_panels.settings.shownElement()) != reread->end())
            m_panels.settings.reshowUnlessEdited();
        return;
    }
    // The whole catalogue is read again inside rebuildKeepingView, and the favourites list is
    // refreshed after it.
    m_panels.tree.rebuildKeepingView([this] { m_window.acReadConnectionsExecute(); });
    m_panels.lists.showFavorites();
}

void CatalogueFollower::fileChanged(const QString& path)
{
    if (TQVRDElement* element = m_catalogue->FindByFile(path))
        m_panels.overview.rowChanged(element);
    m_panels.lists.relabel();
}

void CatalogueFollower::followRename(const QString& oldFileName, const QString& newFileName)
{
    // Looked up by the new name, since the catalogue already holds the renamed file; an unknown
    // file changes nothing.
    const TQVRDElement* element = m_catalogue->FindByFile(newFileName);
    if (!element)
        return;
    followPath(oldFileName, element);
    // Stored passwords move from the old file name to the new one.
    m_panels.passwords.carry(oldFileName, element->FileName);
    m_panels.settingsFiles.showLastUsed();
    m_panels.lists.relabel();
}

void CatalogueFollower::followMove(const QString& source, const QString& target)
{
    if (!m_catalogue)
        return;
    // FollowMove yields each moved server paired with its file name from before the move.
    for (const auto& [oldFileName, element] : m_catalogue->FollowMove(source, target))
        followPath(oldFileName, element);
    m_panels.settingsFiles.showLastUsed();
    m_panels.lists.relabel();
}

void CatalogueFollower::followPath(const QString& oldFileName, const TQVRDElement* element)
{
    m_panels.lists.followRename(oldFileName, element->FileName, element->Name);
    // Every matching entry is replaced, duplicates included.
    for (QString& path : m_window.settings().LastUsed)
        if (path == oldFileName)
            path = element->FileName;
    m_panels.settings.showRenamed(element);
}

void CatalogueFollower::dropVanishedLater(const QString& fileName)
{
    // Not inside the session's own event: the element's frame is still on the stack.
    QTimer::singleShot(0, this, [this, fileName] {
        // Looked up again by name, because the element may have been removed before this job runs.
        TQVRDElement* element = m_catalogue ? m_catalogue->FindByFile(fileName) : nullptr;
        if (!element || element->Connected || element->Connecting ||
            m_panels.tree.updateServer(element, false, nullptr, -1, -1))
            return;
        // Removed only when the server neither is connected nor is connecting and updateServer
        // returned false; the lists and the status bar then show the smaller catalogue.
        m_catalogue->Remove(element);
        m_panels.lists.showAll();
        m_window.UpdateStatus();
    });
}
