// The pages of the central tab container: Overview, Options, Info, Log and Debug.
#include "app/TFormMain.h"

#include "app/UiBuilders.h"
#include "core/DriveRedirection.h"
#include "core/MakerSite.h"
#include "platform/Prompts.h"
#include "session/SessionManager.h"
#include "views/LogEventList.h"
#include "views/ServerTaskGrid.h"

using namespace UiBuilders;

void TFormMain::CreateOverviewPage()
{
    QWidget* page = vbox(DockPanelOverview, 4);
    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    EditFilter = named(new QLineEdit(page), "EditFilter");
    auto* lookFor = named(new QLabel("&Look for:", page), "LabelLookFor");
    lookFor->setBuddy(EditFilter);
    SpeedButtonClearSearch = flatButton(page, "SpeedButtonClearSearch", 49, "Clear");
    search->addWidget(lookFor);
    search->addWidget(EditFilter, 1);
    search->addWidget(SpeedButtonClearSearch);
    FrameOverview = new TFrameOverview(page);
    FrameOverview->ListViewOverviewFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(search);
    layout->addWidget(FrameOverview, 1);

    // Column menu: the tag of an entry is the width its column had when last set through the menu.
    RDPPort1 = makeMenu(this, "RDPPort1", "Show Columns");
    struct ColumnEntry
    {
        QAction** member;
        const char* name;
        const char* caption;
        int tag;
        bool checked;
    };
    const ColumnEntry entries[] = {
        {&mitConnectionTime, "mitConnectionTime", "Connection Time", 120, true},
        {&mitUsername, "mitUsername", "Username", 120, true},
        {&mitDomain, "mitDomain", "Domain", 70, true},
        {&mitDescription, "mitDescription", "Description", 80, true},
        {&mitFolder, "mitFolder", "Folder", 70, true},
        {&mitFilename, "mitFilename", "Filename", 80, false},
        {&mitRDPPort, "mitRDPPort", "RDP Port", 50, true},
        {&mitConnectToConsole, "mitConnectToConsole", "Connect To Console", 50, true},
        {&mitSmartSize, "mitSmartSize", "Smart Size", 50, true},
        {&mitCreationTime, "mitCreationTime", "Creation Time", 80, true},
        {&mitLastWrite, "mitLastWrite", "Last Write", 80, true},
        {&mitAlias, "mitAlias", "Alias", 50, true},
    };
    for (const ColumnEntry& entry : entries) {
        QAction* item = named(new QAction(entry.caption, this), entry.name);
        item->setCheckable(true);
        item->setChecked(entry.checked);
        item->setProperty("Tag", entry.tag);
        RDPPort1->addAction(item);
        *entry.member = item;
    }

    mitOverviewEditServer = makeAction(this, "mitOverviewEditServer", "Edit Server", 21);
    PopupMenuOverview = makeMenu(this, "PopupMenuOverview");
    PopupMenuOverview->addActions({acServerConnect, acServerConnectNewWindow, acServerDisconnect});
    PopupMenuOverview->addSeparator();
    PopupMenuOverview->addAction(mitOverviewEditServer);
    PopupMenuOverview->addSeparator();
    PopupMenuOverview->addMenu(RDPPort1);
    PopupMenuOverview->addSeparator();
    PopupMenuOverview->addAction(acExport);
}

// ---- "Options" page ---------------------------------------------------------------------------

