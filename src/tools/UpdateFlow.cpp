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
}

void UpdateFlow::Start(bool quiet)
{
    if (m_running)
        return;
    m_quiet = quiet;
    m_downloading = false;
    SetRunning(true);
    m_check->Check(m_appInfo.ProductName());
}

void UpdateFlow::VersionRead(const PublishedVersion& version)
{
    const QString caption = m_appInfo.ProductName();
    if (m_appInfo.IsNewerVersion(version.Main, version.Sub, version.Release, version.Build)) {
        const QString question =
            QStringLiteral("New DIZovudiDaraved version \"%1\" available! Do you want to "
                           "download the new version?")
                .arg(version.Text());
        if (m_prompts.message(caption, question, Prompts::Icon::None, Prompts::Yes | Prompts::No) !=
            Prompts::Yes) {
            m_shell.openUrl(MakerSite::HomePage());
        } else if (!version.DownloadURL.isEmpty()) {
            m_downloading = true;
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
    // A version file that cannot be read says nothing, as a current program would at start; the
    // log keeps the reason. A download the user asked for reports its failure.
    if (m_downloading)
        m_prompts.error(m_appInfo.ProductName(),
                        tr("The new version could not be downloaded: %1").arg(error));
    emit Failed(error);
    SetRunning(false);
}

void UpdateFlow::Downloaded(const QString& path)
{
    m_prompts.information(m_appInfo.ProductName(),
                          tr("The new version was saved as \"%1\".").arg(QDir::toNativeSeparators(path)));
    SetRunning(false);
}

void UpdateFlow::SetRunning(bool running)
{
    m_running = running;
    emit RunningChanged(running);
}
