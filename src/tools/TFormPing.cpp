#include "tools/TFormPing.h"

TFormPing::TFormPing(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormPing");
    setWindowTitle(QStringLiteral("Server Keep Alive Ping"));
}
