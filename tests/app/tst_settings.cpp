/*
 * Tests how TFormMain reads and writes its two settings files in a temporary start folder.
 * qvrd.ini holds server tasks, log events, favourites, MRU counts, last-used files, window place,
 * export options, overview widths and the settings panel's side; qvrdps.ini holds control
 * properties through TPropertiesStore. Each test writes its files first and creates the window
 * with start(). It then calls FormActivate for the part loaded on activation and calls finish() so
 * that the close step writes. Finally it reads the files back with TIniFile. ScriptedPrompts
 * records every message, so tests can count error reports, and helpers read the task grid, the
 * log-event list and the dock arrangement from the window's child widgets.
 */
#include "RecordingShell.h"
#include "Children.h"
#include "FileSizeLimit.h"
#include "app/TDockPanel.h"
#include "app/SettingsFiles.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "core/TIniFile.h"
#include "app/TPropertiesStore.h"
#include "core/TQVAppInfo.h"
#include "core/UpdateCheck.h"
#include "tools/UpdateFlow.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "views/TFrameOverview.h"

#include "ScriptedPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <QToolBar>
#include <QTreeView>

namespace {

// The five default tasks in grid order; tests append "" for the empty spare row the grid always
// shows below them.
const QStringList DefaultTaskNames{"Ping", "Ping Continuously (ping -t)", "Trace Route", "Pathping",
                                   "Terminal Session Info"};

// Reads one column of StringGrid top to bottom; a cell with no item reads as "", so the spare row
// shows up as an empty string.
QStringList gridColumn(const TFormMain& form, int column)
{
    QStringList cells;
    for (int row = 0; row < child<QTableWidget>(form, "StringGrid")->rowCount(); ++row) {
        const QTableWidgetItem* item = child<QTableWidget>(form, "StringGrid")->item(row, column);
        cells.append(item ? item->text() : QString());
    }
    return cells;
}

// All entries of CheckListBoxLogEvents in list order, or only the ticked ones when tickedOnly is
// set.
QStringList logEvents(const TFormMain& form, bool tickedOnly = false)
{
    QStringList names;
    for (int row = 0; row < child<QListWidget>(form, "CheckListBoxLogEvents")->count(); ++row) {
        const QListWidgetItem* item = child<QListWidget>(form, "CheckListBoxLogEvents")->item(row);
        if (!tickedOnly || item->checkState() == Qt::Checked)
            names.append(item->text());
    }
    return names;
}

// True when the connection settings dock shares a tab group with the server dock; the "R" place
// keeps it apart and any other stored value puts it beside the server dock.
bool settingsBesideServer(const TFormMain& form)
{
    return form.tabifiedDockWidgets(child<QDockWidget>(form, "DockPanelConnectionSettings"))
        .contains(child<QDockWidget>(form, "DockPanelServer"));
}

// A setup file that cannot be fully written stops the run with qFatal, because every later check
// would read the wrong data; a short write counts as a failure too.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The object name inside a section name such as "FormMain.CheckBoxTray: QCheckBox".
QString controlOf(const QString& section)
{
    // Worked example: "FormMain.CheckBoxTray: QCheckBox" is cut at ':' to "FormMain.CheckBoxTray",
    // and the part after the last '.' is "CheckBoxTray".
    return section.section(':', 0, 0).section('.', -1);
}

} // namespace

