/*
 * Checks colour tags on screen: the tree, overview and favourites stripes, a session's tab, view
 * frame and detached window, and the folder dialog's reading and writing of a folder's tag file.
 * init builds a temporary start folder with two folders and three servers before each test. Each
 * test then opens its own main window with scripted prompts. Colours are read as pixels from
 * grabbed widgets and compared with ColourTag::Rgb of the expected name.
 */
#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/DetachedSession.h"
#include "app/SessionTabs.h"
#include "app/TDockPanel.h"
#include "app/TFormFolder.h"
#include "app/TFormMain.h"
#include "core/ColourTag.h"
#include "core/TIniFile.h"
#include "core/TQVAppInfo.h"
#include "editing/ColourTagBox.h"
#include "model/TQVRDElement.h"
#include "session/TFrameRDP.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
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
    // Answers dialogs through dialogAnswers and records every message shown. Being a member, it
    // lives across all test functions.
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;

    // The expected colour comes from the same name-to-colour table the program uses.
    static QColor tag(const char* name) { return QColor::fromRgb(ColourTag::Rgb(QString::fromLatin1(name))); }

    // The colour at the left edge of a row's cell, where the stripe goes.
    static QColor stripeAt(QAbstractItemView* view, const QModelIndex& index)
    {
        const QRect cell = view->visualRect(index);
        // Reads one pixel in from the cell's left edge at mid-height, from a fresh rendering of
        // the viewport.
        return view->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.center().y());
    }
    static QColor treeStripe(TFormMain& window, const QString& name)
    {
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        // Takes the first item, at any depth, whose caption matches exactly. No match gives
        // nullptr, and so an invalid colour.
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
        // True for the colour of any named tag. It checks the "no tag" cases, where the background
        // colour is not fixed.
        for (const QString& name : ColourTag::Names())
            if (colour == QColor::fromRgb(ColourTag::Rgb(name)))
                return true;
        return false;
    }

