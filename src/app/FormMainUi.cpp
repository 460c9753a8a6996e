#include "app/TFormMain.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

void TFormMain::CreateUi()
{
    TabContainerDockSiteMain = new QTabWidget(this);
    TabContainerDockSiteMain->setObjectName("TabContainerDockSiteMain");
    setCentralWidget(TabContainerDockSiteMain);
    TreeViewRDP = new QTreeWidget(this);
    TreeViewRDP->setObjectName("TreeViewRDP");
    EditConnectionRootFolder = new QLineEdit(this);
    EditConnectionRootFolder->setObjectName("EditConnectionRootFolder");
}

void TFormMain::ConnectUi() {}
