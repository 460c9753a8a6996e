#include "session/TFrameRDP.h"

#include "session/TRdpClientSettings.h"

#include <QVBoxLayout>

TFrameRDP::TFrameRDP(std::unique_ptr<TRdpClientControl> control, QWidget* parent)
    : QWidget(parent), m_control(control.release())
{
    setObjectName(QStringLiteral("FrameRDP"));
    m_control->setObjectName(QStringLiteral("MsRdpClient"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_control);
    setFocusProxy(m_control);
}

bool TFrameRDP::Configure(const TRDPFile& file, QString* failedSetting)
{
    const QString failed = ApplyRDPFile(file, m_control->Settings());
    if (failedSetting)
        *failedSetting = failed;
    return failed.isEmpty();
}
