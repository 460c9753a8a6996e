#include "editing/TFormServerAdd.h"

TFormServerAdd::TFormServerAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormServerAdd");
    setWindowTitle(QStringLiteral("Server"));
}