private slots:
    void init()
    {
        // A new folder each time; replacing the old QTemporaryDir deletes it, and with it the
        // previous test's files.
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
        // db has no tag of its own, so it shows its folder's red; web's own blue wins over the
        // same folder's red.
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
        // Waits until the window is exposed, so grabs contain painted pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Expanded, so nested servers have a visible rectangle.
        child<QTreeWidget>(window, "TreeViewRDP")->expandAll();
        select(window, server);
        // Adds the server to the favourites, so that list has exactly one row to read.
        child<QAction>(window, "acFavAdd")->trigger();
        TQVRDElement* element = window.GetSelectedElement();
        // Nothing selected, so no highlight covers the stripes.
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(nullptr);

        auto* overview = child<TFrameOverview>(window, "FrameOverview");
        // Re-checks while processing events until the overview lists the element.
        QTRY_VERIFY(overview->OverviewModel->Row(element) >= 0);
        auto* favourites = child<QTreeView>(window, "ListViewFav");
        QTRY_COMPARE(favourites->model()->rowCount(), 1);
        // No selected favourite, so its highlight does not cover the stripe.
        favourites->clearSelection();
        const QList<QColor> shown{
            treeStripe(window, server),
            stripeAt(overview->ListViewOverviewFilter,
                     overview->OverviewModel->index(overview->OverviewModel->Row(element),
                                                    TOverviewModel::ColName)),
            stripeAt(favourites, favourites->model()->index(0, 0)),
        };
        for (const QColor& colour : shown) {
            // An invalid expectation means no stripe at all: the pixel must match no tag's colour.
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
        // The fake factory makes the connect action create a fake control that the test can report
        // connected.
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
        // The frame's left edge at mid-height is where its tag border is expected.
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
        // The saved file itself now carries the tag.
        QCOMPARE(ColourTag::OfServer(*db->RDPFile), u"green"_s);
        // Waits, as the page's colour may update only after events are processed.
        QTRY_COMPARE(page->tagColour(), tag("green"));
        QCOMPARE(frame->TagColour(), tag("green"));
        QCOMPARE(own->frameColour(), tag("green"));
        // Clearing the current item removes the selection highlight from db's stripe.
        child<QTreeWidget>(window, "TreeViewRDP")->setCurrentItem(nullptr);
        QCOMPARE(treeStripe(window, u"db"_s), tag("green"));

        // And back to none: the folder's colour again.
        select(window, u"db"_s);
        // Entry 0 is the "none" choice; with it saved, db falls back to its folder's red.
        colours->setCurrentIndex(0);
        child<QPushButton>(window, "BitBtnSaveConnSettings")->click();
        QTRY_COMPARE(page->tagColour(), tag("red"));
    }

    // The folder dialog offers the folder's tag and writes the one chosen into the folder's file,
    // keeping whatever else the file holds; the stripes follow at once, and a refused write is told.
    void folderDialog_data()
    {
        QTest::addColumn<QString>("folder"); // the folder renamed; empty: a new one in the root
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("node"); // a node whose stripe follows
        QTest::addColumn<QColor>("stripe");
        QTest::addColumn<QStringList>("keys"); // "section/key=value" the folder's file holds then
        QTest::addColumn<bool>("refused");
        // "Red" is capitalised here: the dialog offers "red", and choosing "red" again keeps the
        // file's "Red" unchanged.
        const QByteArray shared = "[Folder]\nColourTag=Red\nOwner=ops\n[Notes]\ntext=keep\n";
        // No folder selected, so acGroupAdd creates Staging in the root, and its new file holds
        // the tag alone.
        QTest::newRow("new folder with a colour")
            << QString() << QByteArray() << u"Staging"_s << QString() << u"green"_s << u"Staging"_s
            << tag("green") << QStringList{u"Folder/ColourTag=green"_s} << false;
        // Production is renamed to Prod and gets blue. db has no tag of its own, so it follows the
        // new colour.
        QTest::newRow("renamed, another colour, other keys kept")
            << u"Production"_s << shared << u"Prod"_s << u"red"_s << u"blue"_s << u"db"_s << tag("blue")
            << QStringList{u"Folder/ColourTag=blue"_s, u"Folder/Owner=ops"_s, u"Notes/text=keep"_s} << false;
        // An empty choice deletes the ColourTag key but keeps Owner and the Notes section.
        QTest::newRow("same name, colour taken off")
            << u"Production"_s << shared << u"Production"_s << u"red"_s << QString() << u"db"_s << QColor()
            << QStringList{u"Folder/Owner=ops"_s, u"Notes/text=keep"_s} << false;
        QTest::newRow("unchanged tag leaves the file alone")
            << u"Production"_s << shared << u"Production"_s << u"red"_s << u"red"_s << u"db"_s << tag("red")
            << QStringList{u"Folder/ColourTag=Red"_s, u"Folder/Owner=ops"_s, u"Notes/text=keep"_s} << false;
        // The path is a folder, so nothing is offered, one message names the folder, and mail
        // stays untagged.
        QTest::newRow("write refused") << u"Lab"_s << QByteArray() << u"Lab"_s << QString() << u"red"_s
                                       << u"mail"_s << QColor() << QStringList() << true;
    }
    void folderDialog()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QFETCH(QString, chosen);
        QFETCH(QString, node);
        QFETCH(QColor, stripe);
        QFETCH(QStringList, keys);
        QFETCH(bool, refused);
        const QString connections = m_dir->filePath(u"Connections"_s);
        if (!before.isEmpty())
            writeFile(*m_dir, before, u"Connections/"_s + folder + u"/.dizo-folder.ini"_s);
        if (refused) // a folder in the file's place: nothing can be read or written there
            QVERIFY(QDir(connections).mkpath(folder + u"/.dizo-folder.ini"_s));

        TFormMain window(m_prompts, m_shell);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        // Without MatchRecursive only top-level items match; Production and Lab are both
        // top-level.
        tree->setCurrentItem(folder.isEmpty() ? nullptr : tree->findItems(folder, Qt::MatchExactly).value(0));
        QString shown;
        // The dialog answer records the tag offered, types the new name, picks the tag and
        // accepts.
        m_prompts.dialogAnswers = {[&](QDialog& dialog) {
            auto& form = static_cast<TFormFolder&>(dialog);
            shown = form.ComboBoxColourTag->tag();
            form.EditName->setText(name);
            form.ComboBoxColourTag->setTag(chosen);
            return int(QDialog::Accepted);
        }};
        // Only messages raised by this action are counted.
        const int messagesBefore = int(m_prompts.messages().size());
        child<QAction>(window, folder.isEmpty() ? "acGroupAdd" : "acGroupRen")->trigger();

        QCOMPARE(shown, offered);
        const QList<ScriptedPrompts::Record> messages = m_prompts.messages().mid(messagesBefore);
        if (refused) {
            QCOMPARE(messages.size(), 1);
            // The message must name the folder's path with the platform's separators.
            QVERIFY2(messages.first().text.contains(QDir::toNativeSeparators(connections + u'/' + folder)),
                     qPrintable(messages.first().text));
        } else {
            QVERIFY(messages.isEmpty());
            // Reads the file under the new name, so a rename must have moved it.
            const TIniFile ini(connections + u'/' + name + u"/.dizo-folder.ini"_s);
            QStringList held;
            for (const QString& section : ini.ReadSections())
                for (const QString& key : ini.ReadSection(section))
                    held << section + u'/' + key + u'=' + ini.ReadString(section, key, {});
            // Sorted, to compare against the expected list, which is itself written in sorted
            // order.
            held.sort();
            QCOMPARE(held, keys);
        }
        // Expanded with nothing current, so db and mail show their stripes unhighlighted.
        tree->expandAll();
        tree->setCurrentItem(nullptr);
        const QColor shownStripe = treeStripe(window, node);
        if (stripe.isValid())
            QCOMPARE(shownStripe, stripe);
        else
            QVERIFY2(!isTagColour(shownStripe), qPrintable(shownStripe.name()));
    }
};

QTEST_MAIN(TestColourTags)
#include "tst_colourtags.moc"
