// Settings files as an earlier build wrote them (tests/fixtures/settings: every option, list and
// size changed from its default) load into the window unchanged, and the close writes them back
// the same. "@STARTDIR@" in them stands for the start folder they were written in.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "core/Catalogue.h"
#include "core/TIniFile.h"
#include "core/TQVAppInfo.h"
#include "core/UpdateCheck.h"
#include "tools/UpdateFlow.h"

#include <QFile>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

const QString Fixtures = QStringLiteral(DIZO_FIXTURES "/settings/");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates every missing parent folder first, so a name such as "Berlin/Bravo" can be written
    // below Connections/Berlin.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A write that stores fewer bytes than given counts as a failure too, so a partly written
    // fixture stops the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every key of every section as "section/key=value": sections by name, keys in file order (the
// order of favourites and tasks counts, that of sections does not).
QStringList entries(const TIniFile& ini)
{
    // Sections are sorted by name while keys keep file order, so two files match even when
    // sections are written in a different order, but reordered favourites or tasks do not match.
    QStringList sections = ini.ReadSections();
    sections.sort();
    QStringList lines;
    // std::as_const keeps the range-for from detaching the local list.
    for (const QString& section : std::as_const(sections))
        for (const QString& key : ini.ReadSection(section))
            lines << section + '/' + key + '=' + ini.ReadString(section, key, {});
    return lines;
}

// Collects one column's text row by row, top to bottom, so the result also shows row order.
QStringList column(const QStandardItemModel* model, int column)
{
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->item(row, column)->text();
    return cells;
}

} // namespace

// Each test function runs inside its own temporary start folder, filled by init and removed by
// cleanup.
class TestSettingsFixture : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Paths are appended to it directly, e.g. rdp("Berlin/Bravo") gives m_startDir +
    // "Connections/Berlin/Bravo.rdp".
    QString m_startDir;

    // A fixture file with the start folder of this run in place of "@STARTDIR@".
    QByteArray fixture(const char* name) const
    {
        // Every "@STARTDIR@" in the raw bytes becomes this run's start folder as UTF-8, so stored
        // paths point into the temporary folder.
        return readFile(Fixtures + name).replace("@STARTDIR@", m_startDir.toUtf8());
    }
    QString rdp(const QString& name) const { return m_startDir + "Connections/" + name + ".rdp"; }

