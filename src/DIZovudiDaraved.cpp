#include "app/TFormMain.h"
#include "app/TFormSession.h"
#include "core/CommandLine.h"
#include "core/KeyringPasswordStore.h"
#include "core/SingleInstance.h"
#include "core/TQVAppInfo.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"
#include "platform/TerminationSignals.h"
#include "session/FreeRdpClientControl.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// The catalogue's window, with its settings, tree and tabs.
int RunCatalogue(Prompts& prompts, PasswordStore& passwords)
{
    // A second window on this start folder would write its settings over the first one's at the
    // close: the running window comes to the front instead.
    SingleInstance instance(TQVAppInfo::StartDir());
    if (!instance.Claim()) {
        std::fprintf(stderr, "%s already runs on %s; its window was brought to the front.\n",
                     qPrintable(TQVAppInfo().ProductName()), qPrintable(TQVAppInfo::StartDir()));
        return 0;
    }
    // Made before the window and so gone only after it: a second signal while the window saves its
    // settings finds the handler still there and changes nothing.
    std::optional<TerminationSignals> termination;
    // The window ends the program when it closes, and a termination signal does; nothing else may.
    // Qt's own rules would also end it when a dialog without a parent closes, or a queued job lets
    // go of the event loop, while the window is in the tray and only sessions in windows of their
    // own show (they do not count as windows that keep a program alive).
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
    DesktopShell desktop;
    TFormMain mainWindow(prompts, desktop);
    mainWindow.SetPasswordStore(&passwords);
    termination.emplace();
    QObject::connect(&*termination, &TerminationSignals::terminationRequested, &mainWindow, [&mainWindow] {
        mainWindow.CloseForTermination();
        // Every loop ends, nested ones included; the window tears down when it is destroyed below.
        QCoreApplication::exit(0);
    });
    QObject::connect(&instance, &SingleInstance::activationRequested, &mainWindow, [&mainWindow] {
        mainWindow.show();
        mainWindow.setWindowState((mainWindow.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        mainWindow.raise();
        mainWindow.activateWindow();
    });
    mainWindow.show();
    return QApplication::exec();
} // the settings are saved and every session is ended or given up

// One connection file in a window of its own; the catalogue and its settings stay untouched.
int RunSingleSession(Prompts& prompts, PasswordStore& passwords, const QString& file)
{
    TFormSession window(prompts);
    window.SetPasswordStore(&passwords);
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

// Help and version need no display: they are answered before the GUI application exists, so they
// work in an ssh shell too.
std::optional<int> AnswerWithoutDisplay(int argc, char* argv[])
{
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationVersion(TQVAppInfo().VersionAsString());
    const CommandLine command = CommandLine::Parse(QCoreApplication::arguments());
    switch (command.mode) {
    case CommandLine::Mode::Help:
        std::fputs(qPrintable(command.help), stdout);
        return 0;
    case CommandLine::Mode::Version:
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    default:
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("DIZovudiDaraved"));
    if (const std::optional<int> answered = AnswerWithoutDisplay(argc, argv))
        return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("DIZovudiDaraved"));
    QApplication::setApplicationVersion(TQVAppInfo().VersionAsString());
    QApplication::setDesktopFileName(QStringLiteral("dizovudidaraved"));

    // Parsed again: the GUI application has taken its own options (-platform and the like) out.
    const CommandLine command = CommandLine::Parse(QApplication::arguments());
    QtPrompts prompts;
    KeyringPasswordStore passwords;
    int result = 0;
    switch (command.mode) {
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
        break;
    case CommandLine::Mode::Error:
        std::fprintf(stderr, "%s\n\n%s", qPrintable(command.error), qPrintable(command.help));
        return 2;
    case CommandLine::Mode::SingleSession:
        result = RunSingleSession(prompts, passwords, command.file);
        break;
    case CommandLine::Mode::Catalogue:
        result = RunCatalogue(prompts, passwords);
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
