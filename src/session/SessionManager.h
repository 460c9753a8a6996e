#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class PasswordStore;
class QWidget;
class SessionPrompts;
class TFrameRDP;
class TQVRDElement;
class TRdpClientControl;

// The sessions of the program: one per element that was opened, holding the element's frame and
// client control and the session's clocks. Every event of a control first changes its element's
// status (connecting, connected, status picture, connect time), then reaches the element's
// receiver as a SessionEvent. The manager ends an attempt that takes longer than the control's
// overallConnectionTimeout, reports IdleTimeoutNotification after MinutesToIdleTimeout without
// input, and gives up on an engine that has not let go AbandonAfter() after a disconnect or a
// timeout. A frame belongs to the page it fills; closing that page ends its session here.
// GUI thread only.
class SessionManager : public QObject
{
    Q_OBJECT

public:
    // Makes the client control of a new session. Returns nullptr when none can be made.
    using ControlFactory = std::function<std::unique_ptr<TRdpClientControl>(QWidget* parent)>;

    // An empty factory makes FreeRDP controls, which ask prompts for logons and certificates.
    explicit SessionManager(SessionPrompts& prompts, ControlFactory factory = {}, QObject* parent = nullptr);
    ~SessionManager() override;

    // Makes the element's session frame inside page, filling it. Returns nullptr, and leaves page
    // untouched, when no client control can be made; the caller tells the user.
    TFrameRDP* Open(TQVRDElement* element, QWidget* page);
    // The element's frame; nullptr when it has no session.
    TFrameRDP* Frame(const TQVRDElement* element) const;
    // Configures the control from the element's file and connects; false with the reason when a
    // setting is refused or the connection cannot be started.
    bool Connect(TQVRDElement* element, QString* error = nullptr);
    void Disconnect(TQVRDElement* element);
    // The element's next Connect is full screen on all monitors ("Full screen on all monitors");
    // the connects after it follow its file again.
    void SetAllMonitorsOnce(const TQVRDElement* element) { m_allMonitorsOnce.insert(element); }
    // Forgets the element's session, as when the element leaves the catalogue.
    void Forget(const TQVRDElement* element);

    // The folder "Drives" shares with every session connected from now on; empty: the download
    // folder.
    QString SharedFolder() const { return m_sharedFolder; }
    void SetSharedFolder(const QString& folder) { m_sharedFolder = folder; }

    // Where sessions connected from now on remember their logons, and each element's key there
    // (see PasswordStore::KeyFor); without a store every logon is asked for. The store outlives
    // the manager.
    using PasswordKey = std::function<QString(const TQVRDElement* element)>;
    void SetPasswordStore(PasswordStore* store, PasswordKey key)
    {
        m_passwordStore = store;
        m_passwordKey = std::move(key);
    }
    PasswordStore* passwordStore() const { return m_passwordStore; }

    // How long a disconnect may take before the manager stops waiting for the engine; tests
    // shorten it.
    int AbandonAfter() const { return m_abandonAfter; }
    void SetAbandonAfter(int milliseconds) { m_abandonAfter = milliseconds; }

private:
    class Session;

    void Route(TQVRDElement* element, TRdpClientControl* control, TFrameRDP* frame);
    void Watch(Session* session, TRdpClientControl* control);

    SessionPrompts& m_prompts;
    ControlFactory m_factory;
    QHash<const TQVRDElement*, QPointer<Session>> m_sessions;
    int m_abandonAfter = 3000;
    QString m_sharedFolder;
    QSet<const TQVRDElement*> m_allMonitorsOnce;
    PasswordStore* m_passwordStore = nullptr;
    PasswordKey m_passwordKey;
};
