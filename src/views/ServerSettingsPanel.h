#pragma once

// The "Connections Settings" panel: the settings of the server last shown, its Save button, and
// the credentials group's remembered-password row.
//
//   design name                          member
//   ImageConnSettings                    the panel's picture, beside m_name
//   LabelName                            m_name
//   FrameServer                          m_frame
//   BitBtnSaveConnSettings               m_save
//   LabelPasswordStored,                 m_frame's password row; its state is read here
//   ButtonForgetPassword                 (showPassword()), a click emits forgetPasswordRequested()
//
// The panel keeps showing its server while the tree moves on (the window shows another only
// while the panel is docked). It asks the keyring through the PasswordKeeper and reads the row
// again whenever the keeper says the shown server's secret changed.

#include <QObject>
#include <QString>

class PasswordKeeper;
class QDockWidget;
class QLabel;
class QPushButton;
class QWidget;
class TFrameServer;
class TQVRDElement;

class ServerSettingsPanel : public QObject
{
    Q_OBJECT

public:
    // The widgets are made in dock, as its content, so the properties store names them from the
    // window as before; the panel lives as long as they do.
    explicit ServerSettingsPanel(QDockWidget* dock);

    QWidget* widget() const;
    // Where the password row asks; none hides the row.
    void setPasswordKeeper(PasswordKeeper* keeper);

    // Shows element's settings, name and password row.
    void showElement(TQVRDElement* element);
    // The shown server again, as its file now holds it; edits not saved are dropped.
    void reshow();
    // The same after the file changed elsewhere, unless the user has edits not saved yet: those
    // stay, and their save merges them onto the file as it is then.
    void reshowUnlessEdited();
    TQVRDElement* shownElement() const;
    // The shown server's file is about to go: nothing keeps a pointer to it.
    void forgetElement(const TQVRDElement* element);
    // element was renamed: the panel names it anew when it shows it.
    void showRenamed(const TQVRDElement* element);
    // Writes what the controls hold into element (a Save).
    void storeTo(TQVRDElement* element) const;
    // "Edit Server": the "Common" page with the name box focused.
    void startEditing();
    // "Auto Expand" is chosen: a session takes the size of its tab.
    bool autoExpand() const;
    void setDebugMode(bool on);

signals:
    // Save of the shown server: oldName is its name as last shown, newName the one typed.
    void saveRequested(const QString& fileName, const QString& oldName, const QString& newName);
    void forgetPasswordRequested(const QString& fileName);

private:
    void showPassword();
    void passwordChanged(const QString& key);

    QWidget* m_content = nullptr;
    QLabel* m_name = nullptr;
    TFrameServer* m_frame = nullptr;
    QPushButton* m_save = nullptr;
    PasswordKeeper* m_passwords = nullptr;
};
