/*
 * Drives a real main window through its event-log panel. Entries added with AddLogEntry land at
 * the top of the ListViewLog tree, ticks in CheckListBoxLogEvents write through to the window's
 * settings, and the acLogEvent action folds and unfolds the log panel. Each test starts from a
 * fresh window built over scripted prompts and a recording shell, with a new temporary folder as
 * its start directory.
 */
#include "RecordingShell.h"
#include "Children.h"
#include "ScriptedPrompts.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "app/UiBuilders.h"
#include "core/TimeText.h"
#include "core/TQVAppInfo.h"

#include <QAction>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QLocale>
#include <QLabel>
#include <QHeaderView>
#include <QTreeWidget>

// The event log: newest first, the filter list's ticks and columns, the fold button.
class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets an empty start directory of its own.
        m_dir = std::make_unique<QTemporaryDir>();
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        m_window = std::make_unique<TFormMain>(m_prompts, m_shell);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->Activated); // the filter list is filled at the first activation
    }
    void cleanup()
    {
        // The window is destroyed first, while the override still names the temporary folder;
        // clearing the override afterwards leaves none behind.
        m_window.reset();
        TQVAppInfo::SetStartDirOverride(QString());
    }

    void newestEntryFirst()
    {
        // Column 1 holds the source, 2 the text and 3 the details; the entry added second must be
        // at row 0, ahead of the first.
        m_window->AddLogEntry("web", "first", LogType::Information, QString());
        m_window->AddLogEntry("web", "second", LogType::Error, "42");
        QTreeWidgetItem* top = child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItem(0);
        QCOMPARE(top->text(1), QString("web"));
        QCOMPARE(top->text(2), QString("second"));
        QCOMPARE(top->text(3), QString("42"));
        QCOMPARE(child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItem(1)->text(2), QString("first"));
        // Row 2 is the entry the window logs for itself on start, below both entries added here.
        QCOMPARE(child<QTreeWidget>(*m_window, "ListViewLog")->topLevelItem(2)->text(2),
                 QString("Application Start"));
    }

    // The time stamp shows the seconds and the whole of it; long texts show whole as tool tips;
    // the user may resize every column.
    void rowsAreReadable()
    {
        const QString details(300, u'd');
        m_window->AddLogEntry("web", "Disconnected (a long reason)", LogType::Error, details);
        auto* log = child<QTreeWidget>(*m_window, "ListViewLog");
        QTreeWidgetItem* top = log->topLevelItem(0);
        // Parsing the stamp with DateTimeFormat and printing it again must give the same text, so
        // column 0 holds the whole stamp in that format, seconds included.
        QCOMPARE(top->text(0),
                 QLocale().toString(QDateTime::fromString(top->text(0), DateTimeFormat()), DateTimeFormat()));
        QVERIFY(QDateTime::fromString(top->text(0), DateTimeFormat()).isValid());
        QVERIFY(DateTimeFormat().contains("ss"));
        // The 300-character details come back whole as the tool tip of column 3.
        QCOMPARE(top->toolTip(3), details);
        QCOMPARE(top->toolTip(2), QString("Disconnected (a long reason)"));
        QVERIFY(log->header()->sectionSize(0) >= log->fontMetrics().horizontalAdvance(top->text(0)));
        // Columns 0 to 2 must be resizable by the user; the details column is not checked.
        for (int column = 0; column < 3; ++column)
            QCOMPARE(log->header()->sectionResizeMode(column), QHeaderView::Interactive);
    }

    void clickOnTheFilterTitleFolds()
    {
        // Only the change of ImageIndex is checked, not its value, so the test holds from either
        // fold state.
        const int before = child<QAction>(*m_window, "acLogEvent")->property("ImageIndex").toInt();
        QTest::mouseClick(child<QLabel>(*m_window, "LabelLogEvents"), Qt::LeftButton);
        QVERIFY(child<QAction>(*m_window, "acLogEvent")->property("ImageIndex").toInt() != before);
    }

    void ticksAllNoneAndReverse()
    {
        QListWidget* list = child<QListWidget>(*m_window, "CheckListBoxLogEvents");
        // Item 3 is unticked before reversing. Since exactly one item is ticked after one reverse,
        // the other 25 must have started ticked.
        QCOMPARE(list->count(), 26);
        list->item(3)->setCheckState(Qt::Unchecked);
        const auto ticks = [list] {
            QList<bool> result;
            for (int i = 0; i < list->count(); ++i)
                result << (list->item(i)->checkState() == Qt::Checked);
            return result;
        };
        const QList<bool> before = ticks();
        child<QAction>(*m_window, "Selectreverse1")->trigger();
        QCOMPARE(ticks().count(true), 1);
        child<QAction>(*m_window, "Selectreverse1")->trigger();
        QCOMPARE(ticks(), before);
        // Ticks reach the window's settings: with none ticked Connected is no longer logged, and
        // with all ticked LogonError is.
        child<QAction>(*m_window, "Selectnone1")->trigger();
        QCOMPARE(ticks().count(true), 0);
        QVERIFY(!m_window->settings().Logs(SessionEvent::Connected));
        child<QAction>(*m_window, "Selectall1")->trigger();
        QCOMPARE(ticks().count(false), 0);
        QVERIFY(m_window->settings().Logs(SessionEvent::LogonError));
    }

    void foldingReturnsTo140()
    {
        // Forcing image 53 fixes the starting state: one trigger folds the panel to 25 pixels and
        // shows 52, and the next restores 140 pixels and 53.
        UiBuilders::setPicture(child<QAction>(*m_window, "acLogEvent"), 53);
        child<QAction>(*m_window, "acLogEvent")->trigger();
        QCOMPARE(child<QWidget>(*m_window, "PanelLog")->height(), 25);
        QCOMPARE(child<QAction>(*m_window, "acLogEvent")->property("ImageIndex").toInt(), 52);
        child<QAction>(*m_window, "acLogEvent")->trigger();
        QCOMPARE(child<QWidget>(*m_window, "PanelLog")->height(), 140);
        QCOMPARE(child<QAction>(*m_window, "acLogEvent")->property("ImageIndex").toInt(), 53);
    }

    void oneColumnPer200Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("450 pixels") << 450 << 2;
        QTest::newRow("650 pixels") << 650 << 3;
        QTest::newRow("narrow") << 150 << 1;
    }
    void oneColumnPer200Pixels()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The log tab is made current first, so the list is shown and laid out at the width set.
        child<QTabWidget>(*m_window, "TabContainerDockSiteMain")
            ->setCurrentWidget(child<TDockPanel>(*m_window, "DockPanelLog"));
        QListWidget* list = child<QListWidget>(*m_window, "CheckListBoxLogEvents");
        list->setFixedWidth(width);
        QTRY_COMPARE(list->width(), width);
        // Columns are counted as the number of grid cells that fit across the list's contents: 450
        // gives 2, 650 gives 3, and 150 still gives 1.
        QCOMPARE(list->contentsRect().width() / list->gridSize().width(), columns);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared before m_window, the prompts and the shell are destroyed after it, so they outlive
    // the window that takes them.
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;
    std::unique_ptr<TFormMain> m_window;
};

QTEST_MAIN(TestEventLog)
#include "tst_eventlog.moc"
