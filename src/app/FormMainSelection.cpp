// Selection of a server.
#include "app/TFormMain.h"

#include "views/ServerTreePanel.h"

#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "views/OptionsPage.h"
#include "views/ServerListPanel.h"
#include "views/OverviewPage.h"

#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

void TFormMain::showSelectedNode()
{
    if (Closing)
        return;
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (!node) {
        SetDocumentName(QString());
        return;
    }
    UpdateStatus();
    SetDocumentName(node->text(0));
    TQVRDElement* element = TreeNode::Element(node);
    if (isVisible() && element)
        m_overview->scrollTo(element);
    m_fileLabel->setText(element ? QDir::toNativeSeparators(element->FileName) : QString());

    if (m_options->autoFilter()) {
        QString filter;
        if (!element)
            filter = GetConnectionRootFolder() + GetNodePath(node);
        else if (!m_options->autoFilterFolderOnly())
            filter = element->FileName;
        else
            filter = GetConnectionRootFolder() + GetNodePath(node->parent());
        m_overview->setFilterPath(filter);
    }

    if (element) {
        if (!DockPanelConnectionSettings->isFloating()) {
            LabelName->setText(element->Name);
            FrameServer->ShowElement(element);
            ShowStoredPassword();
        }
    }
}

void TFormMain::SetDocumentName(const QString& name)
{
    const QString product = QVAppInfo->ProductName();
    setWindowTitle(name.isEmpty() ? product : name + " - " + product);
}

void TFormMain::ClearFavoritesAndMRU()
{
    m_catalogue->ClearFavoritesAndMRU();
    m_mruList->clear();
    m_favorites->clear();
}