void TFormMain::CreateOptionsPage()
{
    auto* scroll = named(new QScrollArea(DockPanelOptions), "ScrollBoxOptions");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    vbox(DockPanelOptions)->layout()->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setMaximumWidth(560); // keeps the groups compact in a wide window
    scroll->setWidget(content);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    // One group: its bold heading, then its controls indented below it.
    const auto group = [content, column](const QString& title) {
        column->addWidget(heading(title, content));
        auto* body = new QVBoxLayout;
        body->setContentsMargins(12, 0, 0, 10);
        body->setSpacing(3);
        column->addLayout(body);
        return body;
    };
    const auto checkBox = [content](const char* name, const QString& caption, bool checked = false) {
        auto* box = named(new QCheckBox(caption, content), name);
        box->setChecked(checked);
        return box;
    };

    QVBoxLayout* rootFolder = group("Connection Root Folder");
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(2);
    EditConnectionRootFolder = named(new QLineEdit(content), "EditConnectionRootFolder");
    EditConnectionRootFolder->setReadOnly(true);
    SpeedButtonMenuFolder = flatButton(content, "SpeedButtonMenuFolder", 57, "Select a directory");
    SpeedButtonRestoreToDefault =
        flatButton(content, "SpeedButtonRestoreToDefault", 58, "Restore to default folder");
    SpeedButtonSRF = flatButton(content, "SpeedButtonSRF", 9, "Open in the file manager");
    pathRow->addWidget(EditConnectionRootFolder, 1);
    pathRow->addWidget(SpeedButtonMenuFolder);
    pathRow->addWidget(SpeedButtonRestoreToDefault);
    pathRow->addWidget(SpeedButtonSRF);
    rootFolder->addLayout(pathRow);

    // "Drives" of a connection shares this one folder with the server, nothing else.
    QVBoxLayout* sharedFolder = group("Shared folder");
    auto* sharedRow = new QHBoxLayout;
    sharedRow->setSpacing(2);
    auto* sharedEdit = named(new QLineEdit(DefaultSharedFolder(), content), "EditSharedFolder");
    sharedEdit->setPlaceholderText(DefaultSharedFolder());
    sharedEdit->setToolTip("The folder a server sees as a drive when \"Drives\" is on; it is created when "
                           "first shared. Never the whole disk or the home folder.");
    auto* sharedBrowse = flatButton(content, "SpeedButtonSharedFolder", 57, "Select a directory");
    sharedRow->addWidget(sharedEdit, 1);
    sharedRow->addWidget(sharedBrowse);
    sharedFolder->addLayout(sharedRow);
    m_sessions->SetSharedFolder(sharedEdit->text());
    connect(sharedEdit, &QLineEdit::textChanged, m_sessions.get(), &SessionManager::SetSharedFolder);
    connect(sharedBrowse, &QToolButton::clicked, this, [this, sharedEdit] {
        const QString folder = prompts().chooseFolder("Shared folder", sharedEdit->text());
        if (!folder.isEmpty())
            sharedEdit->setText(folder);
    });

    QVBoxLayout* overview = group("Overview");
    CheckBoxAutoFilter = checkBox("CheckBoxAutoFilter", "Auto Filter");
    CheckBoxAutoFilterFolder = checkBox("CheckBoxAutoFilterFolder", "Auto Filter only Folder");
    overview->addWidget(CheckBoxAutoFilter);
    overview->addWidget(CheckBoxAutoFilterFolder);

    QVBoxLayout* color = group("Color");
    auto* schemes = new QHBoxLayout;
    RadioButtonBlue = named(new QRadioButton("Blue", content), "RadioButtonBlue");
    RadioButtonBlack = named(new QRadioButton("Black", content), "RadioButtonBlack");
    RadioButtonSilver = named(new QRadioButton("Silver", content), "RadioButtonSilver");
    RadioButtonBlack->setChecked(true);
    schemes->addWidget(RadioButtonBlue);
    schemes->addWidget(RadioButtonBlack);
    schemes->addWidget(RadioButtonSilver);
    schemes->addStretch(1);
    color->addLayout(schemes);

    // Caption templates.
    PopupMenuCaptionTemplate = makeMenu(this, "PopupMenuCaptionTemplate");
    DISPLAYNAME1 = makeAction(this, "DISPLAYNAME1", "%ALIAS%", -1);
    FOLDER1 = makeAction(this, "FOLDER1", "%FOLDER%", -1);
    FOLDER1->setVisible(false);
    HOSTNAME1 = makeAction(this, "HOSTNAME1", "%HOSTNAME%", -1);
    IP1 = makeAction(this, "IP1", "%IP%", -1);
    PopupMenuCaptionTemplate->addActions({DISPLAYNAME1, FOLDER1, HOSTNAME1, IP1});
    const auto templateEdit = [content](const char* name) {
        auto* edit = named(new QLineEdit("%HOSTNAME%", content), name);
        edit->setContextMenuPolicy(Qt::CustomContextMenu); // PopupMenuCaptionTemplate
        return edit;
    };
    EditServerListCaption = templateEdit("EditServerListCaption");
    EditMRUCaption = templateEdit("EditMRUCaption");
    EditFavCaption = templateEdit("EditFavCaption");
    EditPanelCaption = templateEdit("EditPanelCaption");
    group("Server List Captions")->addWidget(EditServerListCaption);
    group("MRU Captions")->addWidget(EditMRUCaption);
    group("Favorite Captions")->addWidget(EditFavCaption);
    auto* panelRow = new QHBoxLayout;
    CheckBoxFoldername = checkBox("CheckBoxFoldername", "Foldername");
    panelRow->addWidget(EditPanelCaption, 1);
    panelRow->addWidget(CheckBoxFoldername);
    group("Panel Captions")->addLayout(panelRow);

    // Server tasks.
    StringGrid = named(new ServerTaskGrid(content), "StringGrid");
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setDefaultSectionSize(18);
    StringGrid->horizontalHeader()->setDefaultSectionSize(80);
    StringGrid->horizontalHeader()->setStretchLastSection(true);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    StringGrid->setMinimumHeight(150);
    spbServerTaskUp = flatButton(content, "spbServerTaskUp", 54, "move up");
    spbServerTaskDown = flatButton(content, "spbServerTaskDown", 55, "move down");
    auto* taskButtons = new QVBoxLayout;
    taskButtons->addWidget(spbServerTaskUp);
    taskButtons->addWidget(spbServerTaskDown);
    taskButtons->addStretch(1);
    auto* taskRow = new QHBoxLayout;
    taskRow->addWidget(StringGrid, 1);
    taskRow->addLayout(taskButtons);
    group("Server Tasks")->addLayout(taskRow);

    QVBoxLayout* extras = group("Extras");
    CheckBoxConfirmDisconnect = checkBox("CheckBoxConfirmDisconnect", "Confirm Disconnect");
    CheckBoxFolderCount = checkBox("CheckBoxFolderCount", "Foldertext with Count");
    CheckBoxStatusBar = checkBox("CheckBoxStatusBar", "Hide Statusbar");
    CheckBoxTray = checkBox("CheckBoxTray", "Minimize to tray", true);
    UpDownMRU = named(new QSpinBox(content), "UpDownMRU");
    UpDownMRU->setRange(0, 10);
    UpDownMRU->setValue(3);
    LabelMRUCount = named(new QLabel("MRU Count", content), "LabelMRUCount");
    LabelMRUCount->setToolTip("Most Recently Used");
    LabelMRUCount->setBuddy(UpDownMRU);
    auto* mruRow = new QHBoxLayout;
    mruRow->addWidget(UpDownMRU);
    mruRow->addWidget(LabelMRUCount);
    mruRow->addStretch(1);
    CheckBoxAutoSelectServer = checkBox("CheckBoxAutoSelectServer", "Autoselect Server", true);
    chbUpdate = checkBox("chbUpdate", "Auto update check");
    chbLogEventsBH = checkBox("chbLogEventsBH", "Show Log Events as Ballon Hints");
    auto* reopenSessions = checkBox("CheckBoxReopenSessions", "Reopen the sessions that were open at close");
    for (QCheckBox* box : {CheckBoxConfirmDisconnect, CheckBoxFolderCount, CheckBoxStatusBar, CheckBoxTray})
        extras->addWidget(box);
    extras->addLayout(mruRow);
    for (QCheckBox* box : {CheckBoxAutoSelectServer, chbUpdate, chbLogEventsBH, reopenSessions})
        extras->addWidget(box);
    column->addStretch(1);
}

