// Caption templates: the texts of tree nodes, favourites and MRU rows and session tabs.
#include "app/TFormMain.h"

#include "views/ServerTreePanel.h"

#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "core/CaptionTemplate.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "views/OptionsPage.h"
#include "views/ServerListPanel.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The token values of the list templates, which have no "%FOLDER%".
CaptionTemplate::Values ListValues(const TQVRDElement& element)
{
    const ServerSummary summary = element.Summary();
    return {summary.Alias, QString(), element.Name, summary.FullAddress};
}

// A list template resolved for the server of a row; a row whose server is gone keeps its caption.
ServerListPanel::CaptionOf ListCaptions(const Catalogue& catalogue, const QString& listTemplate)
{
    return [&catalogue, listTemplate](const QString& fileName) -> std::optional<QString> {
        const TQVRDElement* element = catalogue.FindByFile(fileName);
        if (!element)
            return std::nullopt;
        return CaptionTemplate::Resolve(listTemplate, ListValues(*element), CaptionTemplate::Kind::List);
    };
}

} // namespace

void TFormMain::SetServerListCaption()
{
    if (!Initialized)
        return;
    const QString listTemplate = m_options->serverListTemplate();
    m_serverTree->setServerCaptions([&listTemplate](const TQVRDElement& element) {
        return CaptionTemplate::Resolve(listTemplate, ListValues(element), CaptionTemplate::Kind::List);
    });

    m_favorites->setCaptions(ListCaptions(*m_catalogue, m_options->favoritesTemplate()));
    SetMRUCaptions();
}

void TFormMain::SetMRUCaptions()
{
    if (!Initialized)
        return;
    m_mruList->setCaptions(ListCaptions(*m_catalogue, m_options->mruTemplate()));
}

QString TFormMain::GetPanelCaption(TQVRDElement* element) const
{
    if (!Initialized || !element)
        return QString();
    const QString folder = CaptionTemplate::FolderBelowRoot(element->FileName, GetConnectionRootFolder());
    const ServerSummary summary = element->Summary();
    return CaptionTemplate::Resolve(
        m_options->panelTemplate(),
        {summary.Alias, QDir::toNativeSeparators(folder), element->Name, summary.FullAddress},
        CaptionTemplate::Kind::Panel);
}
