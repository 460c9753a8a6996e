#include "session/TRdpClientControl.h"

#include "core/DesktopView.h"

void TRdpClientControl::SetRemoteDesktopSize(QSize size)
{
    m_remoteDesktopSize = size;
    // The view around the control shows scroll bars while the control is larger than the view.
    setMinimumSize(DesktopView::minimumViewSize(size, m_settings.SmartSizing, devicePixelRatio()));
    update();
}
