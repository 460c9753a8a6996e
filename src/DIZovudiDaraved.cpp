#include "app/Forms.h"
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
    setPrompts(&prompts);
    DesktopShell desktop;
    setShell(&desktop);

    int result = 0;
    {
        TFormMain mainWindow;
        CreateDialogs();
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                         &TFormMain::CloseForTermination);
        mainWindow.show();
        result = QApplication::exec();
        DestroyDialogs();
    }
    setShell(nullptr);
    setPrompts(nullptr);
    return result;
}
