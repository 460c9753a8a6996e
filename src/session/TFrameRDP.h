#pragma once

#include "session/TRdpClientControl.h"

#include <QWidget>
#include <memory>

class TRDPFile;

// The frame of one session tab: fills its parent (the session's tab page) and holds the client
// control `MsRdpClient`, 2 pixels in from each edge. Its control reports the session's events.
// Lives on the GUI thread; its signals are emitted there.
class TFrameRDP : public QWidget
{
    Q_OBJECT

public:
    TFrameRDP(std::unique_ptr<TRdpClientControl> control, QWidget* parent = nullptr);

    TRdpClientControl* MsRdpClient() const { return m_control; }

    // The 24 settings of the connection file, in the control's order. Stops at the first value the
    // control rejects (the settings before it stay in effect) and names it in failedSetting.
    bool Configure(const TRDPFile& file, QString* failedSetting = nullptr);
    bool Connect(QString* error = nullptr) { return m_control->Connect(error); }
    void Disconnect() { m_control->Disconnect(); }
    bool FullScreen() const { return m_control->FullScreen(); }
    void SetFullScreen(bool fullScreen) { m_control->SetFullScreen(fullScreen); }

private:
    TRdpClientControl* m_control; // child of the frame
};
