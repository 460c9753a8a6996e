/*
 * Builds the options page as a scrolling column of titled groups and exposes its controls to the
 * main window as getters and signals. The constructor first lays out every group, then wires the
 * controls. Edits and buttons emit change signals, the four caption-template edits share one popup
 * of tokens, and the task grid's buttons move its current row. registerStoredProperties hands the
 * controls to a property store so their states are saved and restored. The getters read the
 * controls directly, so each one reports what the page shows at that moment.
 */
#include "views/OptionsPage.h"

#include "app/ColourScheme.h"
#include "app/TPropertiesStore.h"
#include "app/UiBuilders.h"
#include "core/DriveRedirection.h"
#include "core/MakerSite.h"
#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "core/UpdateCheck.h"
#include "platform/Prompts.h"
#include "views/ServerTaskGrid.h"

#include <QDir>

using namespace UiBuilders;

namespace {
// What the default button writes into the root-folder option. rootFolder() resolves whatever the
// edit holds together with the application's start directory.
const QString DefaultRootFolder = QStringLiteral("\\Connections");
}

// The page is a child of owner and keeps a reference to prompts for its folder choosers, so
// prompts must outlive the page. The widgets themselves are built into page.
OptionsPage::OptionsPage(QWidget* page, QWidget* owner, Prompts& prompts) : QObject(owner), m_prompts(prompts)
{
    auto* scroll = named(new QScrollArea(page), "ScrollBoxOptions");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    vbox(page)->layout()->addWidget(scroll);
    auto* content = new QWidget(scroll);
    // The width limit, together with the top-left alignment, keeps the groups at the left instead
    // of spreading them over a wide window.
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
    // Boxes start unticked unless checked is given; stored values restored later override these
    // starting states.
    const auto checkBox = [content](const char* name, const QString& caption, bool checked = false) {
        auto* box = named(new QCheckBox(caption, content), name);
        box->setChecked(checked);
        return box;
    };

    QVBoxLayout* rootFolder = group("Connection Root Folder");
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(2);
    m_rootFolderEdit = named(new QLineEdit(content), "EditConnectionRootFolder");
    // Read-only: the text changes only through the chooser and default buttons,
    // setRootFolderOption, or the stripping done by its own textChanged handler.
    m_rootFolderEdit->setReadOnly(true);
    m_chooseRootFolder = flatButton(content, "SpeedButtonMenuFolder", 57, "Select a directory");
    m_defaultRootFolder = flatButton(content, "SpeedButtonRestoreToDefault", 58, "Restore to default folder");
    m_openRootFolder = flatButton(content, "SpeedButtonSRF", 9, "Open in the file manager");
    pathRow->addWidget(m_rootFolderEdit, 1);
    pathRow->addWidget(m_chooseRootFolder);
    pathRow->addWidget(m_defaultRootFolder);
    pathRow->addWidget(m_openRootFolder);
    rootFolder->addLayout(pathRow);

    // "Drives" of a connection shares this one folder with the server, nothing else.
    QVBoxLayout* sharedFolder = group("Shared folder");
    auto* sharedRow = new QHBoxLayout;
    sharedRow->setSpacing(2);
    // Starts with the default shared folder, which also shows as the placeholder if the edit is
    // cleared.
    m_sharedFolderEdit = named(new QLineEdit(DefaultSharedFolder(), content), "EditSharedFolder");
    m_sharedFolderEdit->setPlaceholderText(DefaultSharedFolder());
    m_sharedFolderEdit->setToolTip(
        "The folder a server sees as a drive when \"Drives\" is on; it is created when "
        "first shared. Never the whole disk or the home folder.");
    m_chooseSharedFolder = flatButton(content, "SpeedButtonSharedFolder", 57, "Select a directory");
    sharedRow->addWidget(m_sharedFolderEdit, 1);
    sharedRow->addWidget(m_chooseSharedFolder);
    sharedFolder->addLayout(sharedRow);

    QVBoxLayout* overview = group("Overview");
    m_autoFilter = checkBox("CheckBoxAutoFilter", "Auto Filter");
    m_autoFilterFolderOnly = checkBox("CheckBoxAutoFilterFolder", "Auto Filter only Folder");
    overview->addWidget(m_autoFilter);
    overview->addWidget(m_autoFilterFolderOnly);

    QVBoxLayout* color = group("Color");
    auto* schemes = new QHBoxLayout;
    m_blue = named(new QRadioButton("Blue", content), "RadioButtonBlue");
    m_black = named(new QRadioButton("Black", content), "RadioButtonBlack");
    m_silver = named(new QRadioButton("Silver", content), "RadioButtonSilver");
    // Black starts checked, which matches colourScheme()'s answer when neither Blue nor Silver is.
    m_black->setChecked(true);
    schemes->addWidget(m_blue);
    schemes->addWidget(m_black);
    schemes->addWidget(m_silver);
    schemes->addStretch(1);
    color->addLayout(schemes);

    // Caption templates.
    m_templateMenu = makeMenu(owner, "PopupMenuCaptionTemplate");
    m_aliasToken = makeAction(owner, "DISPLAYNAME1", "%ALIAS%", -1);
    m_folderToken = makeAction(owner, "FOLDER1", "%FOLDER%", -1);
    // %FOLDER% stays hidden until the popup opens on the panel template.
    m_folderToken->setVisible(false);
    m_hostnameToken = makeAction(owner, "HOSTNAME1", "%HOSTNAME%", -1);
    m_ipToken = makeAction(owner, "IP1", "%IP%", -1);
    m_templateMenu->addActions({m_aliasToken, m_folderToken, m_hostnameToken, m_ipToken});
    const auto templateEdit = [content](const char* name) {
        // Every template starts as %HOSTNAME%.
        auto* edit = named(new QLineEdit("%HOSTNAME%", content), name);
        edit->setContextMenuPolicy(Qt::CustomContextMenu); // the template menu
        return edit;
    };
    // The four edits share m_templateMenu; the popup handler below records which edit opened it.
    m_serverListTemplate = templateEdit("EditServerListCaption");
    m_mruTemplate = templateEdit("EditMRUCaption");
    m_favoritesTemplate = templateEdit("EditFavCaption");
    m_panelTemplate = templateEdit("EditPanelCaption");
    group("Server List Captions")->addWidget(m_serverListTemplate);
    group("MRU Captions")->addWidget(m_mruTemplate);
    group("Favorite Captions")->addWidget(m_favoritesTemplate);
    auto* panelRow = new QHBoxLayout;
    m_folderInPanelCaption = checkBox("CheckBoxFoldername", "Foldername");
    panelRow->addWidget(m_panelTemplate, 1);
    panelRow->addWidget(m_folderInPanelCaption);
    group("Panel Captions")->addLayout(panelRow);

    // Server tasks.
    m_serverTasks = named(new ServerTaskGrid(content), "StringGrid");
    // Rows are 18 pixels high with no row header. Columns start at 80 pixels, and the last one
    // stretches to fill the grid.
    m_serverTasks->verticalHeader()->hide();
    m_serverTasks->verticalHeader()->setDefaultSectionSize(18);
    m_serverTasks->horizontalHeader()->setDefaultSectionSize(80);
    m_serverTasks->horizontalHeader()->setStretchLastSection(true);
    // Single selection leaves one current row for the up and down buttons to move.
    m_serverTasks->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a cell starts editing it, as do a double click and the edit key.
    m_serverTasks->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    m_serverTasks->setMinimumHeight(150);
    m_taskUp = flatButton(content, "spbServerTaskUp", 54, "move up");
    m_taskDown = flatButton(content, "spbServerTaskDown", 55, "move down");
    auto* taskButtons = new QVBoxLayout;
    taskButtons->addWidget(m_taskUp);
    taskButtons->addWidget(m_taskDown);
    taskButtons->addStretch(1);
    auto* taskRow = new QHBoxLayout;
    taskRow->addWidget(m_serverTasks, 1);
    taskRow->addLayout(taskButtons);
    group("Server Tasks")->addLayout(taskRow);

    QVBoxLayout* extras = group("Extras");
    m_confirmDisconnect = checkBox("CheckBoxConfirmDisconnect", "Confirm Disconnect");
    m_folderCounts = checkBox("CheckBoxFolderCount", "Foldertext with Count");
    m_hideStatusBar = checkBox("CheckBoxStatusBar", "Hide Statusbar");
    m_minimizeToTray = checkBox("CheckBoxTray", "Minimize to tray", true);
    m_mruCount = named(new QSpinBox(content), "UpDownMRU");
    // The MRU count runs from 0 to 10 and starts at 3.
    m_mruCount->setRange(0, 10);
    m_mruCount->setValue(3);
    m_mruCountLabel = named(new QLabel("MRU Count", content), "LabelMRUCount");
    m_mruCountLabel->setToolTip("Most Recently Used");
    m_mruCountLabel->setBuddy(m_mruCount);
    auto* mruRow = new QHBoxLayout;
    mruRow->addWidget(m_mruCount);
    mruRow->addWidget(m_mruCountLabel);
    mruRow->addStretch(1);
    // Starts ticked; setDebugMode decides whether this box is shown. Hidden or not,
    // autoSelectServer() reads its state.
    m_autoSelectServer = checkBox("CheckBoxAutoSelectServer", "Autoselect Server", true);
    m_autoUpdateCheck = checkBox("chbUpdate", "Auto update check");
    m_logBalloons = checkBox("chbLogEventsBH", "Show Log Events as Ballon Hints");
    m_reopenSessions = checkBox("CheckBoxReopenSessions", "Reopen the sessions that were open at close");
    // Placement order: four boxes, then the MRU row, then the remaining four boxes.
    for (QCheckBox* box : {m_confirmDisconnect, m_folderCounts, m_hideStatusBar, m_minimizeToTray})
        extras->addWidget(box);
    extras->addLayout(mruRow);
    for (QCheckBox* box : {m_autoSelectServer, m_autoUpdateCheck, m_logBalloons, m_reopenSessions})
        extras->addWidget(box);
    column->addStretch(1);

    // ---- what the controls do ------------------------------------------------------------------
    connect(m_rootFolderEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // When stripping changes the text, the edit is rewritten instead, which fires textChanged
        // again. Only the pass whose text is already stripped emits rootFolderOptionChanged, so
        // each change is reported once with its final text. An empty text is reported as it is.
        const QString stripped = RootFolder::WithoutTrailingSeparator(text);
        if (!text.isEmpty() && stripped != text)
            m_rootFolderEdit->setText(stripped);
        else
            emit rootFolderOptionChanged();
    });
    connect(m_chooseRootFolder, &QToolButton::clicked, this, &OptionsPage::chooseRootFolder);
    connect(m_defaultRootFolder, &QToolButton::clicked, this, &OptionsPage::restoreDefaultRootFolder);
    connect(m_openRootFolder, &QToolButton::clicked, this, &OptionsPage::openRootFolderRequested);
    connect(m_sharedFolderEdit, &QLineEdit::textChanged, this, &OptionsPage::sharedFolderChanged);
    connect(m_chooseSharedFolder, &QToolButton::clicked, this, [this] {
        // The chooser opens at the current shared folder; an empty result leaves the edit as it
        // was.
        const QString folder = m_prompts.chooseFolder("Shared folder", m_sharedFolderEdit->text());
        if (!folder.isEmpty())
            m_sharedFolderEdit->setText(folder);
    });
    // A restored choice toggles its button, which applies the scheme.
    for (QRadioButton* button : {m_blue, m_black, m_silver})
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            // Only the newly checked button emits, so switching between two schemes reports once,
            // not also for the button that turns off.
            if (checked)
                emit colourSchemeChosen(colourScheme());
        });
    for (QLineEdit* edit : {m_serverListTemplate, m_mruTemplate, m_favoritesTemplate, m_panelTemplate}) {
        // Any edit to any of the four templates raises the same captionTemplatesChanged signal.
        connect(edit, &QLineEdit::textChanged, this, &OptionsPage::captionTemplatesChanged);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& position) {
            // Remembers which edit the popup belongs to, so the chosen token goes into that edit.
            m_templateEdit = edit;
            // Set on each popup, so the %FOLDER% entry follows the edit that opened the menu.
            m_folderToken->setVisible(edit == m_panelTemplate); // the only template that knows it
            m_templateMenu->popup(edit->mapToGlobal(position));
        });
    }
    connect(m_templateMenu, &QMenu::aboutToHide, this, [this] {
        // The entry's triggered signal comes after the menu hid: forget the edit once that ran.
        QMetaObject::invokeMethod(
            this, [this] { m_templateEdit = nullptr; }, Qt::QueuedConnection);
    });
    for (QAction* entry : {m_aliasToken, m_folderToken, m_hostnameToken, m_ipToken})
        connect(entry, &QAction::triggered, this, [this, entry] { insertTemplateToken(entry); });
    // The grid reports its own edits and moves; the page only passes them on as
    // serverTasksChanged.
    connect(m_serverTasks, &ServerTaskGrid::tasksChanged, this, &OptionsPage::serverTasksChanged);
    // Up and down go straight to the grid, which moves its current row.
    connect(m_taskUp, &QToolButton::clicked, m_serverTasks, &ServerTaskGrid::MoveCurrentUp);
    connect(m_taskDown, &QToolButton::clicked, m_serverTasks, &ServerTaskGrid::MoveCurrentDown);
    connect(m_folderCounts, &QCheckBox::toggled, this, &OptionsPage::folderCountsToggled);
    connect(m_hideStatusBar, &QCheckBox::toggled, this, &OptionsPage::statusBarOptionToggled);
    // Each step of the spin box emits mruCountChanged with the new value.
    connect(m_mruCount, &QSpinBox::valueChanged, this, &OptionsPage::mruCountChanged);
}

