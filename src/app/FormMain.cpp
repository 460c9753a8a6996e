#include "app/TFormMain.h"

#include "app/TFormSplash.h"
#include "app/TIniFile.h"
#include "app/TPropertiesStore.h"
#include "app/TQVAppInfo.h"
#include "model/TQVRDElementList.h"

#include <QCloseEvent>

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), QVAppInfo(std::make_unique<TQVAppInfo>())
{
    setObjectName("FormMain");
    CreateUi();
    ConnectUi();
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate() {}
void TFormMain::FormShow() {}
void TFormMain::FormActivate() {}
bool TFormMain::FormCloseQuery() { return true; }
void TFormMain::FormClose() {}
void TFormMain::acCloseExecute() { close(); }
void TFormMain::acDebugToggleExecute() {}

void TFormMain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}
