// A catalogue shared with others: what they change below the root folder shows up on its own,
// keeping what the user looks at, and a save that meets someone else's change asks through the
// prompts.
#include "app/TFormMain.h"

#include "core/Catalogue.h"
#include "core/CatalogueWatcher.h"
#include "core/RootFolder.h"
#include "views/ServerSettingsPanel.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "views/OptionsPage.h"
#include "views/OverviewPage.h"
#include "views/ServerTreePanel.h"

#include <QDir>
#include <QTimer>

namespace {

// Keeps the window's handler for saves that meet someone else's change while the window lives.
class ConcurrentEditHolder : public QObject
{
public:
    ConcurrentEditHolder(QObject* parent, ConcurrentEditHandler handler)
        : QObject(parent), m_scope(std::move(handler))
    {}

private:
    ConcurrentEditScope m_scope;
};

} // namespace

void TFormMain::WireSharing()
{
    ConcurrentEditHandler handler;
    handler.resolve = [this](const QString& fileName, const QList<KeyConflict>& conflicts) {
        return prompts().resolveEditConflicts(fileName, conflicts);
    };
    handler.recreate = [this](const QString& fileName) {
        return prompts().message(windowTitle(),
                                 tr("\"%1\" was deleted by someone else since it was read. Write it again?")
                                     .arg(QDir::toNativeSeparators(fileName)),
                                 Prompts::Icon::Question, Prompts::Yes | Prompts::No) == Prompts::Yes;
    };
    // The panel and the overview show what was written, not what the panel held before the merge:
    // a second save from the panel would otherwise write the old values over the merged ones.
    handler.merged = [this](const QString& fileName) {
        QTimer::singleShot(0, this, [this, fileName] {
            if (Closing || !m_catalogue)
                return;
            if (TQVRDElement* element = m_catalogue->FindByFile(fileName))
                m_overview->rowChanged(element);
            if (const TQVRDElement* shown = m_serverSettings->shownElement();
                shown && shown->FileName == fileName)
                m_serverSettings->reshow();
        });
    };
    new ConcurrentEditHolder(this, std::move(handler));

    m_catalogueWatcher = new CatalogueWatcher(this);
    m_catalogueWatcher->setObjectName(QStringLiteral("CatalogueWatcher"));
    m_catalogueWatcher->SetPollInterval(m_settings.CataloguePollSeconds * 1000);
    connect(m_catalogueWatcher, &CatalogueWatcher::changed, this, &TFormMain::ApplyCatalogueChange);
    // The root folder option decides what is watched, and what the settings name servers below.
    const auto followRoot = [this] {
        const bool usable = !RootFolder::IsWindowsForm(m_options->rootFolderOption());
        const QString root = usable ? GetConnectionRootFolder() : QString();
        m_settings.CatalogueRoot = root;
        m_catalogueWatcher->Watch(root);
    };
    connect(m_options, &OptionsPage::rootFolderOptionChanged, this, followRoot);
    followRoot();
}

void TFormMain::ApplyCatalogueChange(const QStringList& paths)
{
    if (Closing || m_terminating || !m_catalogue)
        return;
    // A colleague's edits of a few servers: those are read again, and nothing is rebuilt, which at
    // tens of thousands of servers would hold the window for a second at every edit.
    if (const auto reread = paths.isEmpty() ? std::nullopt : m_catalogue->RereadChanged(paths)) {
        for (const TQVRDElement* element : *reread)
            ServerFileChanged(element->FileName);
        if (std::ranges::find(*reread, m_serverSettings->shownElement()) != reread->end())
            m_serverSettings->reshowUnlessEdited();
        return;
    }
    m_serverTree->rebuildKeepingView([this] { acReadConnectionsExecute(); });
    LinkFavorites();
}