void OptionsPage::registerStoredProperties(TPropertiesStore& store, UpdateCheck& updateCheck)
{
    // Two helpers: a control's "checked" property is registered as "Checked", and an edit's "text"
    // property as "Text".
    const auto checked = [&store](QObject* control) { store.AddProperty(control, "checked", "Checked"); };
    const auto text = [&store](QLineEdit* edit) { store.AddProperty(edit, "text", "Text"); };
    checked(m_autoUpdateCheck);
    // The update server's base address: a mirror or a test server may stand in for the maker's.
    store.AddEntry(
        m_autoUpdateCheck, "UpdateServer", [&updateCheck] { return QVariant(updateCheck.Server); },
        [&updateCheck](const QVariant& server) {
            // An empty stored server falls back to MakerSite::Address(), so a blank entry means
            // the default address.
            updateCheck.Server = server.toString().isEmpty() ? MakerSite::Address() : server.toString();
        });
    for (QCheckBox* box :
         {m_autoFilter, m_autoFilterFolderOnly, m_autoSelectServer, m_confirmDisconnect, m_folderCounts,
          m_folderInPanelCaption, m_hideStatusBar, m_minimizeToTray, m_reopenSessions})
        checked(box);
    for (QLineEdit* edit : {m_rootFolderEdit, m_favoritesTemplate, m_mruTemplate, m_panelTemplate,
                            m_serverListTemplate, m_sharedFolderEdit})
        text(edit);
    // Restoring these sets each button in turn; the one restored as checked emits
    // colourSchemeChosen through the toggled connection.
    for (QRadioButton* button : {m_black, m_blue, m_silver})
        checked(button);
    // The MRU count is registered through its "value" property under "Position".
    store.AddProperty(m_mruCount, "value", "Position");
}

