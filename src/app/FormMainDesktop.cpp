// The window's colours: the scheme the Options page names, and the status bar's own palette.
#include "app/TFormMain.h"

#include "app/ColourScheme.h"

#include <QStatusBar>

void TFormMain::ApplyColourScheme(ColourScheme scheme)
{
    ColourSchemes::apply(scheme);
    statusBar()->setPalette(ColourSchemes::statusBarPalette(scheme));
}
