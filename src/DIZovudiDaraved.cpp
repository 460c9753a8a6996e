#include "app/TFormMain.h"
#include "app/TFormSession.h"
#include "core/CommandLine.h"
#include "core/TQVAppInfo.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"
#include "platform/TerminationSignals.h"
#include "session/FreeRdpClientControl.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// The catalogue's window, with its settings, tree and tabs.
int RunCatalogue(Prompts& prompts)
{
    DesktopShell desktop;
    TFormMain mainWindow(prompts, desktop);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainWindow,
                     &TFormMain::CloseForTermination);
    mainWindow.show();
    return QApplication::exec();
} // the settings are saved and every session is ended or given up

// One connection file in a window of its own; the catalogue and its settings stay untouched.
int RunSingleSession(Prompts& prompts, const QString& file)
{
    TFormSession window(prompts);
    QString error;
    if (!window.Open(file, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        prompts.error(TQVAppInfo().ProductName(), error);
        return 1;
    }
    TerminationSignals termination; // from here on a SIGTERM ends the session the normal way
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window, &QWidget::close);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DIZovudiDaraved"));
    QApplication::setApplicationDisplayName(QStringLiteral("DIZovudiDaraved"));
    QApplication::setApplicationVersion(TQVAppInfo().VersionAsString());
    QApplication::setDesktopFileName(QStringLiteral("dizovudidaraved"));

    const CommandLine command = CommandLine::Parse(QApplication::arguments());
    QtPrompts prompts;
    int result = 0;
    switch (command.mode) {
    case CommandLine::Mode::Help:
        std::fputs(qPrintable(command.help), stdout);
        return 0;
    case CommandLine::Mode::Version:
        std::printf("%s %s\n", qPrintable(QApplication::applicationName()),
                    qPrintable(QApplication::applicationVersion()));
        return 0;
    case CommandLine::Mode::Error:
        std::fprintf(stderr, "%s\n\n%s", qPrintable(command.error), qPrintable(command.help));
        return 2;
    case CommandLine::Mode::SingleSession:
        result = RunSingleSession(prompts, command.file);
        break;
    case CommandLine::Mode::Catalogue:
        result = RunCatalogue(prompts);
        break;
    }
    // A session's worker may still be ending; the RDP engine's libraries are torn down after main.
    // One that does not finish in time would run into them: leave without running their exit code.
    if (!FreeRdpClientControl::JoinEndingSessions(std::chrono::seconds(3))) {
        std::fflush(nullptr);
        _exit(result);
    }
    return result;
}
