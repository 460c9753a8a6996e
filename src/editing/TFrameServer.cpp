/*
 * Builds the server settings panel as six tabs, five of them scrolling pages of group boxes, and
 * moves values between its controls and an element's TRDPFile. ShowElement fills every control
 * from a file and remembers the element and the bytes ReadBytes gives. ResetControls puts in
 * defaults for a new server or for editing several at once. StoreToElement writes the controls
 * back: either all of them or, with onlyChanged, only those in m_changed. TrackChanges fills
 * m_changed from every control's change signal, and both ShowElement and ResetControls empty it as
 * their last step. In multi-edit mode MarkEdit colours each filled text box yellow.
 */
#include "editing/TFrameServer.h"
#include "editing/ColourTagBox.h"
#include "editing/ServerSettingsMapping.h"
#include "core/ColourTag.h"
#include "core/WakeOnLan.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

using namespace ServerSettingsMapping;

namespace {

// The port box starts at this value, ResetControls returns it here, and the box's tooltip shows
// it.
constexpr int DefaultPort = 3389;
const QColor FilledEditColor = Qt::yellow;
const QColor DisabledEditColor{0xC0, 0xC0, 0xC0}; // silver

// Returns the widget it names, so creating and naming fit in one expression.
template <typename W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A scrollable page whose group boxes stack from the top; the panel is often only 220 px wide.
QWidget* NewScrollPage(const char* name, QVBoxLayout*& groups)
{
    // groups comes back through the reference, and the page builders below add their group boxes
    // to it.
    auto* page = Named(new QScrollArea, name);
    // A resizable content widget takes the viewport's width, so the group boxes narrow with the
    // panel.
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    groups = new QVBoxLayout(content);
    groups->setContentsMargins(2, 2, 2, 2);
    page->setWidget(content);
    return page;
}

QGroupBox* AddGroup(QVBoxLayout* groups, const QString& heading)
{
    auto* box = new QGroupBox(heading);
    groups->addWidget(box);
    return box;
}

QFormLayout* NewForm(QGroupBox* box)
{
    auto* form = new QFormLayout(box);
    // On a narrow panel, long rows put the field under its label instead of beside it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The spin boxes accept the whole range of the file's 32-bit fields, so every stored value is
// shown as it is and written back unchanged.
QSpinBox* NewSpinBox(const char* name, int value)
{
    auto* spin = Named(new QSpinBox, name);
    // A file port of 0 or -1 stays 0 or -1 instead of being clamped to a minimum.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Without separators, 3389 reads as 3389 and not as 3,389.
    spin->setGroupSeparatorShown(false);
    spin->setValue(value);
    // The full range would size the box for eleven digits; let it shrink to the panel.
    spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 24);
    return spin;
}

// Drop-down list without typed text, narrow enough for the panel while its pop-up shows whole items.
QComboBox* NewList(const char* name, const QStringList& items, int index)
{
    auto* list = Named(new QComboBox, name);
    list->addItems(items);
    list->setCurrentIndex(index);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(8);
    // The pop-up may be wider than the box itself: its minimum is the widest item plus 8 px.
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 8);
    return list;
}

QCheckBox* AddCheckBox(QLayout* layout, const char* name, const QString& caption)
{
    auto* box = Named(new QCheckBox(caption), name);
    layout->addWidget(box);
    return box;
}

void ShowFlag(QCheckBox* box, int field)
{
    // The file's int flags go to a check box through IntToBool and come back through BoolToInt
    // below.
    box->setChecked(IntToBool(field));
}
void StoreFlag(const QCheckBox* box, int& field)
{
    field = BoolToInt(box->isChecked());
}

// "Use my server credentials for the gateway": not one of the program's fields, so it stays as the
// file has it (or absent) until the box changes.
bool PromptCredentialOnce(const TRDPFile& file)
{
    // Text that is not a number, or "0", reads as unchecked; " 1 " is checked once it is trimmed.
    return file.OtherValue(u"promptcredentialonce").trimmed().toInt() != 0;
}

// The port box shows the default for a file without a port, or with one that is no port.
int WakePortShown(const QString& stored)
{
    bool number = false;
    const int port = stored.toInt(&number);
    // A stored "9" shows 9, while "", "abc", "0" or "70000" show WakeOnLan::DefaultPort.
    return number && port >= 1 && port <= 65535 ? port : WakeOnLan::DefaultPort;
}

void SetEditBackground(QLineEdit* edit, const QColor& color)
{
    // Only Base changes, the colour behind the text; the rest of the box's palette stays.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, color);
    edit->setPalette(palette);
}

// Back to the palette the box inherits, so a change of the application's colours still reaches it.
void ResetEditBackground(QLineEdit* edit)
{
    edit->setPalette(QPalette());
}

} // namespace

