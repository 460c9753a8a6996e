// The import and export wizards, opened from the "Servers" menu and the overview's popup.
#include "app/TFormMain.h"

#include "core/Catalogue.h"
#include "model/TQVRDElement.h"
#include "tools/TFormExport.h"
#include "tools/TFormImport.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

void TFormMain::WireTransfer()
{
    connect(acImport, &QAction::triggered, this, &TFormMain::acImportExecute);
    connect(acExport, &QAction::triggered, this, &TFormMain::acExportExecute);
}

TFormImport& TFormMain::FormImport()
{
    if (!m_formImport)
        m_formImport = new TFormImport(this);
    return *m_formImport;
}

TFormExport& TFormMain::FormExport()
{
    if (!m_formExport)
        m_formExport = new TFormExport(this);
    return *m_formExport;
}

void TFormMain::acImportExecute()
{
    FormImport().Execute(prompts(), m_catalogue->Elements(), GetConnectionRootFolder());
    if (!m_terminating) // the teardown follows at once
        acReadConnectionsExecute();
}

void TFormMain::acExportExecute()
{
    // Emptying the filter rebuilds the overview and drops its selection, so the selection is taken
    // first.
    TFormExport::Context context;
    const QTreeView* list = FrameOverview->ListViewOverviewFilter;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        if (const TQVRDElement* element = FrameOverview->OverviewModel->Element(index.row()))
            context.selected.insert(element);
    EditFilter->clear();

    context.elements = &m_catalogue->Elements();
    context.rootFolder = GetConnectionRootFolder();
    for (int column = 0; column < TOverviewModel::ColumnCount; ++column)
        context.visibleColumns << (!list->isColumnHidden(column) && list->columnWidth(column) > 0);
    FormExport().Execute(prompts(), context, m_settings.Export);
}
