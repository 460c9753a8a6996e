#include "tools/TFormExport.h"

TFormExport::TFormExport(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormExport");
    setWindowTitle(QStringLiteral("Export"));
}