TFrameServer::TFrameServer(QWidget* parent) : QWidget(parent)
{
    setObjectName("FrameServer");
    // Bold headings only: Qt style sheets do not hand the font down to the boxes' contents.
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));

    // Common must stay the first tab: the server dialog fits itself to page 0 and opens on it.
    PageControlConnectionSettings = Named(new QTabWidget, "PageControlConnectionSettings");
    // Scroll buttons let six tabs share a narrow panel.
    PageControlConnectionSettings->setUsesScrollButtons(true);
    PageControlConnectionSettings->addTab(BuildCommonPage(), QStringLiteral("Common"));
    PageControlConnectionSettings->addTab(BuildDisplayPage(), QStringLiteral("Display"));
    PageControlConnectionSettings->addTab(BuildLocalResourcesPage(), QStringLiteral("Local Ressources"));
    PageControlConnectionSettings->addTab(BuildProgramsPage(), QStringLiteral("Programs"));
    PageControlConnectionSettings->addTab(BuildExtrasPage(), QStringLiteral("Extras"));
    // SetRDPFileTabVisible finds this page by its widget, not by its place.
    PageControlConnectionSettings->addTab(BuildRDPFilePage(), QStringLiteral("RDP File"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With zero margins the tab widget fills the frame from edge to edge.
    layout->addWidget(PageControlConnectionSettings);

    // Comes last: TrackChanges finds the controls by searching the children, so every page must
    // already exist.
    ConnectHandlers();
}

QWidget* TFrameServer::BuildCommonPage()
{
    QVBoxLayout* groups = nullptr;
    LMDTabSheetCommon = NewScrollPage("LMDTabSheetCommon", groups);

    QFormLayout* connection = NewForm(AddGroup(groups, QStringLiteral("Connection Settings")));
    EditName = Named(new QLineEdit, "EditName");
    EditAddress = Named(new QLineEdit, "EditAddress");
    UpDownPort = NewSpinBox("UpDownPort", DefaultPort);
    UpDownPort->setToolTip(QString::number(DefaultPort));
    connection->addRow(QStringLiteral("Name"), EditName);
    connection->addRow(QStringLiteral("Address"), EditAddress);
    connection->addRow(QStringLiteral("Port"), UpDownPort);
    // ColourTagBox is a QComboBox, so TrackChanges tracks it like the other lists.
    ComboBoxColourTag = Named(new ColourTagBox, "ComboBoxColourTag");
    ComboBoxColourTag->setToolTip(QStringLiteral("Shown with the server; without one it takes its folder's"));
    connection->addRow(QStringLiteral("Colour"), ComboBoxColourTag);

    QFormLayout* credentials = NewForm(AddGroup(groups, QStringLiteral("Credentials")));
    EditUsername = Named(new QLineEdit, "EditUsername");
    EditDomain = Named(new QLineEdit, "EditDomain");
    EditDesc = Named(new QLineEdit, "EditDesc");
    EditAlias = Named(new QLineEdit, "EditAlias");
    credentials->addRow(QStringLiteral("Username"), EditUsername);
    credentials->addRow(QStringLiteral("Domain"), EditDomain);
    credentials->addRow(QStringLiteral("Description"), EditDesc);
    credentials->addRow(QStringLiteral("Alias"), EditAlias);
    auto* password = new QWidget;
    auto* passwordRow = new QHBoxLayout(password);
    passwordRow->setContentsMargins(0, 0, 0, 0);
    LabelPasswordStored = Named(new QLabel, "LabelPasswordStored");
    ButtonForgetPassword = Named(new QPushButton(QStringLiteral("Forget password")), "ButtonForgetPassword");
    passwordRow->addWidget(LabelPasswordStored, 1);
    passwordRow->addWidget(ButtonForgetPassword);
    // The label and the password widget make one form row, which ShowPasswordState shows or hides
    // as a whole.
    credentials->addRow(QStringLiteral("Password"), password);
    connect(ButtonForgetPassword, &QPushButton::clicked, this, &TFrameServer::ForgetPasswordClicked);
    // Must follow addRow: ShowPasswordState finds the form through the row widget's parent, which
    // addRow sets.
    ShowPasswordState(PasswordState::Hidden);

    QFormLayout* gateway = NewForm(AddGroup(groups, QStringLiteral("Gateway")));
    EditGatewayHost = Named(new QLineEdit, "EditGatewayHost");
    EditGatewayHost->setPlaceholderText(QStringLiteral("host:port"));
    // The items are in the order of the file's gatewayusagemethod 0, 1 and 2, the index that
    // GatewayUsageIndex gives.
    ComboBoxGatewayUsage = NewList("ComboBoxGatewayUsage",
                                   {QStringLiteral("Do not use"), QStringLiteral("Always"),
                                    QStringLiteral("Detect: bypass for local addresses")},
                                   0);
    // Its state lives in the file's "promptcredentialonce" line, which PromptCredentialOnce reads.
    CheckBoxGatewayCredentials =
        Named(new QCheckBox(QStringLiteral("Use my server credentials for the gateway")),
              "CheckBoxGatewayCredentials");
    gateway->addRow(QStringLiteral("Host"), EditGatewayHost);
    gateway->addRow(QStringLiteral("Usage"), ComboBoxGatewayUsage);
    // A row given only a widget spans both columns of the form.
    gateway->addRow(CheckBoxGatewayCredentials);

    QFormLayout* wake = NewForm(AddGroup(groups, QStringLiteral("Wake-on-LAN")));
    EditWakeMac = Named(new QLineEdit, "EditWakeMac");
    EditWakeMac->setPlaceholderText(QStringLiteral("00:11:22:33:44:55"));
    EditWakeAddress = Named(new QLineEdit, "EditWakeAddress");
    EditWakeAddress->setPlaceholderText(QString(WakeOnLan::DefaultAddress));
    SpinEditWakePort = Named(new QSpinBox, "SpinEditWakePort");
    // The range 1 to 65535 matches what WakePortShown lets through, so setValue never clamps a
    // port that is shown.
    SpinEditWakePort->setRange(1, 65535);
    SpinEditWakePort->setValue(WakeOnLan::DefaultPort);
    wake->addRow(QStringLiteral("MAC address"), EditWakeMac);
    wake->addRow(QStringLiteral("Broadcast address"), EditWakeAddress);
    wake->addRow(QStringLiteral("Port"), SpinEditWakePort);

    // The stretch after the last group keeps the groups at the top when the page is taller than
    // they are.
    groups->addStretch();
    return LMDTabSheetCommon;
}

QWidget* TFrameServer::BuildDisplayPage()
{
    QVBoxLayout* groups = nullptr;
    LMDTabSheet2 = NewScrollPage("LMDTabSheet2", groups);

    // The three radio buttons share one parent and so form one exclusive group.
    auto* size = new QVBoxLayout(AddGroup(groups, QStringLiteral("Desktop Size")));
    RadioButtonCustom = Named(new QRadioButton(QStringLiteral("Custom")), "RadioButtonCustom");
    size->addWidget(RadioButtonCustom);
    auto* widthAndHeight = new QHBoxLayout;
    // The boxes show 1024 x 768 until a server is shown.
    UpDownScreenModeWidth = NewSpinBox("UpDownScreenModeWidth", 1024);
    UpDownScreenModeHeight = NewSpinBox("UpDownScreenModeHeight", 768);
    widthAndHeight->addWidget(UpDownScreenModeWidth, 1);
    widthAndHeight->addWidget(new QLabel(QStringLiteral("x")));
    // Stretch 1 on each box gives the two boxes equal shares of the width.
    widthAndHeight->addWidget(UpDownScreenModeHeight, 1);
    size->addLayout(widthAndHeight);
    QStringList sizes;
    for (const DesktopSize& preset : DesktopSizePresets)
        sizes << DesktopSizePresetText(preset);
    sizes << QStringLiteral("manual");
    // Starts at "manual", the entry after the four presets.
    ComboBoxDesktopSize = NewList("ComboBoxDesktopSize", sizes, ManualDesktopSizeIndex);
    size->addWidget(ComboBoxDesktopSize);
    RadioButtonFullScreen = Named(new QRadioButton(QStringLiteral("Full Screen")), "RadioButtonFullScreen");
    size->addWidget(RadioButtonFullScreen);
    RadioButtonAutoExpand = Named(new QRadioButton(QStringLiteral("Auto Expand")), "RadioButtonAutoExpand");
    // Auto Expand is checked at the start, as ResetControls checks it again.
    RadioButtonAutoExpand->setChecked(true);
    size->addWidget(RadioButtonAutoExpand);
    CheckBoxSmartSize = AddCheckBox(size, "CheckBoxSmartSize", QStringLiteral("Smart Size"));
    QPalette red = CheckBoxSmartSize->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    CheckBoxSmartSize->setPalette(red);
    CheckBoxDisplayConnectionBar = AddCheckBox(size, "CheckBoxDisplayConnectionBar",
                                               QStringLiteral("Display Connection Bar on FullScreen"));
    CheckBoxDisplayConnectionBar->setChecked(true);

    auto* colors = new QVBoxLayout(AddGroup(groups, QStringLiteral("Colors")));
    // Items follow ColorDepths, so index i shows depth ColorDepths[i]; the list starts at index 3,
    // 16 bit.
    ComboBoxSession_bpp =
        NewList("ComboBoxSession_bpp",
                {QStringLiteral("16 Color (4bit)"), QStringLiteral("256 Color (8bit)"),
                 QStringLiteral("High Color (15bit)"), QStringLiteral("High Color (16bit)"),
                 QStringLiteral("True Color (24bit)"), QStringLiteral("True Color (32bit)")},
                FallbackColorDepthIndex);
    colors->addWidget(ComboBoxSession_bpp);

    groups->addStretch();
    return LMDTabSheet2;
}

QWidget* TFrameServer::BuildLocalResourcesPage()
{
    QVBoxLayout* groups = nullptr;
    LMDTabSheet3 = NewScrollPage("LMDTabSheet3", groups);

    auto* sounds = new QVBoxLayout(AddGroup(groups, QStringLiteral("Sounds on Remotecomputer")));
    // The index is stored as the file's AudioMode as it stands: 0, 1 or 2.
    ComboBoxAudiomode = NewList("ComboBoxAudiomode",
                                {QStringLiteral("Audio plays on the host server"),
                                 QStringLiteral("Audio plays on the Remote Desktop device"),
                                 QStringLiteral("Audio does not play")},
                                0);
    sounds->addWidget(ComboBoxAudiomode);

    auto* redirections = new QVBoxLayout(AddGroup(groups, QStringLiteral("Redirections")));
    CheckBoxRedirectComPorts =
        AddCheckBox(redirections, "CheckBoxRedirectComPorts", QStringLiteral("COM Ports"));
    CheckBoxRedirectDrives = AddCheckBox(redirections, "CheckBoxRedirectDrives", QStringLiteral("Drives"));
    CheckBoxRedirectPrinters =
        AddCheckBox(redirections, "CheckBoxRedirectPrinters", QStringLiteral("Printers"));
    CheckBoxRedirectSmartCards =
        AddCheckBox(redirections, "CheckBoxRedirectSmartCards", QStringLiteral("Smart Cards"));
    CheckBoxRedirectClipboard =
        AddCheckBox(redirections, "CheckBoxRedirectClipboard", QStringLiteral("Clipboard"));

    auto* keys = new QVBoxLayout(AddGroup(groups, QStringLiteral("Windows key combinations")));
    // The index is the file's KeyboardHook; 2, full-screen only, is the default here and in
    // ResetControls.
    ComboBoxKeyboardHook = NewList("ComboBoxKeyboardHook",
                                   {QStringLiteral("are applied locally on the Remote Desktop device"),
                                    QStringLiteral("are applied on the remote server"),
                                    QStringLiteral("are applied in full-screen mode only")},
                                   2);
    keys->addWidget(ComboBoxKeyboardHook);

    groups->addStretch();
    return LMDTabSheet3;
}

QWidget* TFrameServer::BuildProgramsPage()
{
    QVBoxLayout* groups = nullptr;
    LMDTabSheet4 = NewScrollPage("LMDTabSheet4", groups);

    QGroupBox* shellGroup = AddGroup(groups, QStringLiteral("Alternate shell"));
    QFormLayout* shell = NewForm(shellGroup);
    // Every label goes above its box, which leaves the paths the full width.
    shell->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The small buttons beside the two boxes carry no action.
    const auto addPathRow = [shell](const QString& label, QLineEdit* edit, QToolButton* button) {
        button->setText(QStringLiteral("..."));
        button->setAutoRaise(true);
        auto* row = new QHBoxLayout;
        // The edit takes the spare width; the button keeps its own size.
        row->addWidget(edit, 1);
        row->addWidget(button);
        shell->addRow(label, row);
    };
    EditAlternateShell = Named(new QLineEdit, "EditAlternateShell");
    SpeedButton1 = Named(new QToolButton, "SpeedButton1");
    addPathRow(QStringLiteral("Program filename"), EditAlternateShell, SpeedButton1);
    EditShellWorkingDir = Named(new QLineEdit, "EditShellWorkingDir");
    SpeedButton2 = Named(new QToolButton, "SpeedButton2");
    addPathRow(QStringLiteral("Working Directory"), EditShellWorkingDir, SpeedButton2);
    CheckBoxMaximizedShell = Named(new QCheckBox(QStringLiteral("Maximized")), "CheckBoxMaximizedShell");
    shell->addRow(CheckBoxMaximizedShell);

    groups->addStretch();
    return LMDTabSheet4;
}

QWidget* TFrameServer::BuildExtrasPage()
{
    QVBoxLayout* groups = nullptr;
    LMDTabSheet5 = NewScrollPage("LMDTabSheet5", groups);

    auto* performance = new QVBoxLayout(AddGroup(groups, QStringLiteral("Performance")));
    CheckBoxBitmapcachepersistenable =
        AddCheckBox(performance, "CheckBoxBitmapcachepersistenable", QStringLiteral("Bitmap caching"));
    CheckBoxdisable_full_window_drag = AddCheckBox(performance, "CheckBoxdisable_full_window_drag",
                                                   QStringLiteral("Disable full window drag"));
    CheckBoxdisable_menu_anims = AddCheckBox(performance, "CheckBoxdisable_menu_anims",
                                             QStringLiteral("Disable Menu and window animation"));
    CheckBoxdisable_themes =
        AddCheckBox(performance, "CheckBoxdisable_themes", QStringLiteral("Disable themes"));
    CheckBoxdisableWallpaper =
        AddCheckBox(performance, "CheckBoxdisableWallpaper", QStringLiteral("Disable wallpaper"));

    auto* other = new QVBoxLayout(AddGroup(groups, QStringLiteral("Other")));
    CheckBoxAutoReconnection =
        AddCheckBox(other, "CheckBoxAutoReconnection", QStringLiteral("Auto reconnection"));
    CheckBox_connect_to_console =
        AddCheckBox(other, "CheckBox_connect_to_console", QStringLiteral("Connect to console"));
    CheckBoxCompression = AddCheckBox(other, "CheckBoxCompression", QStringLiteral("Compression"));

    groups->addStretch();
    return LMDTabSheet5;
}

QWidget* TFrameServer::BuildRDPFilePage()
{
    // A plain page, not a scroll page: the text box fills it and scrolls on its own.
    LMDTabSheetRDPFile = Named(new QWidget, "LMDTabSheetRDPFile");
    MemoRDPFile = Named(new QPlainTextEdit, "MemoRDPFile");
    MemoRDPFile->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without wrapping, each file line stays on one row; both scroll bars stay visible.
    MemoRDPFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoRDPFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoRDPFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(LMDTabSheetRDPFile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoRDPFile);
    return LMDTabSheetRDPFile;
}

void TFrameServer::ConnectHandlers()
{
    // One lambda that captures its box serves all seven boxes, which recolour on each edit through
    // EditChange.
    for (QLineEdit* edit :
         {EditUsername, EditDomain, EditDesc, EditAlias, EditGatewayHost, EditWakeMac, EditWakeAddress})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
    // activated comes from the user only, so selecting the preset of a shown server sets no sizes.
    connect(ComboBoxDesktopSize, &QComboBox::activated, this, &TFrameServer::ComboBoxDesktopSizeChange);
    TrackChanges();
}

// Every change of a control counts, by the user or through another control (a size preset sets
// the two size boxes); showing a server or resetting forgets them again.
void TFrameServer::TrackChanges()
{
    // mark builds one slot per control; the pointer is only a key in m_changed and is never read
    // through.
    const auto mark = [this](const QObject* control) {
        return [this, control] { m_changed.insert(control); };
    };
    // findChildren also finds the line edit inside each spin box; those are skipped, since
    // valueChanged covers the spin box.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (!qobject_cast<QSpinBox*>(edit->parent()))
            connect(edit, &QLineEdit::textChanged, this, mark(edit));
    // valueChanged, currentIndexChanged and toggled fire for changes made from code too.
    // ShowElement and ResetControls therefore clear m_changed after filling the controls.
    for (QSpinBox* spin : findChildren<QSpinBox*>())
        connect(spin, &QSpinBox::valueChanged, this, mark(spin));
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, mark(list));
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, mark(box));
    // The three radio buttons are one setting.
    for (QRadioButton* radio : {RadioButtonCustom, RadioButtonFullScreen, RadioButtonAutoExpand})
        connect(radio, &QRadioButton::toggled, this, mark(RadioButtonAutoExpand));
}