// ---- "Info" page ------------------------------------------------------------------------------

void TFormMain::CreateInfoPage()
{
    auto* scroll = named(new QScrollArea(DockPanelInfo), "ScrollBoxInfo");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the explanations wrap instead
    scroll->setFrameShape(QFrame::NoFrame);
    vbox(DockPanelInfo)->layout()->addWidget(scroll);
    QWidget* page = vbox(new QWidget(scroll), 16);
    scroll->setWidget(page);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->setSpacing(6);

    auto* title = new QHBoxLayout;
    auto* logo = named(new QLabel(page), "ImageLogo");
    logo->setPixmap(ImageLists::trayIcon(0).pixmap(48, 48));
    auto* name = heading(QStringLiteral("DIZovudiDaraved"), page);
    QFont large = name->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    name->setFont(large);
    auto* versions = new QVBoxLayout;
    versions->addWidget(name);
    LabelVersion = named(new QLabel("Version ", page), "LabelVersion");
    LabelV = named(new QLabel(page), "LabelV");
    versions->addWidget(LabelVersion);
    LabelV->hide(); // the same number LabelVersion shows
    title->addWidget(logo, 0, Qt::AlignTop);
    title->addSpacing(8);
    title->addLayout(versions, 1);
    layout->addLayout(title);
    layout->addSpacing(8);

    SpeedButton3 = flatButton(page, "SpeedButton3", 60, {}, "Homepage (" + MakerSite::Address() + ")");
    spbUpdate = flatButton(page, "spbUpdate", 61, {}, "Check for Updates");
    spbLicence = flatButton(page, "spbLicence", 62, {}, "&Disclaimer");
    for (QToolButton* button : {SpeedButton3, spbUpdate, spbLicence})
        layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addSpacing(12);

    // Keys inside a session, the local keys they stand for, and what they do.
    struct Shortcut
    {
        const char* remote;
        const char* local;
        const char* explanation;
    };
    static const Shortcut shortcuts[] = {
        {"Alt + Bild hoch", "Alt + TAB", "Programmwechsel von links nach rechts aus dem Dialogfeld"},
        {"Alt + Bild runter", "Alt + Shift + TAB",
         "Programmwechsel von rechts nach links aus dem Dialogfeld"},
        {"Alt + Einfügen", "Alt + Esc",
         "Wechselt zum nächsten Programm in der Reihenfolge, wie sie gestartet wurden"},
        {"Alt + Pos1", "Windowstaste", "Zeigt das Startmenü"},
        {"Ctrl + Alt + Pause", "-", "Wechselt zwischen Vollbild- und Fenstermode des Remote Desktops"},
        {"Ctrl + Alt + Ende", "Ctrl + Alt + Entfernen", "Öffnet die Sicherheitseinstellungen"},
        {"Alt + Entfernen", "Alt - Leertaste", "Zeigt das Windowsmenü"},
        {"Ctrl + Alt + Minus (-)", "Alt + Druck",
         "Kopiert ein Fenster in die Zwischenablage (des jeweiligen Systems). Auf dem Terminal Server darf "
         "jedoch nur das Minus vom numerischen Block verwendet werden."},
        {"Ctrl + Alt + Plus (+)", "Druck",
         "Kopiert den gesamten Desktop in die Zwischenablage (des jeweiligen Systems). Auf dem Terminal "
         "Server darf jedoch nur das Plus vom numerischen Block verwendet werden."},
    };
    Panel4 = named(new QWidget(page), "Panel4");
    auto* table = new QGridLayout(Panel4);
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(4);
    int row = 0;
    for (const Shortcut& shortcut : shortcuts) {
        int column = 0;
        for (const char* text : {shortcut.remote, shortcut.local, shortcut.explanation}) {
            auto* cell = new QLabel(QString::fromUtf8(text), Panel4);
            cell->setWordWrap(true); // a narrow page wraps the keys too rather than clipping
            cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            table->addWidget(cell, row, column++);
        }
        ++row;
    }
    table->setColumnStretch(2, 1);
    layout->addWidget(Panel4);
    layout->addStretch(1);
}