void OptionsPage::bindServerTasks(AppSettings& settings)
{
    // Hands the settings to the task grid, which shows and edits the server tasks from them.
    m_serverTasks->Bind(settings);
}

void OptionsPage::storeServerTaskColumnWidths()
{
    // Passes the grid's column widths on to be stored.
    m_serverTasks->StoreColumnWidths();
}

void OptionsPage::setDebugMode(bool on)
{
    // Only the auto-select box depends on debug mode; its stored state is kept while it is hidden.
    m_autoSelectServer->setVisible(on);
}

QString OptionsPage::rootFolderOption() const
{
    return m_rootFolderEdit->text();
}

void OptionsPage::setRootFolderOption(const QString& text)
{
    // Setting the text runs the same stripping and change signal as an edit by the user.
    m_rootFolderEdit->setText(text);
}

QString OptionsPage::rootFolder() const
{
    // Unlike rootFolderOption(), which returns the raw text, this returns the text resolved by
    // RootFolder::Resolve together with TQVAppInfo::StartDir().
    return RootFolder::Resolve(m_rootFolderEdit->text(), TQVAppInfo::StartDir());
}

QString OptionsPage::sharedFolder() const
{
    // The raw edit text; it may be empty if the user cleared it.
    return m_sharedFolderEdit->text();
}

