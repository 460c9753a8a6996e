#pragma once

#include "session/SessionManager.h"
#include "session/TRdpClientControl.h"

#include <QList>
#include <QPointer>

// A scripted client control: records what the program asks of it and lets the test play the
// control's events. Connect emits OnConnecting and, unless told otherwise, nothing more; the test
// emits the rest (all signals are public) or calls the helpers below.
class FakeRdpClientControl : public TRdpClientControl
{
    Q_OBJECT

public:
    explicit FakeRdpClientControl(QWidget* parent = nullptr) : TRdpClientControl(parent) {}

    // Makes fakes for a session manager: factory() hands them out while the installation lives;
    // each new fake is appended to created. With failCreation the factory makes no control at all.
    struct Installation
    {
        Installation() = default;
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;
        SessionManager::ControlFactory factory();
        QList<QPointer<FakeRdpClientControl>> created;
        bool failCreation = false;
    };

    // Script: whether Connect succeeds; whether Connect also reports Connected at once; whether
    // the engine hangs, so that Disconnect and CancelTimedOut report nothing until Abandon.
    bool connectSucceeds = true;
    bool connectsImmediately = false;
    bool stuck = false;

    // Record.
    int connectCalls = 0;
    int disconnectCalls = 0;
    int cancelTimedOutCalls = 0;
    QList<int> abandonReasons;
    QList<TRdpClientSettings> settingsAtConnect;

    bool Connect(QString* error = nullptr) override;
    // Reports OnDisconnected(1) from the event loop, as the real control does.
    void Disconnect() override;
    void CancelTimedOut() override;
    void Abandon(int reason) override;
    State state() const override { return m_state; }
    bool FullScreen() const override { return m_fullScreen; }
    void SetFullScreen(bool fullScreen) override;
    bool CreateVirtualChannels(const QStringList& names) override;
    bool SendOnVirtualChannel(const QString& name, const QByteArray& data) override;
    // Records the request; with displayControl the desktop takes the size at once.
    bool FitDesktopTo(QSize viewSize) override;

    // Plays the server's side; a connected session shows a desktop of the given size.
    void reportConnected(QSize desktop = QSize(1024, 768));
    void reportDisconnected(int reason);

    bool displayControl = false; // the server offers the display control channel
    QList<QSize> fitRequests;

    QStringList channels;
    QList<QPair<QString, QByteArray>> sentOnChannels;

private:
    State m_state = State::Idle;
    bool m_fullScreen = false;
};
