#include "app/TFormFolder.h"

TFormFolder::TFormFolder(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormFolder");
    setWindowTitle(QStringLiteral("Folder"));
}