ColourScheme OptionsPage::colourScheme() const
{
    // Black is returned whenever neither Blue nor Silver is checked, including when no button is.
    if (m_blue->isChecked())
        return ColourScheme::Blue;
    if (m_silver->isChecked())
        return ColourScheme::Silver;
    return ColourScheme::Black;
}

QString OptionsPage::serverListTemplate() const
{
    return m_serverListTemplate->text();
}

QString OptionsPage::mruTemplate() const
{
    return m_mruTemplate->text();
}

QString OptionsPage::favoritesTemplate() const
{
    return m_favoritesTemplate->text();
}

QString OptionsPage::panelTemplate() const
{
    return m_panelTemplate->text();
}

bool OptionsPage::autoFilter() const
{
    return m_autoFilter->isChecked();
}

bool OptionsPage::autoFilterFolderOnly() const
{
    return m_autoFilterFolderOnly->isChecked();
}

bool OptionsPage::folderInPanelCaption() const
{
    return m_folderInPanelCaption->isChecked();
}

bool OptionsPage::confirmDisconnect() const
{
    return m_confirmDisconnect->isChecked();
}

bool OptionsPage::folderCounts() const
{
    return m_folderCounts->isChecked();
}

bool OptionsPage::hideStatusBar() const
{
    return m_hideStatusBar->isChecked();
}

