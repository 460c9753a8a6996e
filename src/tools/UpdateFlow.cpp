/*
 * Drives one update check at a time. UpdateCheck reads the published version, and VersionRead
 * compares it with the running program and asks whether to download. UpdateCheck then saves the
 * zip while a progress dialog shows the transfer. A run ends through SetRunning(false), called
 * from VersionRead, Fail, Downloaded or CancelDownload, which emits RunningChanged. A quiet run
 * shows messages only once a download has begun, and Abandon marks the flow so an answer to a
 * question still open is not acted on.
 */
#include "tools/UpdateFlow.h"

#include "core/MakerSite.h"
#include "core/TQVAppInfo.h"
#include "core/UpdateCheck.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"

#include <QDir>

UpdateFlow::UpdateFlow(Prompts& prompts, Shell& shell, const TQVAppInfo& appInfo, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_shell(shell), m_appInfo(appInfo), m_check(new UpdateCheck(this))
{
    m_check->setObjectName("UpdateCheck");
    connect(m_check, &UpdateCheck::VersionRead, this, &UpdateFlow::VersionRead);
    connect(m_check, &UpdateCheck::Downloaded, this, &UpdateFlow::Downloaded);
    connect(m_check, &UpdateCheck::Failed, this, &UpdateFlow::CheckFailed);
    connect(m_check, &UpdateCheck::DownloadProgress, this, [this](qint64 received, qint64 total) {
        // The progress dialog may already be gone after Fail or Abandon, so progress is passed on
        // only while it exists.
        if (m_progress)
            m_progress->setProgress(received, total);
    });
}

void UpdateFlow::Start(bool quiet)
{
    // A second Start during a run is ignored.
    if (m_running)
        return;
    m_quiet = quiet;
    // Each run begins in the checking phase, which sets the wording of a failure in CheckFailed.
    m_downloading = false;
    SetRunning(true);
    m_check->Check(m_appInfo.ProductName());
}

void UpdateFlow::Abandon()
{
    m_abandoned = true;
    // The check is cancelled only while a run is in progress.
    if (m_running)
        m_check->Cancel();
    m_progress.reset();
}

void UpdateFlow::VersionRead(const PublishedVersion& version)
{
    const QString caption = m_appInfo.ProductName();
    if (!version.IsValid()) {
        Fail(tr("The update server names no valid version: %1"),
             tr("%1: no valid version of %2 in it")
                 .arg(UpdateCheck::VersionFileUrl(m_check->Server).toDisplayString(), caption));
        return;
    }
    if (m_appInfo.IsNewerVersion(version.Main, version.Sub, version.Release, version.Build)) {
        const QString question =
            QStringLiteral("New DIZovudiDaraved version \"%1\" available! Do you want to "
                           "download the new version?")
                .arg(version.Text());
        const Prompts::Button answer =
            m_prompts.message(caption, question, Prompts::Icon::None, Prompts::Yes | Prompts::No);
        if (m_abandoned) {
            // The question's loop saw the program end: the answer is no one's to act on.
        } else if (answer != Prompts::Yes) {
            m_shell.openUrl(MakerSite::HomePage());
        } else if (!version.DownloadURL.isEmpty()) {
            m_downloading = true;
            m_progress = m_prompts.progress(caption, tr("Downloading the new version of %1 ...").arg(caption),
                                            [this] { CancelDownload(); });
            m_check->Download(QUrl(version.DownloadURL, QUrl::StrictMode),
                              QDir(UpdateCheck::DownloadFolder()).filePath(caption + QStringLiteral(".zip")));
            return;
        }
    } else if (!m_quiet) {
        m_prompts.message(caption,
                          QStringLiteral("Current DIZovudiDaraved version \"%1\" is up to date!")
                              .arg(m_appInfo.ProductVersion()),
                          Prompts::Icon::None, Prompts::Ok);
    }
    SetRunning(false);
}

void UpdateFlow::CheckFailed(const QString& error)
{
    // One handler covers both phases, and m_downloading picks the message.
    Fail(m_downloading ? tr("The new version could not be downloaded: %1")
                       : tr("Could not reach the update server: %1"),
         error);
}

// message carries %1 for the error: "Could not reach the update server: %1" with error "timeout"
// reads "Could not reach the update server: timeout".
void UpdateFlow::Fail(const QString& message, const QString& error)
{
    m_progress.reset();
    // The check at start stays quiet, as a current program would; the log keeps the reason.
    if (m_downloading || !m_quiet)
        m_prompts.error(m_appInfo.ProductName(), message.arg(error));
    // Failed is emitted even when no message is shown.
    emit Failed(error);
    SetRunning(false);
}

void UpdateFlow::Downloaded(const QString& path)
{
    m_progress.reset();
    m_prompts.information(m_appInfo.ProductName(),
                          tr("The new version was saved as \"%1\".").arg(QDir::toNativeSeparators(path)));
    SetRunning(false);
}

void UpdateFlow::CancelDownload()
{
    // The partial zip goes with the transfer; an earlier zip stays as it was.
    m_check->Cancel();
    m_progress.reset();
    SetRunning(false);
}

void UpdateFlow::SetRunning(bool running)
{
    m_running = running;
    // RunningChanged is emitted on every call, even when the value did not change.
    emit RunningChanged(running);
}
