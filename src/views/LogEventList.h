#pragma once

#include <QListWidget>

struct AppSettings;

// The event-log filter: one tickable entry per event name, run in columns. It shows the settings'
// filter and writes every tick back to them.
class LogEventList : public QListWidget
{
    Q_OBJECT

public:
    enum class Ticks
    {
        All,
        None,
        Invert
    };

    explicit LogEventList(QWidget* parent = nullptr);

    // Shows settings' filter from now on; settings outlive the list.
    void Bind(AppSettings& settings);
    // Fills the entries from the settings again.
    void Reload();
    void SetTicks(Ticks ticks);
    // One column per 200 pixels of width, each of equal width.
    void FitColumns();

private:
    AppSettings* m_settings = nullptr;
};
