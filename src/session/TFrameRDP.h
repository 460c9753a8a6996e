#pragma once

#include "session/TRdpClientControl.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class TRDPFile;

// The frame of one session tab: fills its parent (the session's tab page) and holds the client
// control `MsRdpClient`, 2 pixels in from each edge (the border shows the server's colour tag), inside a view
// that scrolls when the remote desktop is larger than the tab. Over the picture it shows what the session is
// doing: "Connecting to <name> …" with a Cancel button while it connects, the attempt while it reconnects.
// Its control reports the session's events. In full screen the view moves to a window of its own that covers
// the screen, where it scrolls or scales by the same rules, and comes back when full screen ends.
// Lives on the GUI thread; its signals are emitted there.
class TFrameRDP : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Border = 2;
    // How long the size of the view has to stay put before the remote desktop follows it.
    static constexpr int FitDelay = 200;

    TFrameRDP(std::unique_ptr<TRdpClientControl> control, QWidget* parent = nullptr);

    TRdpClientControl* MsRdpClient() const { return m_control; }
    // The space a frame filling a page of this size gives the remote desktop.
    static QSize ViewSizeFor(QSize page) { return page - QSize(2 * Border, 2 * Border); }

    // The 24 settings of the connection file, in the control's order. Stops at the first value the
    // control rejects (the settings before it stay in effect) and names it in failedSetting.
    bool Configure(const TRDPFile& file, QString* failedSetting = nullptr);
    bool Connect(QString* error = nullptr) { return m_control->Connect(error); }
    void Disconnect() { m_control->Disconnect(); }
    bool FullScreen() const { return m_control->FullScreen(); }
    void SetFullScreen(bool fullScreen) { m_control->SetFullScreen(fullScreen); }
    // "Full screen on all monitors" for the next connect: the session is full screen and announces
    // the local screens as its monitors; its full-screen window covers them all.
    void SetFullScreenOnAllMonitors(bool on);
    // The full-screen window that holds the view while the session is full screen; else nullptr.
    QWidget* FullScreenWindow() const { return m_fullScreenWindow; }

    // The name the notices call the session by; the server's address when none is set.
    void SetSessionName(const QString& name) { m_name = name; }
    // Whether the last attempt ended before it was connected (failed or cancelled).
    bool ConnectFailed() const { return m_connectFailed; }
    // The server's colour tag, drawn as the border around the view; an invalid colour for none.
    void SetTagColour(const QColor& colour);
    QColor TagColour() const { return m_tagColour; }

signals:
    // The user pressed Cancel while the session was connecting.
    void CancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString sessionName() const;
    void showNotice(const QString& text, bool cancellable);
    void hideNotice();
    void placeNotice();
    void fitDesktop();
    // The screens a full-screen session covers, in the window system's coordinates, when it
    // announces several monitors; empty for one screen.
    QRect monitorsArea() const;
    void showViewFullScreen();
    void showViewInFrame();
    // Puts the view, and the notice over it, into holder's layout.
    void moveViewTo(QWidget* holder);

    TRdpClientControl* m_control; // in the view
    QScrollArea* m_view;
    QWidget* m_fullScreenWindow = nullptr; // a child window of this frame, while full screen
    QPoint m_scrolledInFrame;              // where the view was scrolled to before full screen
    QWidget* m_notice;
    QLabel* m_noticeText;
    QPushButton* m_cancel;
    QTimer m_fitTimer;
    QString m_name;
    QColor m_tagColour;
    int m_reconnectAttempt = 0;
    bool m_connecting = false;
    bool m_connectFailed = false;
};
