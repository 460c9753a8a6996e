// "Reopen the sessions that were open at close": the open sessions' files are stored at close,
// in tab order, and connected again at the next start.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "core/Catalogue.h"
#include "model/TQVRDElement.h"

#include <QCheckBox>
#include <QTabWidget>

#include <utility>

namespace {

bool reopens(const QObject& window)
{
    const auto* option = window.findChild<QCheckBox*>(QStringLiteral("CheckBoxReopenSessions"));
    return option && option->isChecked();
}

} // namespace

void TFormMain::StoreOpenSessions()
{
    m_settings.OpenSessions.clear();
    if (!reopens(*this) || !m_catalogue)
        return;
    for (int i = 0; i < TabContainerDockSiteMain->count(); ++i) {
        const TQVRDElement* element = FindByDockPanel(TabContainerDockSiteMain->widget(i));
        if (element && (element->Connected || element->Connecting))
            m_settings.OpenSessions.append(element->FileName);
    }
}

void TFormMain::ReopenSessions()
{
    const QStringList files = std::exchange(m_settings.OpenSessions, {});
    if (!reopens(*this))
        return;
    for (const QString& file : files) {
        if (TQVRDElement* element = m_catalogue->FindByFile(file))
            SelectAndConnect(element);
        else
            AddLogEntry(QString(), tr("Not reopened: \"%1\" is gone").arg(file), LogType::Warning, QString());
    }
}
