#pragma once

// The main window's status bar: the selected server's connect time and its file, and what became
// of the last connect that failed.
//
//   design name                member
//   StatusBar                  the bar itself
//   StatusBarPanel0            m_connectTime
//   StatusBarPanel1            m_file
//   StatusBarConnectFailure    m_connectFailure, made the first time a connect starts or fails

#include <QStatusBar>

class ElidedLabel;
class QLabel;
class TQVRDElement;

class MainStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit MainStatusBar(QWidget* parent);

    // The connect state of the selected server; the part hides while none is selected.
    void showConnectTime(const TQVRDElement* selected);
    // The file of the selected node's server; empty for a folder or nothing.
    void showFile(const QString& fileName);
    // Why the last connect failed; empty once another one starts.
    void showConnectFailure(const QString& text);

private:
    QLabel* m_connectTime = nullptr;
    QLabel* m_file = nullptr;
    ElidedLabel* m_connectFailure = nullptr;
};
