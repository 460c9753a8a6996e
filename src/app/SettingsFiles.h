#pragma once

// The window's two settings files: qvrd.ini (AppSettings, the window's place, the lists, the
// column widths and the settings panel's place), read key by key at start-up and written as a
// whole in the close step; and qvrdps.ini, the properties store of the controls. A file that is
// there but cannot be read is reported once at start and never written over.
//
//   design name                          member
//   LoadSettings, SaveSettings           apply(), save()
//   FillLastUsedMenu                     showLastUsed()
//   ReportCloseError                     reportCloseError()
//   RegisterStoredProperties             restoreProperties()
//
// GUI thread only.

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class AppSettings;
class EventLogPage;
class MainActions;
class OptionsPage;
class OverviewPage;
class Prompts;
class QDockWidget;
class QMainWindow;
class ServerListPanel;
class ServerLists;
class TIniFile;
class TPropertiesStore;
class UpdateCheck;

class SettingsFiles : public QObject
{
    Q_OBJECT

public:
    // The parts of the window whose state is stored; all belong to window.
    struct Window
    {
        QMainWindow& window;
        QDockWidget& serverDock;
        QDockWidget& settingsDock;
        MainActions& actions;
        OptionsPage& options;
        OverviewPage& overview;
        EventLogPage& eventLog;
        ServerLists& lists;
        ServerListPanel& favorites;
        ServerListPanel& mostRecentlyUsed;
    };
    // terminating: a termination signal is being served, so nobody may be there to answer a
    // message box.
    SettingsFiles(AppSettings& settings, TPropertiesStore& properties, Window window, Prompts& prompts,
                  std::function<bool()> terminating, QObject* parent);
    ~SettingsFiles() override;

    // qvrdps.ini: every stored control property registered (the panels are children of the window
    // by now, which names their sections) and restored.
    void restoreProperties(UpdateCheck& updateCheck);
    // qvrdps.ini written; a refused write is reported unless the file could not be read.
    void storeProperties();
    // qvrd.ini into the settings; the root folder they name servers below is set before.
    void read();
    // What the settings say of the window, once it shows: its place, the server tasks, column
    // widths, the log's filters, the last used servers and the settings panel's place.
    void apply();
    // The settings and the window's state written to qvrd.ini. A refused write is reported and
    // the close step goes on; false then.
    bool save();
    void showLastUsed();
    // The files that could not be read at start, in one message; nothing when all were read.
    void reportUnreadable();
    // A settings file that could not be written at close: a message box, or during a termination
    // the log and standard error.
    void reportCloseError(const QString& error);

private:
    AppSettings& m_settings;
    TPropertiesStore& m_properties;
    Window m_window;
    Prompts& m_prompts;
    std::function<bool()> m_terminating;
    std::unique_ptr<TIniFile> m_file;
    // Settings files that are there but could not be read at start; they are never overwritten.
    QStringList m_unreadable;
    bool m_propertiesUnreadable = false;
};
