// The import and export wizards, opened from the "Servers" menu and the overview's popup.
#include "app/TFormMain.h"

#include "core/Catalogue.h"
#include "model/TQVRDElement.h"
#include "tools/TFormExport.h"
#include "tools/TFormImport.h"
#include "views/OverviewPage.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

void TFormMain::importServers()
{
    if (!m_formImport)
        m_formImport = new TFormImport(this);
    m_formImport->Execute(prompts(), m_catalogue->Elements(), GetConnectionRootFolder());
    if (!m_terminating) // the teardown follows at once
        acReadConnectionsExecute();
}

void TFormMain::exportServers()
{
    // Emptying the filter rebuilds the overview and drops its selection, so the selection is taken
    // first.
    TFormExport::Context context;
    for (const TQVRDElement* element : m_overview->selectedElements())
        context.selected.insert(element);
    m_overview->clearFilter();

    context.elements = &m_catalogue->Elements();
    context.rootFolder = GetConnectionRootFolder();
    context.visibleColumns = m_overview->visibleColumns();
    if (!m_formExport)
        m_formExport = new TFormExport(this);
    m_formExport->Execute(prompts(), context, m_settings.Export);
}
