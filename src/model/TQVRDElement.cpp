#include "model/TQVRDElement.h"

#include "app/TDockPanel.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"

#include <QAction>
#include <QStandardItem>

TQVRDElement::TQVRDElement(const QString& fileName)
    : Name(FileNameWithoutExt(fileName)), FileName(fileName), RDPFile(std::make_unique<TRDPFile>(fileName))
{}

TQVRDElement::~TQVRDElement()
{
    RDPFile.reset();
    // FrameRDP is a child of DockPanel and goes with it; rows and the tray entry belong to their lists.
    delete DockPanel;
}

void TQVRDElement::SetStatusImage(int index)
{
    StatusImageIndex = index;
    if (DockPanel)
        DockPanel->setImageIndex(index);
    // The overview reads StatusImageIndex whenever it paints a row.
    const QIcon icon = ImageLists::icon16(index);
    for (QStandardItem* item : {FavoriteItem, MRUItem}) {
        if (item)
            item->setIcon(icon);
    }
    if (TrayMenuItem)
        TrayMenuItem->setIcon(icon);
}
