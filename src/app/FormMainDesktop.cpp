// The window as part of the desktop: colour schemes, the status bar option, the tray, the Info
// page's links.
#include "app/TFormMain.h"

#include "app/ColourScheme.h"
#include "app/TDockPanel.h"
#include "app/UiBuilders.h"
#include "core/Catalogue.h"
#include "core/MakerSite.h"
#include "model/TQVRDElement.h"
#include "platform/Shell.h"

#include <QTimer>
#include <QUrl>

using namespace UiBuilders;

void TFormMain::WireDesktop()
{
    connect(SpeedButton3, &QToolButton::clicked, this, &TFormMain::GoWebSite);
    connect(spbLicence, &QToolButton::clicked, this, &TFormMain::spbLicenceClick);

    // A restored choice toggles its button, which applies the scheme.
    const auto onChosen = [this](QRadioButton* button, void (TFormMain::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked)
                (this->*handler)();
        });
    };
    onChosen(RadioButtonBlue, &TFormMain::RadioButtonBlueClick);
    onChosen(RadioButtonBlack, &TFormMain::RadioButtonBlackClick);
    onChosen(RadioButtonSilver, &TFormMain::RadioButtonSilverClick);
    StatusBar->setAutoFillBackground(true);
    ApplyColourScheme(CurrentColourScheme());

    connect(CheckBoxStatusBar, &QCheckBox::toggled, this, &TFormMain::CheckBoxStatusBarClick);
}

// ---- colour schemes -----------------------------------------------------------------------------

ColourScheme TFormMain::CurrentColourScheme() const
{
    if (RadioButtonBlue->isChecked())
        return ColourScheme::Blue;
    if (RadioButtonSilver->isChecked())
        return ColourScheme::Silver;
    return ColourScheme::Black;
}

void TFormMain::ApplyColourScheme(ColourScheme scheme)
{
    ColourSchemes::apply(scheme);
    StatusBar->setPalette(ColourSchemes::statusBarPalette(scheme));
}

void TFormMain::RadioButtonBlueClick()
{
    ApplyColourScheme(ColourScheme::Blue);
}

void TFormMain::RadioButtonBlackClick()
{
    ApplyColourScheme(ColourScheme::Black);
}

void TFormMain::RadioButtonSilverClick()
{
    ApplyColourScheme(ColourScheme::Silver);
}

void TFormMain::CheckBoxStatusBarClick()
{
    if (isVisible())
        UpdateStatus();
}

// ---- tray -------------------------------------------------------------------------------------

void TFormMain::CoolTrayIconMinimizeToTray()
{
    // Hiding the window where there is no tray would leave the user no way back to it.
    if (!CheckBoxTray->isChecked() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    CoolTrayIcon->show(); // a tray that came up after the start gets the icon now
    // Hidden once the minimise is through; a restore in between keeps the window.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized())
            hide();
    });
}

void TFormMain::ShowMainWindow()
{
    // A window minimised when it went to the tray comes back in the state it had before.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFormMain::TrayEntryClick(const QString& fileName)
{
    // The entry names its server by file: two servers may carry one name.
    TQVRDElement* element = m_catalogue->FindByFile(fileName);
    TDockPanel* page = m_sessionPages.value(element);
    if (!element || !page)
        return;
    ShowMainWindow();
    SetMainTabVisible(page, true);
    TabContainerDockSiteMain->setCurrentWidget(page);
}

// ---- Info page --------------------------------------------------------------------------------

void TFormMain::GoWebSite()
{
    shell().openUrl(MakerSite::HomePage());
}

void TFormMain::spbLicenceClick()
{
    shell().openUrl(MakerSite::Disclaimer());
}
