#include "session/TFrameRDP.h"

#include "session/FreeRdpClientControl.h"
#include "session/TRdpClientSettings.h"

#include <QVBoxLayout>

namespace {

TFrameRDP::ControlFactory& controlFactory()
{
    static TFrameRDP::ControlFactory factory;
    return factory;
}

} // namespace

void TFrameRDP::SetControlFactory(ControlFactory factory)
{
    controlFactory() = std::move(factory);
}

TFrameRDP* TFrameRDP::Create(QWidget* parent)
{
    const ControlFactory& factory = controlFactory();
    std::unique_ptr<TRdpClientControl> control =
        factory ? factory(nullptr) : FreeRdpClientControl::create(nullptr);
    if (!control)
        return nullptr;
    auto* frame = new TFrameRDP(std::move(control), parent);
    if (parent) {
        if (!parent->layout()) {
            auto* layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(frame);
    }
    return frame;
}

TFrameRDP::TFrameRDP(std::unique_ptr<TRdpClientControl> control, QWidget* parent)
    : QWidget(parent), m_control(control.release())
{
    setObjectName(QStringLiteral("FrameRDP"));
    m_control->setObjectName(QStringLiteral("MsRdpClient"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_control);
    setFocusProxy(m_control);
    forwardEvents();
}

bool TFrameRDP::Configure(const TRDPFile& file, QString* failedSetting)
{
    const QString failed = ApplyRDPFile(file, m_control->Settings());
    if (failedSetting)
        *failedSetting = failed;
    return failed.isEmpty();
}

void TFrameRDP::forwardEvents()
{
    using C = TRdpClientControl;
    connect(m_control, &C::OnConnecting, this, &TFrameRDP::OnConnecting);
    connect(m_control, &C::OnConnected, this, &TFrameRDP::OnConnected);
    connect(m_control, &C::OnLoginComplete, this, &TFrameRDP::OnLoginComplete);
    connect(m_control, &C::OnDisconnected, this, &TFrameRDP::OnDisconnected);
    connect(m_control, &C::OnEnterFullScreenMode, this, &TFrameRDP::OnEnterFullScreenMode);
    connect(m_control, &C::OnLeaveFullScreenMode, this, &TFrameRDP::OnLeaveFullScreenMode);
    connect(m_control, &C::OnChannelReceivedData, this, &TFrameRDP::OnChannelReceivedData);
    connect(m_control, &C::OnRequestGoFullScreen, this, &TFrameRDP::OnRequestGoFullScreen);
    connect(m_control, &C::OnRequestLeaveFullScreen, this, &TFrameRDP::OnRequestLeaveFullScreen);
    connect(m_control, &C::OnFatalError, this, &TFrameRDP::OnFatalError);
    connect(m_control, &C::OnWarning, this, &TFrameRDP::OnWarning);
    connect(m_control, &C::OnRemoteDesktopSizeChange, this, &TFrameRDP::OnRemoteDesktopSizeChange);
    connect(m_control, &C::OnIdleTimeoutNotification, this, &TFrameRDP::OnIdleTimeoutNotification);
    connect(m_control, &C::OnRequestContainerMinimize, this, &TFrameRDP::OnRequestContainerMinimize);
    connect(m_control, &C::OnConfirmClose, this, &TFrameRDP::OnConfirmClose);
    connect(m_control, &C::OnReceivedTSPublicKey, this, &TFrameRDP::OnReceivedTSPublicKey);
    connect(m_control, &C::OnAutoReconnecting, this, &TFrameRDP::OnAutoReconnecting);
    connect(m_control, &C::OnAuthenticationWarningDisplayed, this,
            &TFrameRDP::OnAuthenticationWarningDisplayed);
    connect(m_control, &C::OnAuthenticationWarningDismissed, this,
            &TFrameRDP::OnAuthenticationWarningDismissed);
    connect(m_control, &C::OnRemoteProgramResult, this, &TFrameRDP::OnRemoteProgramResult);
    connect(m_control, &C::OnRemoteProgramDisplayed, this, &TFrameRDP::OnRemoteProgramDisplayed);
    connect(m_control, &C::OnLogonError, this, &TFrameRDP::OnLogonError);
    connect(m_control, &C::OnFocusReleased, this, &TFrameRDP::OnFocusReleased);
    connect(m_control, &C::OnUserNameAcquired, this, &TFrameRDP::OnUserNameAcquired);
    connect(m_control, &C::OnEnter, this, &TFrameRDP::OnEnter);
    connect(m_control, &C::OnExit, this, &TFrameRDP::OnExit);
}