// ---- "Log" page -------------------------------------------------------------------------------

void TFormMain::CreateLogPage()
{
    auto* splitter = named(new QSplitter(Qt::Vertical, DockPanelLog), "SplitterLog");
    splitter->setChildrenCollapsible(false);
    vbox(DockPanelLog)->layout()->addWidget(splitter);

    PanelLog = vbox(named(new QWidget(splitter), "PanelLog"), 4);
    PanelLog->setMinimumHeight(25); // folded, only the title row shows
    auto* title = new QHBoxLayout;
    LabelLogEvents = named(heading("Log Events", PanelLog), "LabelLogEvents");
    SpeedButtonLogEvent = named(new QToolButton(PanelLog), "SpeedButtonLogEvent");
    SpeedButtonLogEvent->setAutoRaise(true);
    SpeedButtonLogEvent->setDefaultAction(acLogEvent);
    title->addWidget(LabelLogEvents);
    title->addStretch(1);
    title->addWidget(SpeedButtonLogEvent);
    CheckListBoxLogEvents = named(new LogEventList(PanelLog), "CheckListBoxLogEvents");
    CheckListBoxLogEvents->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* panelLayout = qobject_cast<QVBoxLayout*>(PanelLog->layout());
    panelLayout->addLayout(title);
    panelLayout->addWidget(CheckListBoxLogEvents, 1);

    pomLogEvents = makeMenu(this, "pomLogEvents");
    Selectall1 = makeAction(this, "Selectall1", "Select all", -1);
    Selectnone1 = makeAction(this, "Selectnone1", "Select none", -1);
    Selectreverse1 = makeAction(this, "Selectreverse1", "Select reverse", -1);
    pomLogEvents->addActions({Selectall1, Selectnone1, Selectreverse1});

    ListViewLog = named(new QTreeWidget(splitter), "ListViewLog");
    ListViewLog->setHeaderLabels({"Timestamp", "Server", "Message", "Details"});
    ListViewLog->setRootIsDecorated(false);
    ListViewLog->setUniformRowHeights(true);
    ListViewLog->setAlternatingRowColors(true);
    ListViewLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewLog->header()->setSectionResizeMode(QHeaderView::Interactive);
    ListViewLog->header()->resizeSection(0, 150);
    ListViewLog->header()->resizeSection(1, 100);
    ListViewLog->header()->resizeSection(2, 250);

    splitter->addWidget(PanelLog);
    splitter->addWidget(ListViewLog);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({139, 400});
    PanelLog->resize(PanelLog->width(), 139);
}

// ---- "Debug" page -----------------------------------------------------------------------------

void TFormMain::CreateDebugPage()
{
    QWidget* page = dxDockPanelDebug;
    auto* buttons = new QVBoxLayout;
    Button1 = named(new QPushButton("Read", page), "Button1");
    Button2 = named(new QPushButton("Button2", page), "Button2");
    Button4 = named(new QPushButton("Button4", page), "Button4");
    Button5 = named(new QPushButton("Button5", page), "Button5");
    ButtonReadServerTasks = named(new QPushButton("READ SERVER TASKS", page), "ButtonReadServerTasks");
    for (QPushButton* button : {Button1, Button2, Button4, Button5, ButtonReadServerTasks})
        buttons->addWidget(button);
    buttons->addStretch(1);

    PageControlDebug = named(new QTabWidget(page), "PageControlDebug");
    MemoDebug = named(new QPlainTextEdit(PageControlDebug), "MemoDebug");
    MemoDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
    PageControlDebug->addTab(MemoDebug, "Memo");
    for (int sheet = 2; sheet <= 5; ++sheet)
        PageControlDebug->addTab(new QWidget(PageControlDebug), QStringLiteral("Sheet %1").arg(sheet));

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(PageControlDebug, 1);
}
