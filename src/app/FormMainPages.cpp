// The pages of the central tab container: Overview, Options, Info, Log and Debug.
#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/SessionTabs.h"
#include "app/SettingsFiles.h"
#include "platform/Shell.h"

#include "app/UiBuilders.h"
#include <QTabBar>
#include "core/MakerSite.h"
#include "core/TQVAppInfo.h"
#include "platform/Prompts.h"
#include "session/SessionManager.h"

using namespace UiBuilders;

// ---- "Info" page ------------------------------------------------------------------------------

void TFormMain::CreateInfoPage()
{
    // The Info page's content sits in a scroll area, so a low window scrolls it vertically instead
    // of squeezing it.
    QWidget* infoPage = m_tabs->page(SessionTabs::FixedPage::Info);
    auto* scroll = named(new QScrollArea(infoPage), "ScrollBoxInfo");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the explanations wrap instead
    scroll->setFrameShape(QFrame::NoFrame);
    vbox(infoPage)->layout()->addWidget(scroll);
    QWidget* page = vbox(new QWidget(scroll), 16);
    scroll->setWidget(page);
    // vbox gives the page a QVBoxLayout, so this cast holds; only the spacing is changed here.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->setSpacing(6);

    auto* title = new QHBoxLayout;
    auto* logo = named(new QLabel(page), "ImageLogo");
    logo->setPixmap(ImageLists::trayIcon(0).pixmap(48, 48));
    auto* name = heading(QStringLiteral("DIZovudiDaraved"), page);
    QFont large = name->font();
    // The product name is 1.6 times the default size; a 9 point font becomes 14.4 points.
    large.setPointSizeF(large.pointSizeF() * 1.6);
    name->setFont(large);
    auto* versions = new QVBoxLayout;
    versions->addWidget(name);
    auto* version = named(new QLabel("Version " + QVAppInfo->VersionAsString(), page), "LabelVersion");
    auto* productVersion = named(new QLabel(QVAppInfo->ProductVersion(), page), "LabelV");
    versions->addWidget(version);
    productVersion->hide(); // the same number LabelVersion shows
    title->addWidget(logo, 0, Qt::AlignTop);
    title->addSpacing(8);
    title->addLayout(versions, 1);
    layout->addLayout(title);
    layout->addSpacing(8);

    // Each button is built by flatButton with its object name, a number and its caption; the home
    // page's caption carries the site's address.
    auto* homePage = flatButton(page, "SpeedButton3", 60, {}, "Homepage (" + MakerSite::Address() + ")");
    auto* updateCheck = flatButton(page, "spbUpdate", 61, {}, "Check for Updates");
    auto* disclaimer = flatButton(page, "spbLicence", 62, {}, "&Disclaimer");
    // Both links open in the system browser through the shell.
    connect(homePage, &QToolButton::clicked, this, [this] { shell().openUrl(MakerSite::HomePage()); });
    connect(disclaimer, &QToolButton::clicked, this, [this] { shell().openUrl(MakerSite::Disclaimer()); });
    // The button rests with its action while a check runs.
    connect(updateCheck, &QToolButton::clicked, m_actions->checkForUpdates(), &QAction::trigger);
    // The button is enabled and disabled with the action, so it cannot start a second check.
    connect(m_actions->checkForUpdates(), &QAction::enabledChanged, updateCheck, &QWidget::setEnabled);
    for (QToolButton* button : {homePage, updateCheck, disclaimer})
        layout->addWidget(button, 0, Qt::AlignLeft);
    layout->addSpacing(12);

    // Keys inside a session, the local keys they stand for, and what they do.
    struct Shortcut
    {
        const char* remote;
        const char* local;
        const char* explanation;
    };
    // Nine rows of three texts each, static so they are built once; they hold non-ASCII
    // characters.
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
    m_shortcutTable = named(new QWidget(page), "Panel4");
    auto* table = new QGridLayout(m_shortcutTable);
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(4);
    int row = 0;
    for (const Shortcut& shortcut : shortcuts) {
        int column = 0;
        for (const char* text : {shortcut.remote, shortcut.local, shortcut.explanation}) {
            // The texts are UTF-8 literals, so they are converted as such to keep the non-ASCII
            // characters.
            auto* cell = new QLabel(QString::fromUtf8(text), m_shortcutTable);
            cell->setWordWrap(true); // a narrow page wraps the keys too rather than clipping
            cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            table->addWidget(cell, row, column++);
        }
        ++row;
    }
    // The explanation column takes the spare width; the two key columns keep their natural width.
    table->setColumnStretch(2, 1);
    layout->addWidget(m_shortcutTable);
    // The stretch keeps the content at the top of a tall page.
    layout->addStretch(1);
}

// ---- "Debug" page -----------------------------------------------------------------------------

void TFormMain::CreateDebugPage()
{
    // A diagnostics page: a button column beside a tab widget.
    QWidget* page = m_tabs->page(SessionTabs::FixedPage::Debug);
    auto* buttons = new QVBoxLayout;
    auto* showPlace = named(new QPushButton("Read", page), "Button1");
    auto* reloadSettings = named(new QPushButton("Button2", page), "Button2");
    auto* unused = named(new QPushButton("Button4", page), "Button4");
    auto* moveSheet = named(new QPushButton("Button5", page), "Button5");
    auto* readTasks = named(new QPushButton("READ SERVER TASKS", page), "ButtonReadServerTasks");
    for (QPushButton* button : {showPlace, reloadSettings, unused, moveSheet, readTasks})
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto* sheets = named(new QTabWidget(page), "PageControlDebug");
    auto* memo = named(new QPlainTextEdit(sheets), "MemoDebug");
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    sheets->addTab(memo, "Memo");
    // Adds Sheet 2 to Sheet 5, so the widget has five tabs in all, Memo first.
    for (int sheet = 2; sheet <= 5; ++sheet)
        sheets->addTab(new QWidget(sheets), QStringLiteral("Sheet %1").arg(sheet));

    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(sheets, 1);

    // Diagnostics only.
    connect(showPlace, &QPushButton::clicked, this,
            [this, memo] { memo->setPlainText(QStringLiteral("Top:%1\nLeft:%2").arg(y()).arg(x())); });
    // Applies the stored settings again, as the first activation does.
    connect(reloadSettings, &QPushButton::clicked, this, [this] { m_settingsFiles->apply(); });
    // Swaps the fifth and fourth tabs; a second click swaps them back. The count check keeps
    // indices 4 and 3 valid.
    connect(moveSheet, &QPushButton::clicked, this, [sheets] {
        if (sheets->count() >= 5)
            sheets->tabBar()->moveTab(4, 3);
    });
    connect(readTasks, &QPushButton::clicked, this, &TFormMain::showServerTasks);
}
