#pragma once

#include "core/SessionEvent.h"
#include "session/SessionManager.h"

#include <QMainWindow>
#include <memory>

class PasswordStore;
class QLabel;
class Prompts;
class TQVRDElement;

// A window of its own for one connection file given on the command line: the session fills it
// and the status bar says how it goes. It reads nothing of the catalogue and writes no settings
// file; only a certificate the user trusts goes to the shared known_hosts2. GUI thread only.
class TFormSession : public QMainWindow
{
    Q_OBJECT

public:
    // controls makes the session's client control (empty: the FreeRDP one).
    explicit TFormSession(Prompts& prompts, SessionManager::ControlFactory controls = {});
    ~TFormSession() override;

    // Reads fileName and starts its session; false with the reason when the file cannot be read,
    // names no server, or the session cannot be started.
    bool Open(const QString& fileName, QString* error);

    TQVRDElement* element() const { return m_element.get(); }
    // Where the session remembers its logon, under the file's absolute path; call before Open.
    // The store outlives the window.
    void SetPasswordStore(PasswordStore* store);
    SessionManager& sessions() { return *m_sessions; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HandleSessionEvent(SessionEvent event, int value);
    // Keeps the whole window, frame and status bar, on its screen's available area.
    void FitOnScreen();

    std::unique_ptr<SessionManager> m_sessions;
    std::unique_ptr<TQVRDElement> m_element;
    QWidget* m_page = nullptr; // holds the session's frame
    QLabel* m_status = nullptr;
    bool m_fitted = false; // fitted on the screen once its frame was known
};
