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
}

bool TFrameRDP::Configure(const TRDPFile& file, QString* failedSetting)
{
    const QString failed = ApplyRDPFile(file, m_control->Settings());
    if (failedSetting)
        *failedSetting = failed;
    return failed.isEmpty();
}
