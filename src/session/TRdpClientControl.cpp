#include "session/TRdpClientControl.h"

#include "core/DesktopView.h"

void TRdpClientControl::SetRemoteDesktopSize(QSize size)
{
    m_remoteDesktopSize = size;
    updateMinimumSize();
}

void TRdpClientControl::SetShrunkToScreen(bool shrunk)
{
    if (shrunk == m_shrunkToScreen)
        return;
    m_shrunkToScreen = shrunk;
    updateMinimumSize();
}

void TRdpClientControl::updateMinimumSize()
{
    // The view around the control shows scroll bars while the control is larger than the view.
    setMinimumSize(DesktopView::minimumViewSize(m_remoteDesktopSize, ScalesDesktop(), devicePixelRatio()));
    update();
}