void TFrameServer::ForgetElement(const TQVRDElement* element)
{
    // Dropping the pointer means the comparison in StoreToElement cannot match an element that is
    // gone.
    if (m_shownElement == element)
        m_shownElement = nullptr;
}

void TFrameServer::ShowElement(TQVRDElement* element)
{
    // A null element leaves every control and the remembered element as they were.
    if (!element)
        return;
    // The element must carry a file, since RDPFile is dereferenced here.
    const TRDPFile& file = *element->RDPFile;

    // The file keeps CR LF line ends; the box wants plain line feeds.
    MemoRDPFile->setPlainText(file.RawText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EditName->setText(element->Name);
    EditName->setToolTip(element->Name);

    EditAddress->setText(file.FullAddress);
    EditDesc->setText(file.Description);
    EditAlias->setText(file.Alias);
    UpDownPort->setValue(file.Port);
    EditUsername->setText(file.UserName);
    EditDomain->setText(file.Domain);
    EditGatewayHost->setText(file.GatewayHostName);
    // Methods 3 and 4 show as "Do not use".
    ComboBoxGatewayUsage->setCurrentIndex(GatewayUsageIndex(file.GatewayUsageMethod));
    CheckBoxGatewayCredentials->setChecked(PromptCredentialOnce(file));
    // A tag that setTag does not know, and no tag at all, both show as "None".
    ComboBoxColourTag->setTag(ColourTag::OfServer(file));
    const WakeOnLan::Target wake = WakeOnLan::TargetOf(file);
    EditWakeMac->setText(wake.mac);
    EditWakeAddress->setText(wake.address);
    // A stored port outside 1 to 65535 shows the default.
    SpinEditWakePort->setValue(WakePortShown(wake.port));
    EditAlternateShell->setText(file.AlternateShell);
    EditShellWorkingDir->setText(file.ShellWorkingDirectory);
    ShowFlag(CheckBoxMaximizedShell, file.MaximizeShell);
    // A stored AudioMode outside the list, such as 5 with three items, shows no selection (-1).
    ComboBoxAudiomode->setCurrentIndex(ListIndexFor(file.AudioMode, ComboBoxAudiomode->count()));

    UpDownScreenModeHeight->setValue(file.DesktopHeight);
    UpDownScreenModeWidth->setValue(file.DesktopWidth);
    // 1280 x 1024 selects index 3; 1920 x 1080 matches no preset and selects "manual".
    ComboBoxDesktopSize->setCurrentIndex(DesktopSizePresetIndex(file.DesktopWidth, file.DesktopHeight));
    SetDesktopMode(file.ScreenModeId, file.AutoExpand);

    ShowFlag(CheckBoxSmartSize, file.SmartSizing);
    ShowFlag(CheckBoxDisplayConnectionBar, file.DisplayConnectionBar);
    ShowFlag(CheckBoxRedirectComPorts, file.RedirectComPorts);
    ShowFlag(CheckBoxRedirectDrives, file.RedirectDrives);
    ShowFlag(CheckBoxRedirectPrinters, file.RedirectPrinters);
    ShowFlag(CheckBoxRedirectSmartCards, file.RedirectSmartCards);
    ShowFlag(CheckBoxRedirectClipboard, file.RedirectClipboard);
    ShowFlag(CheckBoxBitmapcachepersistenable, file.BitmapCachePersistEnable);
    ShowFlag(CheckBoxdisable_full_window_drag, file.DisableFullWindowDrag);
    ShowFlag(CheckBoxdisable_menu_anims, file.DisableMenuAnims);
    ShowFlag(CheckBoxdisable_themes, file.DisableThemes);
    ShowFlag(CheckBoxdisableWallpaper, file.DisableWallpaper);
    ShowFlag(CheckBoxAutoReconnection, file.AutoReconnectionEnabled);
    ShowFlag(CheckBox_connect_to_console, file.ConnectToConsole);
    ShowFlag(CheckBoxCompression, file.Compression);
    // A depth that the list lacks selects the 16-bit entry.
    ComboBoxSession_bpp->setCurrentIndex(ColorDepthIndex(file.SessionBpp));
    ComboBoxKeyboardHook->setCurrentIndex(ListIndexFor(file.KeyboardHook, ComboBoxKeyboardHook->count()));
    m_shownElement = element;
    // Keeps the bytes as read now, for the RebaseOn call in StoreToElement.
    m_shownBytes = file.ReadBytes();
    m_editsPredateFile = false;
    // Cleared last, because each setter above may fire a change signal that TrackChanges records.
    m_changed.clear();
}

// Checking the one button that wins also unchecks the other two; an exclusive radio button cannot
// be unchecked on its own.
void TFrameServer::SetDesktopMode(int screenModeId, int autoExpand)
{
    // screenModeId 2 together with autoExpand 1 still checks Auto Expand.
    switch (DesktopModeFor(screenModeId, autoExpand)) {
    case DesktopMode::AutoExpand:
        RadioButtonAutoExpand->setChecked(true);
        break;
    case DesktopMode::FullScreen:
        RadioButtonFullScreen->setChecked(true);
        break;
    case DesktopMode::Custom:
        RadioButtonCustom->setChecked(true);
        break;
    }
}

void TFrameServer::ResetControls(bool multiEdit)
{
    // Set first, because MarkEdit reads it for each box below.
    MultiEditMode = multiEdit;

    // With clear set, MarkEdit empties the box and drops its colour, then greys it if the caller
    // has already disabled it.
    MarkEdit(EditName, true);
    MarkEdit(EditAddress, true);
    UpDownPort->setValue(DefaultPort);
    for (QLineEdit* edit : {EditUsername, EditDomain, EditDesc, EditAlias, EditGatewayHost})
        MarkEdit(edit, true);
    ComboBoxGatewayUsage->setCurrentIndex(0);
    CheckBoxGatewayCredentials->setChecked(false);
    // An empty name selects "None".
    ComboBoxColourTag->setTag(QString());
    MarkEdit(EditWakeMac, true);
    MarkEdit(EditWakeAddress, true);
    SpinEditWakePort->setValue(WakeOnLan::DefaultPort);

    RadioButtonAutoExpand->setChecked(true);
    CheckBoxSmartSize->setChecked(false);
    CheckBoxDisplayConnectionBar->setChecked(true);
    // Index 3 is the 16-bit entry.
    ComboBoxSession_bpp->setCurrentIndex(FallbackColorDepthIndex);
    ComboBoxAudiomode->setCurrentIndex(0);
    CheckBoxRedirectComPorts->setChecked(false);
    // Of the redirections, only drives and clipboard start checked.
    CheckBoxRedirectDrives->setChecked(true);
    CheckBoxRedirectPrinters->setChecked(false);
    CheckBoxRedirectSmartCards->setChecked(false);
    CheckBoxRedirectClipboard->setChecked(true);
    // Index 2 is "are applied in full-screen mode only".
    ComboBoxKeyboardHook->setCurrentIndex(2);
    EditAlternateShell->clear();
    EditShellWorkingDir->clear();
    CheckBoxMaximizedShell->setChecked(false);
    for (QCheckBox* box : {CheckBoxBitmapcachepersistenable, CheckBoxdisable_full_window_drag,
                           CheckBoxdisable_menu_anims, CheckBoxdisable_themes, CheckBoxdisableWallpaper,
                           CheckBoxAutoReconnection, CheckBox_connect_to_console, CheckBoxCompression})
        box->setChecked(false);
    // Cleared last, as in ShowElement, so the defaults set here count as unchanged.
    m_changed.clear();
}

void TFrameServer::StoreToElement(TQVRDElement* element, bool skipAddressAndAlias, bool onlyChanged)
{
    if (!element)
        return;
    TRDPFile& file = *element->RDPFile;
    // The rebase runs only for the shown element, only on a full store, and only while
    // m_editsPredateFile is set. It uses the bytes ShowElement kept, and clearing the flag means
    // it happens once.
    if (element == m_shownElement && !onlyChanged && m_editsPredateFile) {
        file.RebaseOn(m_shownBytes);
        m_editsPredateFile = false;
    }
    // With onlyChanged false every control is taken. With it true only those in m_changed are
    // taken, so a field whose control was not touched keeps each file's own value.
    const auto take = [this, onlyChanged](const QObject* control) {
        return !onlyChanged || m_changed.contains(control);
    };
    const auto text = [&take](QLineEdit* edit, QString& field) {
        if (take(edit))
            field = edit->text();
    };
    const auto number = [&take](QSpinBox* spin, int& field) {
        if (take(spin))
            field = spin->value();
    };
    const auto flag = [&take](QCheckBox* box, int& field) {
        if (take(box))
            StoreFlag(box, field);
    };

    text(EditDesc, file.Description);
    // With skipAddressAndAlias the file keeps its address and alias, whatever the boxes hold.
    if (!skipAddressAndAlias) {
        text(EditAddress, file.FullAddress);
        text(EditAlias, file.Alias);
    }
    number(UpDownPort, file.Port);
    text(EditUsername, file.UserName);
    text(EditDomain, file.Domain);
    text(EditGatewayHost, file.GatewayHostName);
    // Writes only when the method changes. A stored 3 shows as index 0 and, with 0 left chosen,
    // stays 3; choosing "Always" writes 1 and sets the profile method as well.
    if (take(ComboBoxGatewayUsage)) {
        const int method =
            GatewayUsageMethodAt(ComboBoxGatewayUsage->currentIndex(), file.GatewayUsageMethod);
        if (method != file.GatewayUsageMethod) {
            file.GatewayUsageMethod = method;
            file.GatewayProfileUsageMethod = 1; // the file's own method, not the client's defaults
        }
    }
    // Writes the line only when the box disagrees with the file, so a full store that leaves the
    // box as shown adds no line.
    if (take(CheckBoxGatewayCredentials) &&
        CheckBoxGatewayCredentials->isChecked() != PromptCredentialOnce(file))
        file.SetOtherLine(QStringLiteral("promptcredentialonce"), u'i',
                          CheckBoxGatewayCredentials->isChecked() ? QStringLiteral("1")
                                                                  : QStringLiteral("0"));
    // tag() is empty when "None" is chosen.
    if (take(ComboBoxColourTag))
        ColourTag::SetForServer(file, ComboBoxColourTag->tag());
    // Starts from the file's own target, so a part whose control is not taken keeps its stored
    // value.
    if (take(EditWakeMac) || take(EditWakeAddress) || take(SpinEditWakePort)) {
        WakeOnLan::Target wake = WakeOnLan::TargetOf(file);
        if (take(EditWakeMac))
            wake.mac = EditWakeMac->text();
        if (take(EditWakeAddress))
            wake.address = EditWakeAddress->text();
        // An empty stored port with the box at the default stays empty. Any other case writes the
        // box's number, so a stored "abc", shown as the default, becomes that number.
        if (take(SpinEditWakePort))
            wake.port = SpinEditWakePort->value() == WakeOnLan::DefaultPort && wake.port.isEmpty()
                            ? QString()
                            : QString::number(SpinEditWakePort->value());
        // SetTarget gets the whole target, with the changed and the kept parts together.
        WakeOnLan::SetTarget(file, wake);
    }
    text(EditAlternateShell, file.AlternateShell);
    text(EditShellWorkingDir, file.ShellWorkingDirectory);
    flag(CheckBoxMaximizedShell, file.MaximizeShell);
    if (take(ComboBoxAudiomode))
        file.AudioMode = ComboBoxAudiomode->currentIndex();
    // The preset list itself is never stored; only the two size boxes it filled are.
    number(UpDownScreenModeHeight, file.DesktopHeight);
    number(UpDownScreenModeWidth, file.DesktopWidth);

    // Auto Expand writes ScreenModeId 1 and AutoExpand 1, Full Screen writes 2 and 0, and Custom
    // writes 1 and 0.
    if (take(RadioButtonAutoExpand)) {
        const DesktopMode mode = RadioButtonAutoExpand->isChecked()   ? DesktopMode::AutoExpand
                                 : RadioButtonFullScreen->isChecked() ? DesktopMode::FullScreen
                                                                      : DesktopMode::Custom;
        file.ScreenModeId = ScreenModeIdFor(mode);
        file.AutoExpand = AutoExpandFor(mode);
    }

    flag(CheckBoxDisplayConnectionBar, file.DisplayConnectionBar);
    // With no selection the depth stays. A stored 12, shown as the 16-bit entry, is written as 16
    // by a full store.
    if (take(ComboBoxSession_bpp))
        file.SessionBpp = ColorDepthAt(ComboBoxSession_bpp->currentIndex(), file.SessionBpp);
    flag(CheckBoxSmartSize, file.SmartSizing);
    flag(CheckBoxRedirectComPorts, file.RedirectComPorts);
    flag(CheckBoxRedirectDrives, file.RedirectDrives);
    flag(CheckBoxRedirectPrinters, file.RedirectPrinters);
    flag(CheckBoxRedirectSmartCards, file.RedirectSmartCards);
    flag(CheckBoxRedirectClipboard, file.RedirectClipboard);
    flag(CheckBoxBitmapcachepersistenable, file.BitmapCachePersistEnable);
    flag(CheckBoxdisable_full_window_drag, file.DisableFullWindowDrag);
    flag(CheckBoxdisable_menu_anims, file.DisableMenuAnims);
    flag(CheckBoxdisable_themes, file.DisableThemes);
    flag(CheckBoxdisableWallpaper, file.DisableWallpaper);
    flag(CheckBoxAutoReconnection, file.AutoReconnectionEnabled);
    flag(CheckBox_connect_to_console, file.ConnectToConsole);
    flag(CheckBoxCompression, file.Compression);
    // As with AudioMode, the list index is stored as it is.
    if (take(ComboBoxKeyboardHook))
        file.KeyboardHook = ComboBoxKeyboardHook->currentIndex();
}

void TFrameServer::MarkEdit(QLineEdit* edit, bool clear)
{
    if (!edit)
        return;
    // In multi-edit mode a filled box turns yellow and an emptied box gets its inherited colours
    // back.
    if (MultiEditMode) {
        if (edit->text().isEmpty())
            ResetEditBackground(edit);
        else
            SetEditBackground(edit, FilledEditColor);
    }
    // Clearing comes after the step above, so a cleared box ends uncoloured.
    if (clear) {
        edit->clear();
        ResetEditBackground(edit);
    }
    // Checked last, so a disabled box is silver whatever the steps above did.
    if (!edit->isEnabled())
        SetEditBackground(edit, DisabledEditColor);
}

void TFrameServer::SetRDPFileTabVisible(bool visible)
{
    // The page is found by its widget, so its place among the tabs does not matter.
    const int index = PageControlConnectionSettings->indexOf(LMDTabSheetRDPFile);
    PageControlConnectionSettings->setTabVisible(index, visible);
    // Ctrl+Tab steps over disabled pages only: a hidden page must not be reached that way.
    PageControlConnectionSettings->setTabEnabled(index, visible);
}

void TFrameServer::EditChange(QLineEdit* edit)
{
    // Called on each text change of the boxes that ConnectHandlers lists, so colours follow the
    // text as it is typed.
    MarkEdit(edit, false);
}

void TFrameServer::ComboBoxDesktopSizeChange()
{
    // "manual" and no selection give nothing, which leaves the sizes as typed.
    if (const auto size = DesktopSizePresetAt(ComboBoxDesktopSize->currentIndex())) {
        UpDownScreenModeWidth->setValue(size->width);
        UpDownScreenModeHeight->setValue(size->height);
    }
}

void TFrameServer::ShowPasswordState(PasswordState state)
{
    QString text;
    switch (state) {
    case PasswordState::Hidden:
        break;
    case PasswordState::Looking:
        text = QStringLiteral("…");
        break;
    case PasswordState::Stored:
        text = QStringLiteral("Stored in the keyring");
        break;
    case PasswordState::NotStored:
        text = QStringLiteral("Not stored");
        break;
    case PasswordState::Unavailable:
        text = QStringLiteral("The keyring cannot be reached");
        break;
    }
    // The row widget holds the label and the button; its parent is the Credentials group box,
    // whose layout is the form.
    QWidget* row = LabelPasswordStored->parentWidget();
    // qobject_cast gives null when that layout is not a form, and the row's visibility is then
    // left as it is.
    if (auto* form = qobject_cast<QFormLayout*>(row->parentWidget()->layout()))
        form->setRowVisible(row, state != PasswordState::Hidden);
    LabelPasswordStored->setText(text);
    // The button is enabled only while a password is stored.
    ButtonForgetPassword->setEnabled(state == PasswordState::Stored);
}