bool OptionsPage::minimizeToTray() const
{
    return m_minimizeToTray->isChecked();
}

int OptionsPage::mruCount() const
{
    return m_mruCount->value();
}

bool OptionsPage::autoSelectServer() const
{
    return m_autoSelectServer->isChecked();
}

bool OptionsPage::autoUpdateCheck() const
{
    return m_autoUpdateCheck->isChecked();
}

bool OptionsPage::logBalloons() const
{
    return m_logBalloons->isChecked();
}

bool OptionsPage::reopenSessions() const
{
    return m_reopenSessions->isChecked();
}

void OptionsPage::chooseRootFolder()
{
    // The chooser starts at the resolved root folder only if that folder exists; otherwise it
    // opens with no start.
    const QString current = rootFolder();
    const QString start = QDir(current).exists() ? current : QString();
    // The prompt's blanks are no-break spaces.
    const QString chosen = m_prompts.chooseFolder(QStringLiteral("Select\u00A0a\u00A0directory"), start);
    // An empty result, such as a cancelled chooser, changes nothing and emits nothing.
    if (chosen.isEmpty())
        return;
    // The choice is stored as a clean absolute path. rootFolderReplaced goes out before the edit
    // changes, and only when the text differs. rootFolderChosen follows every accepted choice,
    // after the edit's own textChanged handling.
    const QString absolute = QDir::cleanPath(QDir(chosen).absolutePath());
    if (absolute != m_rootFolderEdit->text())
        emit rootFolderReplaced();
    m_rootFolderEdit->setText(absolute);
    emit rootFolderChosen();
}

void OptionsPage::restoreDefaultRootFolder()
{
    // Same order as choosing: rootFolderReplaced first, and only if the text changes. No
    // rootFolderChosen is emitted here.
    if (m_rootFolderEdit->text() != DefaultRootFolder)
        emit rootFolderReplaced();
    m_rootFolderEdit->setText(DefaultRootFolder);
}

void OptionsPage::insertTemplateToken(QAction* entry)
{
    // Set while a popup opened on a template edit and cleared, queued, after the menu hides; an
    // entry triggered some other way finds it empty.
    QLineEdit* edit = m_templateEdit.data();
    if (!edit) {
        // Without a popup on an edit: the server list or panel template that has the focus.
        if (m_serverListTemplate->hasFocus())
            edit = m_serverListTemplate;
        else if (m_panelTemplate->hasFocus())
            edit = m_panelTemplate;
    }
    // %FOLDER% goes only into the panel template; the other tokens may go into any template. With
    // no edit found, nothing is inserted.
    if (!edit || (entry == m_folderToken && edit != m_panelTemplate))
        return;
    // Appended at the end, as the templates are built from left to right.
    edit->setText(edit->text() + entry->text());
}
