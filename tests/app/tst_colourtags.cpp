#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/DetachedSession.h"
#include "app/SessionTabs.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "core/ColourTag.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "session/TFrameRDP.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// What the user sees of colour tags: the stripe in the tree, the favourites and the overview, the
// colour of a session's tab, view frame and own window, and a tag saved in the settings panel
// showing at once.
class TestColourTags : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;

    static QColor tag(const char* name) { return QColor::fromRgb(ColourTag::Rgb(QString::fromLatin1(name))); }

    // The colour at the left edge of a row's cell, where the stripe goes.
    static QColor stripeAt(QAbstractItemView* view, const QModelIndex& index)
    {
        const QRect cell = view->visualRect(index);
        return view->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.center().y());
    }
    static QColor treeStripe(TFormMain& window, const QString& name)
    {
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        QTreeWidgetItem* node = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        return node ? stripeAt(tree, tree->indexFromItem(node)) : QColor();
    }
    static void select(TFormMain& window, const QString& name)
    {
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        tree->setCurrentItem(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        QVERIFY(window.GetSelectedElement());
    }
    static bool isTagColour(const QColor& colour)
    {
        for (const QString& name : ColourTag::Names())
            if (colour == QColor::fromRgb(ColourTag::Rgb(name)))
                return true;
        return false;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        QDir(m_dir->path()).mkpath(u"Connections/Production"_s);
        QDir(m_dir->path()).mkpath(u"Connections/Lab"_s);
        // Production is red; web there says blue itself; mail in Lab has none.
        writeFile(*m_dir, "[Folder]\nColourTag=red\n", u"Connections/Production/.dizo-folder.ini"_s);
        writeFile(*m_dir, "full address:s:db.prod.lan\r\n", u"Connections/Production/db.rdp"_s);
        writeFile(*m_dir, "full address:s:web.prod.lan\r\ndizo colour tag:s:blue\r\n",
                  u"Connections/Production/web.rdp"_s);
        writeFile(*m_dir, "full address:s:mail.lab.lan\r\n", u"Connections/Lab/mail.rdp"_s);
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    void stripes_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("its folder's") << u"db"_s << tag("red");
        QTest::newRow("its own") << u"web"_s << tag("blue");
        QTest::newRow("none") << u"mail"_s << QColor();
    }
    void stripes()
    {
        QFETCH(QString, server);
        QFETCH(QColor, expected);
        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QTreeWidget>(window, "TreeViewRDP")->expandAll();
        select(window, server);
        child<QAction>(window, "acFavAdd")->trigger();
        TQVRDElement* element = window.GetSelectedElement();
        // Nothing selected, so no highlight covers the stripes.
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(nullptr);

        auto* overview = child<TFrameOverview>(window, "FrameOverview");
        QTRY_VERIFY(overview->OverviewModel->Row(element) >= 0);
        auto* favourites = child<QTreeView>(window, "ListViewFav");
        QTRY_COMPARE(favourites->model()->rowCount(), 1);
        favourites->clearSelection();
        const QList<QColor> shown{
            treeStripe(window, server),
            stripeAt(overview->ListViewOverviewFilter,
                     overview->OverviewModel->index(overview->OverviewModel->Row(element),
                                                    TOverviewModel::ColName)),
            stripeAt(favourites, favourites->model()->index(0, 0)),
        };
        for (const QColor& colour : shown) {
            if (expected.isValid())
                QCOMPARE(colour, expected);
            else
                QVERIFY2(!isTagColour(colour), qPrintable(colour.name()));
        }
        // The folder that carries the tag shows it too.
        QCOMPARE(treeStripe(window, u"Production"_s), tag("red"));
    }

    // A session shows its server's colour on its tab, around its view and around its own window;
    // a tag saved in the settings panel shows everywhere at once.
    void sessionsAndSaving()
    {
        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tabs = window.findChild<SessionTabs*>();
        select(window, u"db"_s);
        TQVRDElement* db = window.GetSelectedElement();
        child<QAction>(window, "acServerConnect")->trigger();
        controls.created.last()->reportConnected();
        TDockPanel* page = tabs->sessionPage(db);
        auto* frame = page->findChild<TFrameRDP*>();
        QCOMPARE(page->tagColour(), tag("red"));
        QCOMPARE(frame->TagColour(), tag("red"));
        QCOMPARE(frame->grab().toImage().pixelColor(0, frame->height() / 2), tag("red"));

        tabs->detachSession(db);
        auto* own = qobject_cast<DetachedSession*>(tabs->detachedWindow(db));
        QVERIFY(own);
        QCOMPARE(own->frameColour(), tag("red"));

        // db gets a tag of its own in the settings panel.
        select(window, u"db"_s);
        auto* colours = child<QComboBox>(window, "ComboBoxColourTag");
        colours->setCurrentIndex(colours->findData(u"green"_s));
        child<QPushButton>(window, "BitBtnSaveConnSettings")->click();
        QCOMPARE(ColourTag::OfServer(*db->RDPFile), u"green"_s);
        QTRY_COMPARE(page->tagColour(), tag("green"));
        QCOMPARE(frame->TagColour(), tag("green"));
        QCOMPARE(own->frameColour(), tag("green"));
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(nullptr);
        QCOMPARE(treeStripe(window, u"db"_s), tag("green"));

        // And back to none: the folder's colour again.
        select(window, u"db"_s);
        colours->setCurrentIndex(0);
        child<QPushButton>(window, "BitBtnSaveConnSettings")->click();
        QTRY_COMPARE(page->tagColour(), tag("red"));
    }
};

QTEST_MAIN(TestColourTags)
#include "tst_colourtags.moc"
