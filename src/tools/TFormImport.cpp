#include "tools/TFormImport.h"

TFormImport::TFormImport(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormImport");
    setWindowTitle(QStringLiteral("Import"));
}