private slots:
    // Runs before every test function: a fresh folder, five one-line connection files (two of them
    // in the Berlin subfolder) and both settings files.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The override must be set before StartDir is read here and before the form loads
        // settings, so that both use the temporary folder.
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        m_startDir = TQVAppInfo::StartDir();
        for (const char* name : {"Alpha", "Berlin/Bravo", "Charlie", "Delta", "Berlin/Echo"})
            writeFile(rdp(name), "full address:s:127.0.0.1\r\n");
        // Both settings files are copied in with the start folder filled in; the form then reads
        // them from m_startDir.
        for (const char* name : {"qvrd.ini", "qvrdps.ini"})
            writeFile(m_startDir + name, fixture(name));
    }
    void cleanup()
    {
        // The override is cleared before the folder is deleted, so no later code is given a path
        // that no longer exists.
        TQVAppInfo::SetStartDirOverride(QString());
        m_dir.reset();
    }

    void everythingLoadsAsStored()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain form(prompts, shell);
        form.show();
        // Waiting until the window is exposed lets sizes and dock layout settle before they are
        // compared.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.FormActivate();
        // No prompt may be recorded while loading, since every stored value is expected to be
        // accepted as it is.
        QVERIFY(prompts.records.isEmpty());

        // [MAIN]
        QCOMPARE(form.size(), QSize(860, 560));
        QCOMPARE(form.dockWidgetArea(child<QDockWidget>(form, "DockPanelConnectionSettings")),
                 Qt::RightDockWidgetArea);

        // Options.
        const QList<std::pair<const char*, bool>> boxes{
            {"chbUpdate", false},
            {"CheckBoxAutoFilter", true},
            {"CheckBoxAutoFilterFolder", true},
            {"CheckBoxAutoSelectServer", false},
            {"CheckBoxConfirmDisconnect", true},
            {"CheckBoxFolderCount", true},
            {"CheckBoxFoldername", true},
            {"CheckBoxStatusBar", true},
            {"CheckBoxTray", false},
        };
        // The box's name is the failure message, so a mismatch says which option differs.
        for (const auto& [name, checked] : boxes)
            QVERIFY2(child<QCheckBox>(form, name)->isChecked() == checked, name);
        QVERIFY(child<QRadioButton>(form, "RadioButtonSilver")->isChecked());
        QVERIFY(!child<QRadioButton>(form, "RadioButtonBlue")->isChecked());
        const QList<std::pair<const char*, QString>> texts{
            {"EditConnectionRootFolder", "\\Connections"},    {"EditFavCaption", " %IP% "},
            {"EditMRUCaption", "%ALIAS% [%HOSTNAME%]"},       {"EditPanelCaption", "%HOSTNAME% (%IP%)"},
            {"EditServerListCaption", "Servers of %FOLDER%"}, {"EditSharedFolder", m_startDir + "Shared"},
        };
        for (const auto& [name, text] : texts)
            QCOMPARE(child<QLineEdit>(form, name)->text(), text);
        QCOMPARE(child<QSpinBox>(form, "UpDownMRU")->value(), 7);
        QCOMPARE(form.updateFlow().Check().Server, QString("https://127.0.0.1:8443/dizo"));
        QCOMPARE(form.toolBarArea(child<QToolBar>(form, "BarManagerBar")), Qt::BottomToolBarArea);

        // The overview's column menu: ticks and stored widths.
        const QList<std::tuple<const char*, bool, int>> columns{
            {"mitConnectionTime", false, -1}, {"mitConnectToConsole", true, -1},
            {"mitCreationTime", true, -1},    {"mitDescription", true, 92},
            {"mitDomain", false, 79},         {"mitFilename", false, 98},
            {"mitFolder", false, 85},         {"mitLastWrite", false, -1},
            {"mitRDPPort", false, 71},        {"mitSmartSize", false, 77},
            {"mitUsername", true, 126},
        };
        // A tag of -1 skips the width check, so those columns are checked only for their tick.
        for (const auto& [name, checked, tag] : columns) {
            QVERIFY2(child<QAction>(form, name)->isChecked() == checked, name);
            if (tag >= 0)
                QVERIFY2(child<QAction>(form, name)->property("Tag").toInt() == tag, name);
        }

        // [OVERVIEW]: the width of every column, shown or not.
        const QHeaderView* overview = child<QTreeView>(form, "ListViewOverviewFilter")->header();
        QCOMPARE(overview->count(), 14);
        // Read before the form closes, so it still holds the fixture exactly as init wrote it.
        const TIniFile stored(m_startDir + "qvrd.ini");
        for (int i = 0; i < overview->count(); ++i) {
            const int width = stored.ReadInteger("OVERVIEW", QString::number(i), -1);
            // A shown column must have its stored width; a hidden one only needs a positive stored
            // width, because its header size is not compared.
            QVERIFY2(overview->sectionSize(i) == width || (overview->isSectionHidden(i) && width > 0),
                     qPrintable(QString("column %1: %2").arg(i).arg(overview->sectionSize(i))));
        }

        // Favourites and the most-recently-used list.
        const QList<FavoriteEntry> favorites{
            {"Charlie", rdp("Charlie")}, {"Bravo", rdp("Berlin/Bravo")}, {"Alpha", rdp("Alpha")}};
        // Charlie, Bravo, Alpha is not alphabetical, so this also checks that file order survives
        // loading.
        QCOMPARE(form.catalogue().Favorites(), favorites);
        QCOMPARE(column(child<QStandardItemModel>(form, "FavModel"), 1),
                 QStringList({rdp("Charlie"), rdp("Berlin/Bravo"), rdp("Alpha")}));
        const auto* mru = child<QStandardItemModel>(form, "MRUModel");
        // Column 2 holds the names and column 1 their counts (6, 4, 2, 1); the rows come in count
        // order.
        QCOMPARE(column(mru, 2), QStringList({"Bravo", "Echo", "Alpha", "Delta"}));
        QCOMPARE(column(mru, 1), QStringList({"6", "4", "2", "1"}));

        // Server tasks, the event-log filter, last used files, export options.
        auto* grid = child<QTableWidget>(form, "StringGrid");
        QCOMPARE(grid->item(1, 0)->text(), QString("Ping forever"));
        QCOMPARE(grid->item(5, 0)->text(), QString("Whois"));
        QCOMPARE(grid->item(5, 1)->text(), QString("xterm -hold -e whois %IP%"));
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), 110);
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 230);
        const auto* log = child<QListWidget>(form, "CheckListBoxLogEvents");
        // Each of the 26 events is ticked exactly when its key under LOG EVENTS is true; a missing
        // key counts as unticked.
        QCOMPARE(log->count(), 26);
        for (int row = 0; row < log->count(); ++row)
            QVERIFY2((log->item(row)->checkState() == Qt::Checked) ==
                         stored.ReadBool("LOG EVENTS", log->item(row)->text(), false),
                     qPrintable(log->item(row)->text()));
        QStringList lastUsed;
        for (const QAction* entry : child<QMenu>(form, "bsiLastUsed")->actions())
            lastUsed << entry->data().toString();
        // The third entry lies outside Connections, so entries that are not in the catalogue are
        // also kept.
        QCOMPARE(lastUsed,
                 QStringList({rdp("Delta"), rdp("Berlin/Echo"), m_startDir + "elsewhere/Zulu.rdp"}));
        QCOMPARE(form.settings().Export.Captions, false);
        QCOMPARE(form.settings().Export.Separator, QString(","));
        QCOMPARE(form.settings().Export.Filename, QString("servers.csv"));

        // Panel sizes; the log page's pane is laid out once its page shows.
        QCOMPARE(child<QDockWidget>(form, "DockPanelServer")->width(), 240);
        QCOMPARE(child<QDockWidget>(form, "DockPanelConnectionSettings")->width(), 280);
        // QTRY_COMPARE retries, because the dock panes may reach their stored sizes only after
        // further layout passes.
        QTRY_COMPARE(child<QWidget>(form, "PanelFav")->height(), 120);
        QCOMPARE(child<QWidget>(form, "PanelMRU")->height(), 98);
        child<QTabWidget>(form, "TabContainerDockSiteMain")
            ->setCurrentWidget(child<TDockPanel>(form, "DockPanelLog"));
        QTRY_COMPARE(child<QWidget>(form, "PanelLog")->height(), 150);

        // Closed untouched, the window writes back what it read; servers below the root folder are
        // named by their path below it from then on, and the poll interval gets its default.
        form.close();
        // qvrd.ini is compared with a separate saved fixture that holds the renamed servers and
        // the default poll interval; qvrdps.ini must come back identical to its own fixture.
        for (const auto& [name, saved] :
             {std::pair("qvrd.ini", "qvrd.saved.ini"), {"qvrdps.ini", "qvrdps.ini"}}) {
            const QString expected = m_startDir + name + ".expected";
            // The expected file goes through the same "@STARTDIR@" substitution, so the paths in
            // it match the ones the form writes.
            writeFile(expected, fixture(saved));
            QCOMPARE(entries(TIniFile(m_startDir + name)), entries(TIniFile(expected)));
        }
    }
};

// A hand-written main is needed because the offscreen platform and its screen have to be set up
// before QApplication exists.
int main(int argc, char** argv)
{
    // A screen larger than the stored window: a window larger than its screen is shrunk onto it.
    QTemporaryDir dir;
    // The config file stays in the temporary folder until main returns, so it exists for the whole
    // test run.
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    // QFile::write returns -1 on error; the run then ends with exit code 1 before any test starts.
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"screens": [{"name": "only", "x": 0, "y": 0, "width": 1600, "height": 1200}]})") < 0)
        return 1;
    // Closing flushes the JSON to disk before the platform plugin reads it.
    config.close();
    // The platform is chosen when QApplication is constructed, so the variable must be set first;
    // encodeName turns the path into the local 8-bit form the environment expects.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    TestSettingsFixture test;
    // qExec runs init, each test slot and cleanup in turn, and returns the number of failed tests.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingsfixture.moc"
