#include "app/TFormMain.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DIZovudiDaraved"));
    QApplication::setApplicationDisplayName(QStringLiteral("DIZovudiDaraved"));

    QtPrompts prompts;
    DesktopShell desktop;
    TFormMain mainWindow(prompts, desktop);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                     &TFormMain::CloseForTermination);
    mainWindow.show();
    return QApplication::exec();
}
