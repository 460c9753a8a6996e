#pragma once

#include "platform/Prompts.h"

#include <QObject>
#include <QString>
#include <memory>

class Shell;
class TQVAppInfo;
class UpdateCheck;
struct PublishedVersion;

// The update check as the user meets it: the question when a newer version is published, the
// up-to-date message or why the check failed when the user asked, the home page when the download
// is declined, the download's progress with Cancel, and where the zip went or why it did not.
// Lives on the GUI thread.
class UpdateFlow : public QObject
{
    Q_OBJECT

public:
    UpdateFlow(Prompts& prompts, Shell& shell, const TQVAppInfo& appInfo, QObject* parent = nullptr);

    UpdateCheck& Check() { return *m_check; }
    bool Running() const { return m_running; }
    // quiet: nothing is said when the program is current or the version file cannot be read (the
    // check at start); a download the user agreed to reports either way. Does nothing while a
    // check runs.
    void Start(bool quiet);
    // The program is ending: a transfer stops, and an answer still to come starts nothing (no
    // browser, no download).
    void Abandon();

signals:
    void RunningChanged(bool running);
    // The version file could not be read or the zip not saved: for the event log.
    void Failed(const QString& error);

private:
    void VersionRead(const PublishedVersion& version);
    void CheckFailed(const QString& error);
    void Downloaded(const QString& path);
    void CancelDownload();
    // message: the user's text around %1, the reason; said unless the check is quiet.
    void Fail(const QString& message, const QString& error);
    void SetRunning(bool running);

    Prompts& m_prompts;
    Shell& m_shell;
    const TQVAppInfo& m_appInfo;
    UpdateCheck* m_check = nullptr;
    bool m_running = false;
    bool m_quiet = false;
    bool m_downloading = false;
    bool m_abandoned = false;
    std::unique_ptr<Prompts::Progress> m_progress; // while the zip comes in
};
