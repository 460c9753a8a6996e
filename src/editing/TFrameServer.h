#pragma once

#include <QSet>
#include <QWidget>

class ColourTagBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TQVRDElement;

// The six-page panel that shows and edits the settings of one server. It copies between its
// controls and an element's TRDPFile fields; loading, saving and renaming are the callers' work.
class TFrameServer : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameServer(QWidget* parent = nullptr);

    // In multi-edit mode the free-text boxes turn yellow while they hold text.
    bool MultiEditMode = false;

    void ShowElement(TQVRDElement* element);
    void ResetControls(bool multiEdit);
    // With onlyChanged, stores only the settings whose controls changed since the last
    // ShowElement or ResetControls; the server's other settings stay as they are.
    void StoreToElement(TQVRDElement* element, bool skipAddressAndAlias, bool onlyChanged = false);
    // The element last shown, which a save writes into; none after ForgetElement of it.
    TQVRDElement* ShownElement() const { return m_shownElement; }
    void ForgetElement(const TQVRDElement* element);
    // The settings changed since the last ShowElement or ResetControls, by their controls.
    bool IsChanged(const QObject* control) const { return m_changed.contains(control); }
    bool HasChanges() const { return !m_changed.isEmpty(); }
    // The shown server's file was read again with edits here not saved yet, which stay: the next
    // store makes them edits of the file as it was shown, so its save merges them onto the file as
    // it is now and asks about any setting changed on both sides.
    void KeepEditsOverNewFile() { m_editsPredateFile = true; }
    void MarkEdit(QLineEdit* edit, bool clear);
    void SetRDPFileTabVisible(bool visible);

    // Change handlers of the user name, domain, description and alias boxes and of the size list.
    void EditChange(QLineEdit* edit);
    void ComboBoxDesktopSizeChange();

    QTabWidget* PageControlConnectionSettings = nullptr;
    QWidget* LMDTabSheetCommon = nullptr;
    QWidget* LMDTabSheet2 = nullptr;
    QWidget* LMDTabSheet3 = nullptr;
    QWidget* LMDTabSheet4 = nullptr;
    QWidget* LMDTabSheet5 = nullptr;
    QWidget* LMDTabSheetRDPFile = nullptr;

    // "Common"; the name box's tool tip holds the name as last shown, to detect a rename.
    QLineEdit* EditName = nullptr;
    QLineEdit* EditAddress = nullptr;
    QSpinBox* UpDownPort = nullptr;
    QLineEdit* EditUsername = nullptr;
    QLineEdit* EditDomain = nullptr;
    QLineEdit* EditDesc = nullptr;
    QLineEdit* EditAlias = nullptr;
    // "Common", group "Gateway": written in the Windows client's keys (gatewayhostname,
    // gatewayusagemethod with gatewayprofileusagemethod, promptcredentialonce).
    QLineEdit* EditGatewayHost = nullptr;
    QComboBox* ComboBoxGatewayUsage = nullptr;
    QCheckBox* CheckBoxGatewayCredentials = nullptr;
    // "Common": the server's colour tag ("None" and the named colours; item data: the stored name),
    // and group "Wake-on-LAN": MAC address, broadcast address and UDP port, all program keys.
    ColourTagBox* ComboBoxColourTag = nullptr;
    QLineEdit* EditWakeMac = nullptr;
    QLineEdit* EditWakeAddress = nullptr;
    QSpinBox* SpinEditWakePort = nullptr;

    // "Display"
    QRadioButton* RadioButtonCustom = nullptr;
    QSpinBox* UpDownScreenModeWidth = nullptr;
    QSpinBox* UpDownScreenModeHeight = nullptr;
    QComboBox* ComboBoxDesktopSize = nullptr;
    QRadioButton* RadioButtonFullScreen = nullptr;
    QRadioButton* RadioButtonAutoExpand = nullptr;
    QCheckBox* CheckBoxSmartSize = nullptr;
    QCheckBox* CheckBoxDisplayConnectionBar = nullptr;
    QComboBox* ComboBoxSession_bpp = nullptr;

    // "Local Ressources"
    QComboBox* ComboBoxAudiomode = nullptr;
    QCheckBox* CheckBoxRedirectComPorts = nullptr;
    QCheckBox* CheckBoxRedirectDrives = nullptr;
    QCheckBox* CheckBoxRedirectPrinters = nullptr;
    QCheckBox* CheckBoxRedirectSmartCards = nullptr;
    QCheckBox* CheckBoxRedirectClipboard = nullptr;
    QComboBox* ComboBoxKeyboardHook = nullptr;

    // "Programs"
    QLineEdit* EditAlternateShell = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* EditShellWorkingDir = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QCheckBox* CheckBoxMaximizedShell = nullptr;

    // "Extras"
    QCheckBox* CheckBoxBitmapcachepersistenable = nullptr;
    QCheckBox* CheckBoxdisable_full_window_drag = nullptr;
    QCheckBox* CheckBoxdisable_menu_anims = nullptr;
    QCheckBox* CheckBoxdisable_themes = nullptr;
    QCheckBox* CheckBoxdisableWallpaper = nullptr;
    QCheckBox* CheckBoxAutoReconnection = nullptr;
    QCheckBox* CheckBox_connect_to_console = nullptr;
    QCheckBox* CheckBoxCompression = nullptr;

    // "RDP File": shows the file's text; what is typed here is never read back.
    QPlainTextEdit* MemoRDPFile = nullptr;

    // The remembered password of the credentials group: whether the keyring holds one for the
    // shown server, and "Forget password". Hidden until the owner shows a state.
    enum class PasswordState
    {
        Hidden,
        Looking, // the keyring has not answered yet
        Stored,
        NotStored,
        Unavailable
    };
    void ShowPasswordState(PasswordState state);
    QLabel* LabelPasswordStored = nullptr;
    QPushButton* ButtonForgetPassword = nullptr;

signals:
    void ForgetPasswordClicked();

private:
    QWidget* BuildCommonPage();
    QWidget* BuildDisplayPage();
    QWidget* BuildLocalResourcesPage();
    QWidget* BuildProgramsPage();
    QWidget* BuildExtrasPage();
    QWidget* BuildRDPFilePage();
    void ConnectHandlers();
    void SetDesktopMode(int screenModeId, int autoExpand);
    void TrackChanges();

    TQVRDElement* m_shownElement = nullptr;
    QByteArray m_shownBytes; // the shown server's file as it was when shown
    bool m_editsPredateFile = false;
    QSet<const QObject*> m_changed;
};
