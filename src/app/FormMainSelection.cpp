// Selection of a server.
#include "app/TFormMain.h"

#include "views/ServerTreePanel.h"

#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "views/ServerSettingsPanel.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "views/OptionsPage.h"
#include "views/MainStatusBar.h"
#include "views/ServerListPanel.h"
#include "views/OverviewPage.h"

#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

// Brings the window in line with the tree's current node: the title, the status bar's file, the
// overview's scroll position and filter, and the settings panel. It does nothing while the window
// is closing.
void TFormMain::showSelectedNode()
{
    if (Closing)
        return;
    const QString product = QVAppInfo->ProductName();
    QTreeWidgetItem* node = m_serverTree->currentNode();
    // With no current node only the title changes, to the product name alone.
    if (!node) {
        setWindowTitle(product);
        return;
    }
    UpdateStatus();
    // A node "web01" gives the title "web01 - " followed by the product name; a node with empty
    // text gives the product name alone.
    setWindowTitle(node->text(0).isEmpty() ? product : node->text(0) + " - " + product);
    TQVRDElement* element = TreeNode::Element(node);
    if (isVisible() && element)
        m_overview->scrollTo(element);
    m_statusBar->showFile(element ? element->FileName : QString());

    // A folder filters by itself, a server by its file or, with "folder only", by its folder.
    if (m_options->autoFilter())
        m_overview->setFilterPath(
            element && !m_options->autoFilterFolderOnly() ? element->FileName : m_serverTree->folderOf(node));

    // Only a docked settings panel switches to the selected server; a floating one keeps the
    // element it shows.
    if (element && !DockPanelConnectionSettings->isFloating())
        m_serverSettings->showElement(element);
}