// A new temporary start folder and new prompts for every test function, so each test starts with
// no settings files and no recorded messages.
class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // ini() and rdp() append file names to this directly, so the value StartDir returns has to end
    // with a separator.
    QString m_startDir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    RecordingShell m_shell;
    // Owned here so that cleanup also destroys a window that a failing test left open.
    std::unique_ptr<TFormMain> m_form;

    QString ini() const { return m_startDir + "qvrd.ini"; }
    // A name with '/' leads into a subfolder: "Berlin/Alpha" gives the start folder plus
    // "Connections/Berlin/Alpha.rdp".
    QString rdp(const QString& name) const { return m_startDir + "Connections/" + name + ".rdp"; }

    // Creates the folders on the way first; the default content is a file holding only an address.
    void addServer(const QString& name, const QByteArray& content = "full address:s:10.0.0.1\r\n")
    {
        QDir().mkpath(QFileInfo(rdp(name)).path());
        writeFile(rdp(name), content);
    }

    // Created as the program creates it: properties restored, creation steps run.
    TFormMain& start()
    {
        // Construction already reads part of the settings (the catalogue and the MRU section are
        // checked right after it); the rest waits for FormActivate.
        m_form = std::make_unique<TFormMain>(*m_prompts, m_shell);
        return *m_form;
    }
    // Closed as the user closes it: the close step, then the window goes away.
    void finish()
    {
        // close runs the close step, which writes both files; reset then destroys the window, so a
        // later start() reads only what is on disk.
        m_form->close();
        m_form.reset();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        m_startDir = TQVAppInfo::StartDir();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    // The window is destroyed before the prompts because it was built with a reference to them.
    void cleanup()
    {
        m_form.reset();
        m_prompts.reset();
    }

    // A settings file that is there but cannot be read (here: a folder of that name) is named at
    // start, and the close step neither writes it nor asks again.
    void unreadableSettingsFileIsToldAndLeftAlone()
    {
        // A folder named qvrd.ini makes the file present but unreadable.
        QVERIFY(QDir(m_startDir).mkdir("qvrd.ini"));
        TFormMain& form = start();
        form.FormActivate();
        const QList<ScriptedPrompts::Record> told = m_prompts->messages();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.contains("qvrd.ini"), qPrintable(told.first().text));
        QCOMPARE(told.first().icon, Prompts::Icon::Error);
        finish();
        // Still one message after closing: the close step neither reported again nor replaced the
        // folder with a file.
        QCOMPARE(m_prompts->messages().size(), 1);
        QVERIFY(QFileInfo(m_startDir + "qvrd.ini").isDir());
        QVERIFY(QFileInfo::exists(m_startDir + "qvrdps.ini")); // the other file is written as always
    }

    void firstStartGivesDefaultsAndWritesThemAll()
    {
        TFormMain& form = start();
        form.FormActivate();
        // Without any settings file the window gets a height of 742, the default this test expects
        // and finds written back as HEIGHT.
        QCOMPARE(form.height(), 742);
        QCOMPARE(child<QTableWidget>(form, "StringGrid")->rowCount(), 6); // five tasks and a spare row
        QCOMPARE(gridColumn(form, 0), DefaultTaskNames + QStringList{""});
        QVERIFY(gridColumn(form, 1)[0].contains("%IP%"));
        // 26 events are ticked by default, the list is in sorted order, and the same 26 keys are
        // written to LOG EVENTS later.
        QCOMPARE(logEvents(form, true).size(), 26);
        QVERIFY(logEvents(form).contains("Logon Error"));
        QStringList sorted = logEvents(form);
        sorted.sort();
        QCOMPARE(logEvents(form), sorted);
        QCOMPARE(form.dockWidgetArea(child<QDockWidget>(form, "DockPanelConnectionSettings")),
                 Qt::RightDockWidgetArea);
        QVERIFY(!settingsBesideServer(form));
        QCOMPARE(form.settings().Export.Captions, true);
        QCOMPARE(form.settings().Export.Separator, QString(";"));
        QCOMPARE(form.settings().Export.Filename, QString("DUDuraviRezuzizAvidez.csv"));
        QVERIFY(child<QMenu>(form, "bsiLastUsed")->actions().isEmpty());
        finish();

        QVERIFY(m_prompts->messages().isEmpty());
        const TIniFile file(ini());
        // The default tasks are written as keys of SERVER TASKS in grid order; the spare row is
        // not written.
        QCOMPARE(file.ReadSection("SERVER TASKS"), DefaultTaskNames);
        QCOMPARE(file.ReadSection("LOG EVENTS").size(), 26);
        QCOMPARE(file.ReadString("LOG EVENTS", "Logon Error", {}), QString("1"));
        QCOMPARE(file.ReadString("MAIN", "CSP", {}), QString("R"));
        QCOMPARE(file.ReadString("MAIN", "HEIGHT", {}), QString("742"));
        for (const char* key :
             {"TOP", "Width", "LEFT", "ServerTaskStringGridColWidth1", "ServerTaskStringGridColWidth2"})
            QVERIFY2(file.ValueExists("MAIN", key), key);
        QCOMPARE(file.ReadString("EXPORT", "Captions", {}), QString("1"));
        QCOMPARE(file.ReadString("EXPORT", "Separator", {}), QString(";"));
        QCOMPARE(file.ReadString("EXPORT", "Filename", {}), QString("DUDuraviRezuzizAvidez.csv"));
        // All 14 overview column widths are written, even though none were read.
        QCOMPARE(file.ReadSection("OVERVIEW").size(), 14);
        QVERIFY(!file.SectionExists("ExportFields")); // the export dialog was never shown
        QVERIFY(QFile::exists(m_startDir + "qvrdps.ini"));
    }

    void windowPlaceAppliesOnlyStoredCoordinates()
    {
        // Only HEIGHT and LEFT are stored, so only those change: the width stays 600 and the top
        // stays wherever the window put it after setGeometry.
        writeFile(ini(), "[MAIN]\nHEIGHT=500\nLEFT=40\n");
        TFormMain& form = start();
        form.setGeometry(7, 9, 600, 300);
        // Read back from the window rather than assumed to be 9.
        const int top = form.y();
        form.FormActivate();
        QCOMPARE(form.height(), 500);
        QCOMPARE(form.width(), 600);
        // Worked example: x moves from 7 to 40 and the height from 300 to 500, while width and y
        // keep their earlier values.
        QCOMPARE(form.x(), 40);
        QCOMPARE(form.y(), top);
    }

    // A place off every screen, or one that overflows, puts the window back on a screen.
    void windowOffEveryScreenComesBack_data()
    {
        // Rows with left or top at the int extremes, a width at the int maximum, and a size larger
        // than the screen; each must end with the window on the primary screen.
        QTest::addColumn<QByteArray>("place");
        QTest::newRow("largest left") << QByteArray("LEFT=2147483647\nTOP=10\n");
        QTest::newRow("far above") << QByteArray("LEFT=10\nTOP=-99999\n");
        QTest::newRow("smallest left") << QByteArray("LEFT=-2147483648\nTOP=0\n");
        QTest::newRow("huge size") << QByteArray("LEFT=0\nTOP=0\nWidth=2147483647\n");
        // As a size stored at scale 1 comes back at scale 2: larger than the screen, partly on it.
        QTest::newRow("larger than the screen") << QByteArray("LEFT=100\nTOP=50\nWidth=9000\nHEIGHT=7000\n");
    }
    void windowOffEveryScreenComesBack()
    {
        QFETCH(QByteArray, place);
        // The row's keys come before these trailing defaults, so in "huge size" the width read is
        // 2147483647, not 600.
        writeFile(ini(), "[MAIN]\n" + place + "HEIGHT=500\nWidth=600\n"); // the first of a key counts
        TFormMain& form = start();
        form.FormActivate();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The window must end with its corner inside the available area and no larger than it; the
        // LEFT and TOP written on close must lie inside it too, so the next start begins on
        // screen.
        QVERIFY2(screen.contains(form.pos()), qPrintable(QString("%1,%2").arg(form.x()).arg(form.y())));
        QVERIFY(form.width() <= screen.width() && form.height() <= screen.height());
        finish();
        const TIniFile file(ini());
        const QPoint saved(file.ReadInteger("MAIN", "LEFT", 0), file.ReadInteger("MAIN", "TOP", 0));
        QVERIFY2(screen.contains(saved), qPrintable(QString("%1,%2").arg(saved.x()).arg(saved.y())));
    }

    void favoritesKeepTheirOrder()
    {
        for (const char* name : {"Charlie", "Alpha", "Bravo", "Berlin/Alpha"})
            addServer(name);
        // A value the reader cannot use makes this file present but unreadable; its favourite and
        // count are kept.
        addServer("Broken", "screen mode id:i:wide\r\n"); // there, but unreadable
        // FAVORITES is written as Charlie, Alpha, Gone, Broken, Bravo; Gone names no file at all.
        writeFile(ini(), "[FAVORITES]\n"
                         "Charlie=" +
                             rdp("Charlie").toUtf8() +
                             "\n"
                             "Alpha=" +
                             rdp("Alpha").toUtf8() +
                             "\n"
                             "Gone=" +
                             rdp("Gone").toUtf8() +
                             "\n"
                             "Broken=" +
                             rdp("Broken").toUtf8() +
                             "\n"
                             "Bravo=" +
                             rdp("Bravo").toUtf8() + "\n");
        TFormMain& form = start();
        // Found before FormActivate, so the server files are read while the window is built.
        QVERIFY(form.catalogue().Elements().FindByFileName(rdp("Charlie")));
        form.FormActivate();
        QList<FavoriteEntry> favorites = form.catalogue().Favorites();
        // A second favourite named "Alpha" points to Berlin/Alpha; on writing it gets the key
        // "Alpha (2)" so both keep their own entry.
        favorites.append({"Alpha", rdp("Berlin/Alpha")});
        form.catalogue().SetFavorites(favorites);
        finish();

        const TIniFile file(ini());
        // File order is kept and only Gone, which names no file, is dropped; Broken stays though
        // it could not be read.
        QCOMPARE(file.ReadSection("FAVORITES"),
                 QStringList({"Charlie", "Alpha", "Broken", "Bravo", "Alpha (2)"}));
        // Stored relative to the root folder.
        QCOMPARE(file.ReadString("FAVORITES", "Charlie", {}), QString("Charlie.rdp"));
        // Two servers of one name keep a key each; the path links each to its server.
        QCOMPARE(file.ReadString("FAVORITES", "Alpha", {}), QString("Alpha.rdp"));
        QCOMPARE(file.ReadString("FAVORITES", "Alpha (2)", {}), QString("Berlin/Alpha.rdp"));
    }

    void storedListsStayWhenTheServersCannotBeSeen()
    {
        // The root folder option names a folder below a regular file: it cannot be created.
        writeFile(m_startDir + "blocker", "a file");
        // The root folder option points below the regular file "blocker", so the folder can never
        // be created.
        writeFile(m_startDir + "qvrdps.ini", "[FormMain.EditConnectionRootFolder: QLineEdit]\nText=" +
                                                 (m_startDir + "blocker/sub").toUtf8() + "\n");
        const QByteArray lists = "[FAVORITES]\nAlpha=/srv/Alpha.rdp\n[MRU]\nAlpha=4\n";
        writeFile(ini(), lists);
        start().FormActivate();
        // With no root folder to read, favourites and counts are not stored: the close step writes
        // both lists back exactly as they were read, the absolute path and the count 4 included.
        QVERIFY(!m_form->settings().StoreFavoritesAndMru);
        finish();
        const TIniFile file(ini());
        QCOMPARE(file.ReadString("FAVORITES", "Alpha", {}), QString("/srv/Alpha.rdp"));
        QCOMPARE(file.ReadString("MRU", "Alpha", {}), QString("4"));
    }

    // Once a refresh finds the root folder, this run's favourites and counts are stored again.
    void listsAreStoredAgainOnceTheRootCanBeSeen()
    {
        writeFile(m_startDir + "blocker", "a file");
        writeFile(m_startDir + "qvrdps.ini", "[FormMain.EditConnectionRootFolder: QLineEdit]\nText=" +
                                                 (m_startDir + "blocker/sub").toUtf8() + "\n");
        writeFile(ini(), "[FAVORITES]\nAlpha=/srv/Alpha.rdp\n[MRU]\nAlpha=4\n");
        TFormMain& form = start();
        form.FormActivate();
        QVERIFY(!form.settings().StoreFavoritesAndMru);
        addServer("Bravo");
        // Pointing the option at a real folder and reading the connections again turns storing
        // back on; the favourites set afterwards replace the old Alpha entry, so only Bravo is
        // written.
        child<QLineEdit>(form, "EditConnectionRootFolder")->setText(m_startDir + "Connections");
        form.acReadConnectionsExecute();
        QVERIFY(form.settings().StoreFavoritesAndMru);
        form.catalogue().SetFavorites({{"Bravo", rdp("Bravo")}});
        finish();
        const TIniFile file(ini());
        QCOMPARE(file.ReadSection("FAVORITES"), QStringList{"Bravo"});
    }

    // A root option in a Windows form names no folder here: it is refused, and nothing is created
    // in the working folder.
    void windowsRootFormIsRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("drive") << "D:\\RDP";
        QTest::newRow("share") << "\\\\srv\\share";
    }
    void windowsRootFormIsRefused()
    {
        QFETCH(QString, option);
        // The working folder is switched to an empty folder to catch a relative folder being
        // created from the option's text, and restored right after start so the other checks use
        // the usual working folder.
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        writeFile(m_startDir + "qvrdps.ini",
                  "[FormMain.EditConnectionRootFolder: QLineEdit]\nText=" + option.toUtf8() + "\n");
        TFormMain& form = start();
        QDir::setCurrent(previous);
        // Nothing was created there, no server is listed, one message quotes the option, and
        // storing of favourites and counts is off.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(child<QTreeWidget>(form, "TreeViewRDP")->topLevelItemCount(), 0);
        const auto errors = m_prompts->messages();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("\"" + option + "\""), qPrintable(errors[0].text));
        QVERIFY(!form.settings().StoreFavoritesAndMru);
    }

    void lastUsedReadsAllAndWritesTen()
    {
        QByteArray section = "[LAST USED]\n";
        for (int i = 1; i <= 11; ++i)
            section += QString("%1=/srv/s%1 & co.rdp\n").arg(i).toUtf8();
        writeFile(ini(), section);
        TFormMain& form = start();
        form.FormActivate();
        // All 11 entries are read and shown, not only ten.
        QCOMPARE(form.settings().LastUsed.size(), 11);
        QCOMPARE(form.settings().LastUsed.first(), QString("/srv/s1 & co.rdp"));
        const QList<QAction*> entries = child<QMenu>(form, "bsiLastUsed")->actions();
        QCOMPARE(entries.size(), 11);
        // The action's data keeps the raw path, while its text doubles the '&' so it is shown
        // instead of marking a shortcut key.
        QCOMPARE(entries.last()->data().toString(), QString("/srv/s11 & co.rdp"));
        QCOMPARE(entries.last()->text(), QString("/srv/s11 && co.rdp")); // shown with its '&'
        finish();

        const TIniFile file(ini());
        // Only the first ten are written back, as keys "1" to "10", and the eleventh is dropped.
        QCOMPARE(file.ReadSection("LAST USED"),
                 QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        QCOMPARE(file.ReadString("LAST USED", "10", {}), QString("/srv/s10 & co.rdp"));
    }

    void serverTasksLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("firstCommand");
        QTest::addColumn<int>("nameWidth");
        // No file gives the defaults and a name column width of 80; a SERVER TASKS section without
        // keys also gives the defaults, while its MAIN width 95 still applies.
        QTest::newRow("no file") << QByteArray() << DefaultTaskNames + QStringList{""}
                                 << "xterm -hold -e ping -c 4 %IP%" << 80;
        QTest::newRow("section without keys")
            << QByteArray("[MAIN]\nServerTaskStringGridColWidth1=95\n[SERVER TASKS]\n")
            << DefaultTaskNames + QStringList{""} << "xterm -hold -e ping -c 4 %IP%" << 95;
        // Stored tasks replace the defaults entirely and keep the order of the file, followed by
        // the spare row.
        QTest::newRow("stored tasks in file order")
            << QByteArray("[SERVER TASKS]\nWho=xterm -hold -e rwho %IP%\nLs=ls\n")
            << QStringList{"Who", "Ls", ""} << "xterm -hold -e rwho %IP%" << 80;
    }
    void serverTasksLoad()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        QFETCH(QString, firstCommand);
        QFETCH(int, nameWidth);
        // The "no file" row leaves qvrd.ini absent rather than writing an empty one.
        if (!content.isEmpty())
            writeFile(ini(), content);
        TFormMain& form = start();
        form.FormActivate();
        QCOMPARE(gridColumn(form, 0), names);
        QCOMPARE(gridColumn(form, 1).first(), firstCommand);
        QCOMPARE(child<QTableWidget>(form, "StringGrid")->horizontalHeader()->sectionSize(0), nameWidth);
    }

    void deletedTaskNamesBringTheDefaultsBack()
    {
        TFormMain& form = start();
        form.FormActivate();
        // Every name, the spare row's included, is replaced by an empty one, so no row has a name
        // to be stored under.
        for (int row = 0; row < child<QTableWidget>(form, "StringGrid")->rowCount(); ++row)
            child<QTableWidget>(form, "StringGrid")->setItem(row, 0, new QTableWidgetItem(QString()));
        finish();
        QVERIFY(TIniFile(ini()).ReadSection("SERVER TASKS").isEmpty()); // unnamed rows are not stored

        start().FormActivate();
        // The next start finds SERVER TASKS with no keys and falls back to the defaults, as in the
        // "section without keys" row.
        QCOMPARE(gridColumn(*m_form, 0), DefaultTaskNames + QStringList{""});
    }

    void mruLoadsKnownServersAndSavesTheRanking()
    {
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
            addServer(name);
        // Ghost names no server, Alpha's count is written in hex and Charlie's is not a number.
        writeFile(ini(), "[MRU]\nBravo=2\nGhost=9\nAlpha=0x3\nCharlie=many\n");
        writeFile(m_startDir + "qvrdps.ini", "[FormMain.UpDownMRU: QSpinBox]\nPosition=3\n");
        TFormMain& form = start(); // loads the MRU section while it is created
        // Three rows, one for each known server; Ghost is dropped.
        QCOMPARE(child<QStandardItemModel>(form, "MRUModel")->rowCount(), 3); // Ghost names no server
        QCOMPARE(child<QStandardItemModel>(form, "MRUModel")->item(0, 2)->text(), QString("Bravo"));
        QCOMPARE(child<QStandardItemModel>(form, "MRUModel")->item(1, 1)->text(), QString("3"));
        QCOMPARE(child<QStandardItemModel>(form, "MRUModel")->item(1, 2)->text(), QString("Alpha"));
        TQVRDElement* alpha = form.catalogue().Elements().FindByName("Alpha");
        QCOMPARE(child<QStandardItemModel>(form, "MRUModel")->item(1, 0)->text(), QString("Alpha"));
        // "0x3" is read as 3, while "many" gives Charlie a count of 0.
        QCOMPARE(alpha->ConnectCount, 3);
        QCOMPARE(form.catalogue().Elements().FindByName("Charlie")->ConnectCount, 0);
        finish();

        const TIniFile file(ini());
        // Stored by the path below the root folder, so two servers of one name keep their counts.
        QCOMPARE(file.ReadSection("MRU"), QStringList({"Alpha.rdp", "Bravo.rdp"}));
        QCOMPARE(file.ReadString("MRU", "Alpha.rdp", {}), QString("3"));
    }

    // A server that is there but cannot be read keeps its count, as it keeps its favourite.
    void unreadableServerKeepsItsCount()
    {
        addServer("Alpha");
        addServer("Broken", "screen mode id:i:wide\r\n");
        // Broken exists but cannot be read, Alpha is a normal server and Ghost names no file.
        writeFile(ini(), "[MRU]\nBroken=5\nAlpha=2\nGhost=9\n");
        start().FormActivate();
        finish();
        const TIniFile file(ini());
        // Alpha is rewritten under its path "Alpha.rdp", Broken keeps the key it was read with and
        // its count of 5, and Ghost is dropped.
        QCOMPARE(file.ReadSection("MRU"), QStringList({"Alpha.rdp", "Broken"}));
        QCOMPARE(file.ReadInteger("MRU", "Broken", 0), 5);
    }

    void overviewWidthsFromFewerKeys()
    {
        // Only three of the 14 widths are stored: a number, a zero and a value that is not a
        // number.
        writeFile(ini(), "[OVERVIEW]\n0=33\n1=0\n2=wide\n");
        TFormMain& form = start();
        QHeaderView* header = child<TFrameOverview>(form, "FrameOverview")->ListViewOverviewFilter->header();
        // Column 3 has no stored key, so its width before activation is what it must keep.
        const int before = header->sectionSize(3);
        form.FormActivate();
        QCOMPARE(header->sectionSize(0), 33);
        QCOMPARE(header->sectionSize(1), 0);
        // A value that is not a number gives this column a width of 0, like the stored zero in
        // column 1.
        QCOMPARE(header->sectionSize(2), 0); // no number: the default
        QCOMPARE(header->sectionSize(3), before);

        header->resizeSection(3, 44);
        finish();
        const TIniFile file(ini());
        // All 14 widths are written on close, the 44 set by hand among them.
        QCOMPARE(file.ReadSection("OVERVIEW").size(), 14);
        QCOMPARE(file.ReadInteger("OVERVIEW", "0", -1), 33);
        QCOMPARE(file.ReadInteger("OVERVIEW", "3", -1), 44);
    }

    void logEventsKeepTheirTicks()
    {
        writeFile(ini(), "[LOG EVENTS]\nWarning=1\nConnected=0\nLogonError=0\nExit=\n");
        TFormMain& form = start();
        form.FormActivate();
        // "LogonError" names no event (the event is "Logon Error"): kept as read.
        QCOMPARE(logEvents(form), QStringList({"Connected", "Exit", "LogonError", "Warning"}));
        // Keys set to 0 come out unticked.
        QCOMPARE(logEvents(form, true), QStringList({"Exit", "Warning"})); // an empty value reads as ticked
        finish();

        const TIniFile file(ini());
        // Written back with the same keys; an unticked key is stored with the value 0.
        QCOMPARE(file.ReadSection("LOG EVENTS"), QStringList({"Connected", "Exit", "LogonError", "Warning"}));
        QCOMPARE(file.ReadString("LOG EVENTS", "LogonError", {}), QString("0"));
    }

    void settingsPanelPlace_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("besideServer");
        QTest::addColumn<QString>("written");
        // "R" keeps the panel on the right, apart from the server panel; "L" and any other value
        // put it beside the server panel and are written as "L".
        QTest::newRow("right") << "R" << false << false << "R";
        QTest::newRow("left") << "L" << false << true << "L";
        QTest::newRow("anything else is left") << "x" << false << true << "L";
        // A panel left floating at close writes back the stored value unchanged, even one that is
        // not "R" or "L".
        QTest::newRow("floating keeps the stored place") << "x" << true << true << "x";
    }
    void settingsPanelPlace()
    {
        QFETCH(QString, stored);
        QFETCH(bool, floating);
        QFETCH(bool, besideServer);
        QFETCH(QString, written);
        writeFile(ini(), "[MAIN]\nCSP=" + stored.toUtf8() + "\n");
        TFormMain& form = start();
        form.FormActivate();
        QCOMPARE(settingsBesideServer(form), besideServer);
        child<QDockWidget>(form, "DockPanelConnectionSettings")->setFloating(floating);
        finish();
        QCOMPARE(TIniFile(ini()).ReadString("MAIN", "CSP", {}), written);
    }

    void exportOptions()
    {
        // The separator is stored in quotes and ExportFields holds three keys.
        writeFile(ini(), "[EXPORT]\nCaptions=0\nSeparator=\" \"\nFilename=servers.csv\n"
                         "[ExportFields]\n0=1\n1=0\n2=1\n");
        TFormMain& form = start();
        form.FormActivate();
        QCOMPARE(form.settings().Export.Captions, false);
        // The quotes are removed on reading, leaving a single blank.
        QCOMPARE(form.settings().Export.Separator, QString(" "));
        QCOMPARE(form.settings().Export.Filename, QString("servers.csv"));
        finish(); // the export dialog was not shown
        {
            const TIniFile file(ini());
            // Since the export dialog was never shown, ExportFields is written back with all three
            // keys as read.
            QCOMPARE(file.ReadSection("ExportFields"), QStringList({"0", "1", "2"}));
            QCOMPARE(file.ReadString("EXPORT", "Separator", {}), QString(" "));
            QCOMPARE(file.ReadBool("EXPORT", "Captions", true), false);
        }

        start().FormActivate();
        // Once FieldsFilled is set, the section is rewritten from Fields with one key per entry,
        // so the old key "2" is gone and key "1" holds "1" for true.
        m_form->settings().Export.Fields = {false, true};
        m_form->settings().Export.FieldsFilled = true;
        finish();
        const TIniFile file(ini());
        QCOMPARE(file.ReadSection("ExportFields"), QStringList({"0", "1"}));
        QCOMPARE(file.ReadString("ExportFields", "1", {}), QString("1"));
    }

    void refusedWriteIsReportedAndTheCloseGoesOn()
    {
        TFormMain& form = start();
        form.show();
        form.FormActivate();
        {
            // Only inside this block do writes fail; the window is closed inside it, so the close
            // step meets the failure too.
            FileSizeLimit full(0); // every write fails, as on a full disk
            QVERIFY(full.active());
            // save reports the failure with false and a single error message that names qvrd.ini
            // with the platform's separators.
            QVERIFY(!form.settingsFiles().save());
            QCOMPARE(m_prompts->messages().size(), 1);
            const ScriptedPrompts::Record message = m_prompts->messages().first();
            QCOMPARE(message.icon, Prompts::Icon::Error);
            QVERIFY2(message.text.contains(QDir::toNativeSeparators(ini())), qPrintable(message.text));

            // close still returns true and hides the window after its own error message.
            QVERIFY(form.close());
            QVERIFY(!form.isVisible());
            QCOMPARE(m_prompts->messages().size(), 2); // the close step reported it too, and went on
        }
        m_form.reset();
        QVERIFY(QFile::exists(m_startDir + "qvrdps.ini")); // the steps after it still ran
    }

    void paneHeightsWaitForTheLayout()
    {
        // Heights are stored for all three panes; the Log pane is on a page this test never shows.
        writeFile(m_startDir + "qvrdps.ini", "[FormMain.PanelFav: QWidget]\nHeight=130\n"
                                             "[FormMain.PanelMRU: QWidget]\nHeight=110\n"
                                             "[FormMain.PanelLog: QWidget]\nHeight=170\n");
        TFormMain& form = start();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QTRY waits because the stored heights are applied only after the layout has run.
        QTRY_COMPARE(child<QWidget>(form, "PanelFav")->height(), 130);
        QCOMPARE(child<QWidget>(form, "PanelMRU")->height(), 110);
        finish(); // the "Log" page was never shown
        const TIniFile file(m_startDir + "qvrdps.ini");
        // The Log pane keeps its stored 170, not a height taken before it was ever laid out.
        QCOMPARE(file.ReadInteger("FormMain.PanelLog: QWidget", "Height", 0), 170);
        QCOMPARE(file.ReadInteger("FormMain.PanelFav: QWidget", "Height", 0), 130);
    }

    // The panels own their controls now, but qvrdps.ini names each section from the window, the
    // control and its Qt class exactly as before: a file written by an earlier build loads as it is.
    void storedSectionsKeepTheirNames()
    {
        const QStringList expected{
            "FormMain.BarManagerBar: QToolBar",
            "FormMain.CheckBoxAutoFilter: QCheckBox",
            "FormMain.CheckBoxAutoFilterFolder: QCheckBox",
            "FormMain.CheckBoxAutoSelectServer: QCheckBox",
            "FormMain.CheckBoxConfirmDisconnect: QCheckBox",
            "FormMain.CheckBoxFolderCount: QCheckBox",
            "FormMain.CheckBoxFoldername: QCheckBox",
            "FormMain.CheckBoxReopenSessions: QCheckBox",
            "FormMain.CheckBoxStatusBar: QCheckBox",
            "FormMain.CheckBoxTray: QCheckBox",
            "FormMain.DockPanelConnectionSettings: QDockWidget",
            "FormMain.DockPanelServer: QDockWidget",
            "FormMain.EditConnectionRootFolder: QLineEdit",
            "FormMain.EditFavCaption: QLineEdit",
            "FormMain.EditMRUCaption: QLineEdit",
            "FormMain.EditPanelCaption: QLineEdit",
            "FormMain.EditServerListCaption: QLineEdit",
            "FormMain.EditSharedFolder: QLineEdit",
            "FormMain.PanelFav: QWidget",
            "FormMain.PanelLog: QWidget",
            "FormMain.PanelMRU: QWidget",
            "FormMain.RadioButtonBlack: QRadioButton",
            "FormMain.RadioButtonBlue: QRadioButton",
            "FormMain.RadioButtonSilver: QRadioButton",
            "FormMain.UpDownMRU: QSpinBox",
            "FormMain.chbUpdate: QCheckBox",
            "FormMain.mitConnectToConsole: QAction",
            "FormMain.mitConnectionTime: QAction",
            "FormMain.mitCreationTime: QAction",
            "FormMain.mitDescription: QAction",
            "FormMain.mitDomain: QAction",
            "FormMain.mitFilename: QAction",
            "FormMain.mitFolder: QAction",
            "FormMain.mitLastWrite: QAction",
            "FormMain.mitRDPPort: QAction",
            "FormMain.mitSmartSize: QAction",
            "FormMain.mitUsername: QAction",
        };
        QStringList sections;
        // The store is filled while the window is built, so no FormActivate is needed; several
        // keys share a section, hence the check for duplicates.
        for (const TPropertiesStore::Entry& entry : start().propertiesStore().Entries())
            if (!sections.contains(entry.section))
                sections.append(entry.section);
        // Case-sensitive sorting puts "FormMain.chbUpdate" and the "mit" sections after all names
        // starting with an upper-case letter, as in the expected list.
        sections.sort(Qt::CaseSensitive);
        QCOMPARE(sections, expected);
    }

    void everyListedPropertyRoundTrips()
    {
        const QStringList listed{
            "BarManagerBar.ItemLinks",
            "BarManagerBar.QuickAccessToolbar.Position",
            "chbUpdate.Checked",
            "chbUpdate.UpdateServer",
            "CheckBoxAutoFilter.Checked",
            "CheckBoxAutoFilterFolder.Checked",
            "CheckBoxAutoSelectServer.Checked",
            "CheckBoxConfirmDisconnect.Checked",
            "CheckBoxFolderCount.Checked",
            "CheckBoxFoldername.Checked",
            "CheckBoxStatusBar.Checked",
            "CheckBoxTray.Checked",
            "CheckBoxReopenSessions.Checked",
            "EditConnectionRootFolder.Text",
            "EditFavCaption.Text",
            "EditMRUCaption.Text",
            "EditPanelCaption.Text",
            "EditServerListCaption.Text",
            "EditSharedFolder.Text",
            "RadioButtonBlack.Checked",
            "RadioButtonBlue.Checked",
            "RadioButtonSilver.Checked",
            "UpDownMRU.Position",
            "DockPanelConnectionSettings.Width",
            "DockPanelServer.Width",
            "mitConnectionTime.Checked",
            "mitConnectToConsole.Checked",
            "mitCreationTime.Checked",
            "mitDescription.Checked",
            "mitDescription.Tag",
            "mitDomain.Checked",
            "mitDomain.Tag",
            "mitFilename.Checked",
            "mitFilename.Tag",
            "mitFolder.Checked",
            "mitFolder.Tag",
            "mitLastWrite.Checked",
            "mitRDPPort.Checked",
            "mitRDPPort.Tag",
            "mitSmartSize.Checked",
            "mitSmartSize.Tag",
            "mitUsername.Checked",
            "mitUsername.Tag",
            "PanelFav.Height",
            "PanelLog.Height",
            "PanelMRU.Height",
        };
        QList<QVariant> changed;
        {
            TFormMain& form = start();
            QStringList registered;
            for (const TPropertiesStore::Entry& entry : form.propertiesStore().Entries())
                registered.append(controlOf(entry.section) + "." + entry.key);
            // Compared in order, because the value at index i in changed is later matched with
            // entry i and reported under listed[i].
            QCOMPARE(registered, listed);

            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // The update check option stays off: the next start would go on line.
            for (QCheckBox* box :
                 {child<QCheckBox>(form, "CheckBoxAutoFilter"),
                  child<QCheckBox>(form, "CheckBoxAutoFilterFolder"),
                  child<QCheckBox>(form, "CheckBoxAutoSelectServer"),
                  child<QCheckBox>(form, "CheckBoxConfirmDisconnect"),
                  child<QCheckBox>(form, "CheckBoxFolderCount"), child<QCheckBox>(form, "CheckBoxFoldername"),
                  child<QCheckBox>(form, "CheckBoxStatusBar"), child<QCheckBox>(form, "CheckBoxTray")})
                box->setChecked(!box->isChecked());
            child<QRadioButton>(form, "RadioButtonSilver")->setChecked(true);
            child<QLineEdit>(form, "EditConnectionRootFolder")->setText(m_startDir + "Other");
            child<QLineEdit>(form, "EditFavCaption")->setText(" %IP% ");
            child<QLineEdit>(form, "EditMRUCaption")->setText("%ALIAS%");
            child<QLineEdit>(form, "EditPanelCaption")->setText("%HOSTNAME% (%IP%)");
            child<QLineEdit>(form, "EditServerListCaption")->setText("");
            child<QLineEdit>(form, "EditSharedFolder")->setText(m_startDir + "Shared");
            // Every action in RDPPort1 is flipped and its Tag raised by 5, so the Checked and Tag
            // entries differ from their defaults.
            for (QAction* item : child<QMenu>(form, "RDPPort1")->actions()) {
                item->setChecked(!item->isChecked());
                item->setProperty("Tag", item->property("Tag").toInt() + 5);
            }
            child<QSpinBox>(form, "UpDownMRU")->setValue(7);
            form.updateFlow().Check().Server = "https://mirror.example/dizo";
            // Moving the toolbar to the bottom area gives BarManagerBar's position a value that is
            // not the default.
            form.addToolBar(Qt::BottomToolBarArea, child<QToolBar>(form, "BarManagerBar"));
            form.resizeDocks({child<QDockWidget>(form, "DockPanelServer"),
                              child<QDockWidget>(form, "DockPanelConnectionSettings")},
                             {260, 300}, Qt::Horizontal);
            auto* serverSplitter = form.findChild<QSplitter*>("SplitterServer");
            // Three pane sizes in the server splitter, with the third taking the remaining height;
            // the value read for PanelFav.Height afterwards is 130.
            serverSplitter->setSizes({80, 130, serverSplitter->height() - 210});
            // The Log page is made current so that its splitter is laid out and PanelLog's height
            // can take the set size; the short wait lets the layout run.
            child<QTabWidget>(form, "TabContainerDockSiteMain")
                ->setCurrentWidget(child<TDockPanel>(form, "DockPanelLog"));
            auto* logSplitter = form.findChild<QSplitter*>("SplitterLog");
            logSplitter->setSizes({170, logSplitter->height() - 170});
            QTest::qWait(20);
            // Read while the window is still open, so changed holds each property as the window
            // reports it after the edits.
            for (const TPropertiesStore::Entry& entry : form.propertiesStore().Entries())
                changed.append(entry.get());
            finish();
        }
        QCOMPARE(changed[int(listed.indexOf("PanelFav.Height"))], QVariant(130));
        // Resizing the docks set the server panel's width to the requested 260.
        QCOMPARE(changed[int(listed.indexOf("DockPanelServer.Width"))], QVariant(260));

        TFormMain& form = start(); // restores before it is shown
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The Log page is shown again so PanelLog's restored height can be read back before the
        // comparison.
        child<QTabWidget>(form, "TabContainerDockSiteMain")
            ->setCurrentWidget(child<TDockPanel>(form, "DockPanelLog"));
        QTest::qWait(20);
        const std::vector<TPropertiesStore::Entry>& entries = form.propertiesStore().Entries();
        // Each entry must read back the value saved from the first window; a mismatch names the
        // property and both values.
        for (size_t i = 0; i < entries.size(); ++i) {
            QVERIFY2(entries[i].get() == changed[int(i)],
                     qPrintable(listed[int(i)] + ": " + entries[i].get().toString() + " instead of " +
                                changed[int(i)].toString()));
        }
        QVERIFY(child<QRadioButton>(form, "RadioButtonSilver")->isChecked());
        QCOMPARE(child<QLineEdit>(form, "EditFavCaption")->text(), QString(" %IP% "));
        // The restored shared folder reaches the sessions, not only the line edit.
        QCOMPARE(form.sessions().SharedFolder(), m_startDir + "Shared"); // what the sessions share
        QCOMPARE(form.toolBarArea(child<QToolBar>(form, "BarManagerBar")), Qt::BottomToolBarArea);
    }
};

// QTEST_MAIN supplies main() with the application object the widgets need and runs every private
// slot, with init and cleanup around each one; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
