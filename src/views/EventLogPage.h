#pragma once

// The "Log" page: the event log, newest entry first, above it the event filter that folds.
//
//   design name                          member
//   SplitterLog                          the splitter between the filter and the log
//   PanelLog                             m_filterPanel (a plain QWidget: qvrdps.ini keeps its height)
//   LabelLogEvents                       m_filterTitle (a click folds the filter like its button)
//   SpeedButtonLogEvent                  m_foldButton, bound to acLogEvent
//   acLogEvent                           m_foldAction
//   CheckListBoxLogEvents                m_filter
//   pomLogEvents                         m_filterMenu
//   Selectall1, Selectnone1, Selectreverse1   m_tickAll, m_tickNone, m_tickInverted
//   ListViewLog                          m_log

#include "core/LogType.h"

#include <QObject>

class LogEventList;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class TPropertiesStore;
struct AppSettings;

class EventLogPage : public QObject
{
    Q_OBJECT

public:
    // The widgets are laid out in page; the action and the menu belong to owner (the window).
    EventLogPage(QWidget* page, QWidget* owner);

    // The filter shows the settings' events from now on; settings outlive the page.
    void bind(AppSettings& settings);
    // The filter panel's height in qvrdps.ini.
    void registerStoredProperties(TPropertiesStore& store);
    // Start-up is through: the fold button shows the stored height, and the filter fits its columns.
    void finishStartup();

    void addEntry(const QString& server, const QString& message, LogType type, const QString& details);

public slots:
    // Folds the filter to its title row, or opens it again.
    void toggleFilter();

signals:
    void entryAdded(const QString& server, const QString& message, LogType type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_filterPanel = nullptr;
    QLabel* m_filterTitle = nullptr;
    QToolButton* m_foldButton = nullptr;
    QAction* m_foldAction = nullptr;
    LogEventList* m_filter = nullptr;
    QMenu* m_filterMenu = nullptr;
    QAction* m_tickAll = nullptr;
    QAction* m_tickNone = nullptr;
    QAction* m_tickInverted = nullptr;
    QTreeWidget* m_log = nullptr;
    bool m_started = false;
};
