// The "Connections Settings" panel in the main window: its password row follows the keyring
// whoever changes it, reads cleanly in every state, and the panel opens wide enough to show the
// credentials group whole.
#include "../app/StoreFixture.h"
#include "Children.h"
#include "FakePasswordStore.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/TFormMain.h"
#include "editing/TFrameServer.h"

#include <QApplication>
#include <QDockWidget>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

const QString Stored = QStringLiteral("Stored in the keyring");
const QString NotStored = QStringLiteral("Not stored");
const QString Unreachable = QStringLiteral("The keyring cannot be reached");
// The keys of the two servers: their paths below the root.
const QString Dc1 = QStringLiteral("Lab/dc1.rdp");
const QString Dc2 = QStringLiteral("Lab/dc2.rdp");

} // namespace

class TestServerSettingsPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_fixture;
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;
    FakePasswordStore m_store;
    std::unique_ptr<TFormMain> m_window;
    int m_dockWidthBeforeAServer = 0;

    QLabel* passwordLabel() const { return child<QLabel>(*m_window, "LabelPasswordStored"); }
    QPushButton* forgetButton() const { return child<QPushButton>(*m_window, "ButtonForgetPassword"); }
    void select(const QString& path)
    {
        auto* tree = child<QTreeWidget>(*m_window, "TreeViewRDP");
        QTreeWidgetItem* node = StoreFixture::node(tree, path);
        QVERIFY2(node, qPrintable(path));
        tree->setCurrentItem(node);
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<StoreFixture>();
        m_fixture->write("Lab/dc1.rdp");
        m_fixture->write("Lab/dc2.rdp");
        m_store.secrets.clear();
        m_store.unavailable = false;
        m_window = std::make_unique<TFormMain>(m_prompts, m_shell);
        m_window->SetPasswordStore(&m_store);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_dockWidthBeforeAServer = child<QDockWidget>(*m_window, "DockPanelConnectionSettings")->width();
        select("Lab/dc1");
        QTRY_COMPARE(passwordLabel()->text(), NotStored);
    }
    void cleanup()
    {
        m_window.reset();
        m_fixture.reset();
    }

    // Whoever writes or removes the shown server's secret (a connect that remembers its logon, the
    // panel's own "Forget password", a rename carrying it), the row says so without a new
    // selection; another server's secret leaves it alone.
    void passwordRowFollowsTheKeyring_data()
    {
        QTest::addColumn<std::function<void(TestServerSettingsPanel*)>>("change");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("forgetEnabled");
        using Change = std::function<void(TestServerSettingsPanel*)>;
        QTest::newRow("a session remembers the logon")
            << Change([](TestServerSettingsPanel* t) { t->m_store.write(Dc1, "secret", nullptr, {}); })
            << Stored << true;
        QTest::newRow("forget password") << Change([](TestServerSettingsPanel* t) {
            t->m_store.write(Dc1, "secret", nullptr, {});
            QTRY_VERIFY(t->forgetButton()->isEnabled());
            t->forgetButton()->click();
        }) << NotStored << false;
        QTest::newRow("removed elsewhere") << Change([](TestServerSettingsPanel* t) {
            t->m_store.write(Dc1, "secret", nullptr, {});
            QTRY_COMPARE(t->passwordLabel()->text(), Stored);
            t->m_store.remove(Dc1, nullptr, {});
        }) << NotStored << false;
        QTest::newRow("another server's secret") << Change([](TestServerSettingsPanel* t) {
            t->m_store.secrets.insert(Dc1, "stored behind the panel's back");
            t->m_store.write(Dc2, "secret", nullptr, {});
        }) << NotStored << false;
        QTest::newRow("forget without a keyring") << Change([](TestServerSettingsPanel* t) {
            t->m_store.write(Dc1, "secret", nullptr, {});
            QTRY_VERIFY(t->forgetButton()->isEnabled());
            t->m_store.unavailable = true;
            t->forgetButton()->click();
        }) << Unreachable << false;
    }
    void passwordRowFollowsTheKeyring()
    {
        QFETCH(std::function<void(TestServerSettingsPanel*)>, change);
        QFETCH(QString, shown);
        QFETCH(bool, forgetEnabled);
        change(this);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(50); // every answer of the fake keyring is in
        QTRY_COMPARE(passwordLabel()->text(), shown);
        QCOMPARE(forgetButton()->isEnabled(), forgetEnabled);
    }

    // At the program's first start (no stored widths, the default window size) every control of
    // the credentials group shows whole, in every state of the password row; the row stays beside
    // its "Password" caption, also when the keyring cannot be reached; the panel does not widen when
    // the first server shows the row.
    void credentialsShowWhole_data()
    {
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("keyring there") << false;
        QTest::newRow("keyring unreachable") << true;
    }
    void credentialsShowWhole()
    {
        QFETCH(bool, unavailable);
        m_store.unavailable = unavailable;
        select("Lab/dc2");
        QTRY_COMPARE(passwordLabel()->text(), unavailable ? Unreachable : NotStored);
        auto* frame = child<TFrameServer>(*m_window, "FrameServer");
        frame->PageControlConnectionSettings->setCurrentWidget(frame->LMDTabSheetCommon);
        QApplication::processEvents();

        QGroupBox* credentials = nullptr;
        for (QGroupBox* group : frame->findChildren<QGroupBox*>())
            if (group->title() == "Credentials")
                credentials = group;
        QVERIFY(credentials);
        for (QWidget* control : credentials->findChildren<QWidget*>()) {
            if (!control->isVisible())
                continue;
            QVERIFY2(control->visibleRegion().boundingRect() == control->rect(),
                     qPrintable(control->objectName() + " of class " + control->metaObject()->className() +
                                " is cut off"));
        }
        auto* form = qobject_cast<QFormLayout*>(credentials->layout());
        QWidget* row = passwordLabel()->parentWidget();
        QWidget* caption = form->labelForField(row);
        QVERIFY(caption);
        QCOMPARE(row->geometry().center().y(), caption->geometry().center().y());
        QVERIFY(passwordLabel()->width() >= passwordLabel()->sizeHint().width()); // its text whole
        QCOMPARE(child<QDockWidget>(*m_window, "DockPanelConnectionSettings")->width(),
                 m_dockWidthBeforeAServer);
    }
};

QTEST_MAIN(TestServerSettingsPanel)
#include "tst_serversettingspanel.moc"
