// Selection of a server and the connection root folder options.
#include "app/TFormMain.h"

#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "views/ServerListPanel.h"
#include "views/TFrameOverview.h"

#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
const QString DefaultRootFolder = QStringLiteral("\\Connections");
}

void TFormMain::TreeViewRDPChange(QTreeWidgetItem* node)
{
    if (Closing)
        return;
    TreeViewRDP->setToolTip(QString());
    if (!node) {
        SetDocumentName(QString());
        return;
    }
    UpdateStatus();
    SetDocumentName(node->text(0));
    TQVRDElement* element = TreeNode::Element(node);
    if (isVisible() && element)
        ScrollOverviewTo(element);
    StatusBarPanel1->setText(element ? QDir::toNativeSeparators(element->FileName) : QString());

    if (CheckBoxAutoFilter->isChecked()) {
        QString filter;
        if (!element)
            filter = GetConnectionRootFolder() + GetNodePath(node);
        else if (!CheckBoxAutoFilterFolder->isChecked())
            filter = element->FileName;
        else
            filter = GetConnectionRootFolder() + GetNodePath(node->parent());
        SetOverviewFilter(filter);
    }

    if (element) {
        TreeViewRDP->setToolTip(element->RDPFile->FullAddress);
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

void TFormMain::SpeedButtonMenuFolderClick()
{
    const QString current = GetConnectionRootFolder();
    const QString start = QDir(current).exists() ? current : QString();
    // The prompt's blanks are no-break spaces.
    const QString chosen = prompts().chooseFolder(QStringLiteral("Select\u00A0a\u00A0directory"), start);
    if (chosen.isEmpty())
        return;
    const QString absolute = QDir::cleanPath(QDir(chosen).absolutePath());
    if (absolute != EditConnectionRootFolder->text())
        ClearFavoritesAndMRU();
    EditConnectionRootFolder->setText(absolute);
    acReadConnectionsExecute();
}

void TFormMain::SpeedButtonRestoreToDefaultClick()
{
    if (EditConnectionRootFolder->text() != DefaultRootFolder)
        ClearFavoritesAndMRU();
    EditConnectionRootFolder->setText(DefaultRootFolder);
}

void TFormMain::SpeedButtonSRFClick()
{
    const QString root = GetConnectionRootFolder();
    shell().openFolder(QDir(root).exists() ? root : QDir::homePath());
}

void TFormMain::ClearFavoritesAndMRU()
{
    m_catalogue->ClearFavoritesAndMRU();
    m_mruList->clear();
    m_favorites->clear();
}
