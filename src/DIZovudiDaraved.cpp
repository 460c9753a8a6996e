#include "app/TFormMain.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"
#include "platform/TerminationSignals.h"
#include "session/FreeRdpClientControl.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DIZovudiDaraved"));
    QApplication::setApplicationDisplayName(QStringLiteral("DIZovudiDaraved"));

    QtPrompts prompts;
    DesktopShell desktop;
    int result = 0;
    {
        TFormMain mainWindow(prompts, desktop);
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                         &TFormMain::CloseForTermination);
        mainWindow.show();
        result = QApplication::exec();
    } // the settings are saved and every session is ended or given up
    // A session's worker may still be ending; the RDP engine's libraries are torn down after main.
    // One that does not finish in time would run into them: leave without running their exit code.
    if (!FreeRdpClientControl::JoinEndingSessions(std::chrono::seconds(3))) {
        std::fflush(nullptr);
        _exit(result);
    }
    return result;
}
