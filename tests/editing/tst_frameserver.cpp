/*
 * Checks TFrameServer, the server editing frame. ShowElement fills its controls from a
 * TQVRDElement's TRDPFile, and StoreToElement writes them back. ResetControls puts in start values
 * for one new server or, with true, for editing several servers, where edited boxes turn yellow.
 * Data tables name TRDPFile fields as strings, and FieldNamed maps them to member pointers so
 * SetFields and FieldValue can set and read any of them generically. Each test builds its own
 * frame; NewElement gives each server an unused path in the temporary directory, and the last test
 * opens the whole TFormServerAdd dialog to check its size.
 */
#include "editing/TFrameServer.h"
#include "editing/ColourTagBox.h"
#include "editing/TFormServerAdd.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <variant>

namespace {

using Field = std::variant<int TRDPFile::*, QString TRDPFile::*>;

// The fields the tables below name, by their names.
Field FieldNamed(const QString& name)
{
    // The keys match the TRDPFile member names, so table rows can use those names directly.
    static const QHash<QString, Field> fields{
        {"Port", &TRDPFile::Port},
        {"DesktopWidth", &TRDPFile::DesktopWidth},
        {"DesktopHeight", &TRDPFile::DesktopHeight},
        {"ScreenModeId", &TRDPFile::ScreenModeId},
        {"AutoExpand", &TRDPFile::AutoExpand},
        {"SessionBpp", &TRDPFile::SessionBpp},
        {"AudioMode", &TRDPFile::AudioMode},
        {"KeyboardHook", &TRDPFile::KeyboardHook},
        {"RedirectPrinters", &TRDPFile::RedirectPrinters},
        {"DisableThemes", &TRDPFile::DisableThemes},
        {"Compression", &TRDPFile::Compression},
        {"SmartSizing", &TRDPFile::SmartSizing},
        {"UserName", &TRDPFile::UserName},
        {"ShellWorkingDirectory", &TRDPFile::ShellWorkingDirectory},
        {"FullAddress", &TRDPFile::FullAddress},
        {"Alias", &TRDPFile::Alias},
        {"Description", &TRDPFile::Description},
    };
    // A name missing from the table trips this assertion in debug builds.
    Q_ASSERT_X(fields.contains(name), "FieldNamed", qPrintable(name));
    return fields.value(name);
}

// Sets each named field from the map's QVariant, converted to the member's own type: {"Port",
// 3390} sets file.Port to 3390.
void SetFields(TRDPFile& file, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        std::visit(
            [&](auto member) {
                // decltype(file.*member) is int& or QString&, so the reference is stripped to get
                // the type QVariant::value must produce.
                file.*member = it.value().value<std::remove_reference_t<decltype(file.*member)>>();
            },
            FieldNamed(it.key()));
    }
}

QVariant FieldValue(const TRDPFile& file, const QString& name)
{
    // Wraps the field in a QVariant so it compares with the table values; for example, Port 3390
    // equals QVariant(3390).
    return std::visit([&](auto member) { return QVariant::fromValue(file.*member); }, FieldNamed(name));
}

// What a control shows, in the one form the tables use for it.
QVariant Shown(QWidget* control)
{
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentIndex() < 0 ? QVariant(QStringLiteral("<none>")) : QVariant(list->currentText());
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return spin->value();
    // QAbstractButton covers both check boxes and radio buttons, read as checked or not.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->isChecked();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    // Any other control gives an invalid QVariant, which matches no expected value.
    return {};
}

QString CheckedDesktopMode(const TFrameServer& frame)
{
    QStringList checked;
    for (QRadioButton* radio :
         {frame.RadioButtonCustom, frame.RadioButtonFullScreen, frame.RadioButtonAutoExpand})
        if (radio->isChecked())
            checked << radio->objectName();
    // Joining with '+' turns two checked buttons into, e.g.,
    // RadioButtonCustom+RadioButtonAutoExpand and none into an empty string, so either fails a
    // single-name expectation.
    return checked.join('+');
}

// The background colour the edit box itself now uses.
QColor Background(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base);
}
// The application's default background for this kind of widget, that is, the unmarked colour.
QColor WindowColor(const QLineEdit* edit)
{
    return QApplication::palette(edit).color(QPalette::Base);
}
// Marks a box the user has edited while several servers are being edited.
const QColor Yellow = Qt::yellow;
// Background of the boxes that are unavailable while several servers are being edited.
const QColor Silver{0xC0, 0xC0, 0xC0};

} // namespace

class TestFrameServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the file names so each NewElement gets a path no earlier element used.
    int m_files = 0;

    // An element for a file that does not exist yet, so it starts from the file defaults.
    std::unique_ptr<TQVRDElement> NewElement(const QVariantMap& values = {})
    {
        // The pre-increment makes the first path server1.rdp.
        auto element =
            std::make_unique<TQVRDElement>(m_dir.filePath(QStringLiteral("server%1.rdp").arg(++m_files)));
        // Fields not listed in values keep those defaults.
        SetFields(*element->RDPFile, values);
        return element;
    }

private slots:
    // All element paths lie in this directory, so it must have been created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void showAndStore_data()
    {
        // given sets the shown server's fields; control names the widget to read; shown is its
        // display in Shown's form; stored lists the fields expected in the new server after
        // storing.
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QVariantMap>("stored");

        QTest::newRow("port") << QVariantMap{{"Port", 3390}} << "UpDownPort" << QVariant(3390)
                              << QVariantMap{{"Port", 3390}};
        // 33890 must come back unclamped, both in the spin box and in the stored file.
        QTest::newRow("port beyond 10000 kept") << QVariantMap{{"Port", 33890}} << "UpDownPort"
                                                << QVariant(33890) << QVariantMap{{"Port", 33890}};
        // A negative width must survive the width spin box too.
        QTest::newRow("negative width kept") << QVariantMap{{"DesktopWidth", -1}} << "UpDownScreenModeWidth"
                                             << QVariant(-1) << QVariantMap{{"DesktopWidth", -1}};
        QTest::newRow("height beyond 10000 kept")
            << QVariantMap{{"DesktopHeight", 12000}} << "UpDownScreenModeHeight" << QVariant(12000)
            << QVariantMap{{"DesktopHeight", 12000}};

        QTest::newRow("colour depth 32") << QVariantMap{{"SessionBpp", 32}} << "ComboBoxSession_bpp"
                                         << QVariant("True Color (32bit)") << QVariantMap{{"SessionBpp", 32}};
        QTest::newRow("colour depth 4") << QVariantMap{{"SessionBpp", 4}} << "ComboBoxSession_bpp"
                                        << QVariant("16 Color (4bit)") << QVariantMap{{"SessionBpp", 4}};
        QTest::newRow("colour depth 15") << QVariantMap{{"SessionBpp", 15}} << "ComboBoxSession_bpp"
                                         << QVariant("High Color (15bit)") << QVariantMap{{"SessionBpp", 15}};
        // 12 is not a listed depth: the list falls back to 16 bit, and 16 is what gets stored.
        QTest::newRow("unknown colour depth becomes 16")
            << QVariantMap{{"SessionBpp", 12}} << "ComboBoxSession_bpp" << QVariant("High Color (16bit)")
            << QVariantMap{{"SessionBpp", 16}};

        QTest::newRow("audio on device")
            << QVariantMap{{"AudioMode", 1}} << "ComboBoxAudiomode"
            << QVariant("Audio plays on the Remote Desktop device") << QVariantMap{{"AudioMode", 1}};
        // There is no entry for 5, so nothing is selected and storing writes -1.
        QTest::newRow("audio out of range") << QVariantMap{{"AudioMode", 5}} << "ComboBoxAudiomode"
                                            << QVariant("<none>") << QVariantMap{{"AudioMode", -1}};
        QTest::newRow("keys applied locally") << QVariantMap{{"KeyboardHook", 0}} << "ComboBoxKeyboardHook"
                                              << QVariant("are applied locally on the Remote Desktop device")
                                              << QVariantMap{{"KeyboardHook", 0}};
        // -1 selects nothing and is stored as -1 again.
        QTest::newRow("keys out of range") << QVariantMap{{"KeyboardHook", -1}} << "ComboBoxKeyboardHook"
                                           << QVariant("<none>") << QVariantMap{{"KeyboardHook", -1}};

        const auto size = [](int width, int height) {
            return QVariantMap{{"DesktopWidth", width}, {"DesktopHeight", height}};
        };
        QTest::newRow("preset 640 x 480")
            << size(640, 480) << "ComboBoxDesktopSize" << QVariant("640 x 480") << size(640, 480);
        QTest::newRow("preset 1280 x 1024")
            << size(1280, 1024) << "ComboBoxDesktopSize" << QVariant("1280 x 1024") << size(1280, 1024);
        // A size without a preset shows "manual", but both numbers are still stored.
        QTest::newRow("size without preset")
            << size(1024, 600) << "ComboBoxDesktopSize" << QVariant("manual") << size(1024, 600);

        QTest::newRow("flag on") << QVariantMap{{"RedirectPrinters", 1}} << "CheckBoxRedirectPrinters"
                                 << QVariant(true) << QVariantMap{{"RedirectPrinters", 1}};
        // 7 ticks the box, and storing writes 1, not 7.
        QTest::newRow("any non-zero flag is on")
            << QVariantMap{{"DisableThemes", 7}} << "CheckBoxdisable_themes" << QVariant(true)
            << QVariantMap{{"DisableThemes", 1}};
        QTest::newRow("flag off") << QVariantMap{{"Compression", 0}} << "CheckBoxCompression"
                                  << QVariant(false) << QVariantMap{{"Compression", 0}};
        QTest::newRow("smart size") << QVariantMap{{"SmartSizing", 1}} << "CheckBoxSmartSize"
                                    << QVariant(true) << QVariantMap{{"SmartSizing", 1}};

        // Blanks are not trimmed, either on display or on store.
        QTest::newRow("user name keeps blanks")
            << QVariantMap{{"UserName", " admin "}} << "EditUsername" << QVariant(" admin ")
            << QVariantMap{{"UserName", " admin "}};
        QTest::newRow("working directory")
            << QVariantMap{{"ShellWorkingDirectory", "C:\\Tools"}} << "EditShellWorkingDir"
            << QVariant("C:\\Tools") << QVariantMap{{"ShellWorkingDirectory", "C:\\Tools"}};
        QTest::newRow("address with port")
            << QVariantMap{{"FullAddress", "host.example:3390"}} << "EditAddress"
            << QVariant("host.example:3390") << QVariantMap{{"FullAddress", "host.example:3390"}};
    }
    // Shows a server, then stores the controls into another, new server: every stored value has to
    // come from the controls.
    void showAndStore()
    {
        QFETCH(QVariantMap, given);
        QFETCH(QString, control);
        QFETCH(QVariant, shown);
        QFETCH(QVariantMap, stored);

        TFrameServer frame;
        auto source = NewElement(given);
        frame.ShowElement(source.get());
        auto* widget = frame.findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(Shown(widget), shown);

        auto target = NewElement();
        // With false, as for a single server, address and alias are stored too.
        frame.StoreToElement(target.get(), false);
        // Only the listed fields are compared; the rest of target need not match source.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            QCOMPARE(FieldValue(*target->RDPFile, it.key()), it.value());
    }

    void desktopMode_data()
    {
        // Each row gives the pair read from the file, the one button that must be checked, and the
        // pair that storing writes back.
        QTest::addColumn<int>("screenModeId");
        QTest::addColumn<int>("autoExpand");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("storedScreenModeId");
        QTest::addColumn<int>("storedAutoExpand");

        // AutoExpand 1 checks the auto-expand button even with ScreenModeId 2, and storing writes
        // 1 and 1.
        QTest::newRow("auto expand wins over full screen") << 2 << 1 << "RadioButtonAutoExpand" << 1 << 1;
        QTest::newRow("new server") << 0 << 1 << "RadioButtonAutoExpand" << 1 << 1;
        QTest::newRow("full screen") << 2 << 0 << "RadioButtonFullScreen" << 2 << 0;
        // A windowed server is stored with ScreenModeId 1, not 0.
        QTest::newRow("windowed becomes 1") << 0 << 0 << "RadioButtonCustom" << 1 << 0;
        // Only AutoExpand 1 means auto expand; 2 counts as off.
        QTest::newRow("auto expand other than 1 is off") << 1 << 2 << "RadioButtonCustom" << 1 << 0;
    }
    // Exactly one of the three buttons is checked, whichever server was shown before.
    void desktopMode()
    {
        QFETCH(int, screenModeId);
        QFETCH(int, autoExpand);
        QFETCH(QString, checked);
        QFETCH(int, storedScreenModeId);
        QFETCH(int, storedAutoExpand);

        // The previous states are custom (0,0), full screen (2,0) and auto expand (0,1), so each
        // button starts out checked once and the second ShowElement must clear it.
        for (const auto& [previousScreenMode, previousAutoExpand] : {std::pair{0, 0}, {2, 0}, {0, 1}}) {
            // A new frame for each round keeps the rounds independent.
            TFrameServer frame;
            auto previous =
                NewElement({{"ScreenModeId", previousScreenMode}, {"AutoExpand", previousAutoExpand}});
            frame.ShowElement(previous.get());
            auto element = NewElement({{"ScreenModeId", screenModeId}, {"AutoExpand", autoExpand}});
            frame.ShowElement(element.get());
            QCOMPARE(CheckedDesktopMode(frame), checked);

            frame.StoreToElement(element.get(), false);
            QCOMPARE(element->RDPFile->ScreenModeId, storedScreenModeId);
            QCOMPARE(element->RDPFile->AutoExpand, storedAutoExpand);
        }
    }

    // Choosing a preset sets both sizes; typing a size leaves the list alone; "manual" changes nothing.
    void desktopSizePresets()
    {
        TFrameServer frame;
        auto element = NewElement({{"DesktopWidth", 1024}, {"DesktopHeight", 600}});
        frame.ShowElement(element.get());
        // 1024 x 600 is no preset, so the list shows manual.
        QCOMPARE(frame.ComboBoxDesktopSize->currentText(), QString("manual"));

        // Three steps up from manual land on the 800 x 600 entry, which must copy both numbers
        // into the spin boxes.
        QTest::keyClick(frame.ComboBoxDesktopSize, Qt::Key_Up);
        QTest::keyClick(frame.ComboBoxDesktopSize, Qt::Key_Up);
        QTest::keyClick(frame.ComboBoxDesktopSize, Qt::Key_Up);
        QCOMPARE(frame.ComboBoxDesktopSize->currentText(), QString("800 x 600"));
        QCOMPARE(frame.UpDownScreenModeWidth->value(), 800);
        QCOMPARE(frame.UpDownScreenModeHeight->value(), 600);

        // Selecting all first makes the typed digits replace 800 instead of being added to it.
        frame.UpDownScreenModeWidth->selectAll();
        QTest::keyClicks(frame.UpDownScreenModeWidth, "1920");
        QCOMPARE(frame.UpDownScreenModeWidth->value(), 1920);
        // A typed size does not move the list away from the preset.
        QCOMPARE(frame.ComboBoxDesktopSize->currentText(), QString("800 x 600"));

        // End selects the last entry, which is manual.
        QTest::keyClick(frame.ComboBoxDesktopSize, Qt::Key_End);
        QCOMPARE(frame.ComboBoxDesktopSize->currentText(), QString("manual"));
        frame.StoreToElement(element.get(), false);
        // Choosing manual kept the typed width and the preset height: 1920 x 600.
        QCOMPARE(element->RDPFile->DesktopWidth, 1920);
        QCOMPARE(element->RDPFile->DesktopHeight, 600);
    }

    // A server added through the untouched dialog: the dialog's start values, not the file defaults.
    void resetControls()
    {
        TFrameServer frame;
        auto shown = NewElement({{"Port", 4000},
                                 {"SessionBpp", 32},
                                 {"AudioMode", 2},
                                 {"KeyboardHook", 0},
                                 {"ScreenModeId", 2},
                                 {"AutoExpand", 0},
                                 {"DesktopWidth", 800},
                                 {"DesktopHeight", 600},
                                 {"UserName", "admin"},
                                 {"FullAddress", "host"},
                                 {"Alias", "web"},
                                 {"Description", "front end"},
                                 {"ShellWorkingDirectory", "C:\\Tools"}});
        frame.ShowElement(shown.get());
        // Text on the file page is not cleared by ResetControls.
        frame.MemoRDPFile->setPlainText("kept");
        // false resets the frame for one new server.
        frame.ResetControls(false);

        QCOMPARE(frame.UpDownPort->text(), QString("3389"));
        for (QLineEdit* edit :
             {frame.EditName, frame.EditAddress, frame.EditUsername, frame.EditDomain, frame.EditDesc,
              frame.EditAlias, frame.EditAlternateShell, frame.EditShellWorkingDir})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        for (QCheckBox* box : {frame.CheckBoxBitmapcachepersistenable, frame.CheckBoxdisable_full_window_drag,
                               frame.CheckBoxdisable_menu_anims, frame.CheckBoxdisableWallpaper,
                               frame.CheckBoxAutoReconnection, frame.CheckBoxCompression})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        // The size boxes keep the shown server's 800 x 600, and the list still matches them.
        QCOMPARE(frame.UpDownScreenModeWidth->value(), 800);
        QCOMPARE(frame.ComboBoxDesktopSize->currentText(), QString("800 x 600"));
        QCOMPARE(frame.MemoRDPFile->toPlainText(), QString("kept"));

        auto added = NewElement();
        frame.StoreToElement(added.get(), false);
        const TRDPFile& file = *added->RDPFile;
        // 3389 comes from the reset control, not from the shown 4000.
        QCOMPARE(file.Port, 3389);
        // A reset frame stores auto expand as (1,1), 16-bit colour, audio mode 0 and keyboard hook
        // 2.
        QCOMPARE(file.AutoExpand, 1);
        QCOMPARE(file.ScreenModeId, 1);
        QCOMPARE(file.SessionBpp, 16);
        QCOMPARE(file.AudioMode, 0);
        QCOMPARE(file.KeyboardHook, 2);
        // Drives, clipboard and the connection bar are on; every flag in the loop below is off.
        QCOMPARE(file.RedirectDrives, 1);
        QCOMPARE(file.RedirectClipboard, 1);
        QCOMPARE(file.DisplayConnectionBar, 1);
        for (int value :
             {file.BitmapCachePersistEnable, file.DisableFullWindowDrag, file.DisableMenuAnims,
              file.DisableWallpaper, file.AutoReconnectionEnabled, file.Compression, file.SmartSizing,
              file.RedirectComPorts, file.RedirectPrinters, file.RedirectSmartCards, file.DisableThemes,
              file.ConnectToConsole, file.MaximizeShell})
            QCOMPARE(value, 0);
        // Width 800 was left by the shown server, since the reset did not touch the size boxes.
        QCOMPARE(file.DesktopWidth, 800);
        QVERIFY(file.UserName.isEmpty());
        QVERIFY(file.ShellWorkingDirectory.isEmpty());
    }

    // Editing several servers: address and alias stay each server's own, the rest is the dialog's.
    void storeSkippingAddressAndAlias()
    {
        TFrameServer frame;
        // true prepares the frame for editing several servers.
        frame.ResetControls(true);
        QTest::keyClicks(frame.EditAddress, "typed");
        QTest::keyClicks(frame.EditAlias, "typed");
        auto element = NewElement({{"FullAddress", "host"}, {"Alias", "web"}, {"Description", "old"}});
        // With true, the element's own address and alias stay, and the text typed into those boxes
        // is ignored.
        frame.StoreToElement(element.get(), true);
        QCOMPARE(element->RDPFile->FullAddress, QString("host"));
        QCOMPARE(element->RDPFile->Alias, QString("web"));
        // Description is not kept: the empty, reset box overwrites "old".
        QCOMPARE(element->RDPFile->Description, QString());

        // Both calls must accept a null element, and showing nothing leaves the boxes as they are.
        frame.StoreToElement(nullptr, true);
        frame.ShowElement(nullptr);
        QCOMPARE(frame.EditAddress->text(), QString("typed"));
    }

    // The name box remembers the shown name for the rename check; the file page shows the raw file,
    // unknown lines included, and what is typed there is dropped.
    void showElementFromFile()
    {
        const QString path = m_dir.filePath("Berlin Web.rdp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CRLF lines, a depth of 24 and a key that is not mapped to a field.
        file.write("full address:s:berlin.example\r\nsession bpp:i:24\r\nmy own key:s:x\r\n");
        file.close();

        TFrameServer frame;
        TQVRDElement element(path);
        frame.ShowElement(&element);
        QCOMPARE(frame.EditName->text(), element.Name);
        QCOMPARE(frame.EditName->toolTip(), element.Name);
        QCOMPARE(frame.EditAddress->text(), QString("berlin.example"));
        QCOMPARE(frame.ComboBoxSession_bpp->currentText(), QString("True Color (24bit)"));
        // The file page shows the lines with LF ends, the unmapped key included.
        QCOMPARE(frame.MemoRDPFile->toPlainText(),
                 QString("full address:s:berlin.example\nsession bpp:i:24\nmy own key:s:x\n"));

        frame.MemoRDPFile->setPlainText("full address:s:typed");
        frame.StoreToElement(&element, false);
        QCOMPARE(element.RDPFile->FullAddress, QString("berlin.example"));
        auto other = NewElement();
        // Showing a server whose file does not exist empties the file page.
        frame.ShowElement(other.get());
        QVERIFY(frame.MemoRDPFile->toPlainText().isEmpty());

        // Index 5 is the file page; hiding it keeps the page at that index rather than removing
        // it.
        QVERIFY(frame.PageControlConnectionSettings->isTabVisible(5));
        frame.SetRDPFileTabVisible(false);
        QVERIFY(!frame.PageControlConnectionSettings->isTabVisible(5));
        QCOMPARE(frame.PageControlConnectionSettings->widget(5), frame.LMDTabSheetRDPFile);
    }

    // The gateway group reads and writes the Windows client's keys; a method of the same meaning
    // stays as the file has it, and the credentials key is written only once the box changes it.
    void gatewayUsage_data()
    {
        QTest::addColumn<int>("method"); // gatewayusagemethod in the file
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("chosen"); // list index the user picks
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("profile"); // gatewayprofileusagemethod after the store
        // List indexes are 0 Do not use, 1 Always and 2 Detect. An entry of the same meaning keeps
        // the file's method and leaves the profile method at 0; any real change writes the chosen
        // index and sets the profile method to 1.
        QTest::newRow("always, kept") << 1 << "Always" << 1 << 1 << 0;
        QTest::newRow("detect, kept") << 2 << "Detect: bypass for local addresses" << 2 << 2 << 0;
        // 4 has no entry of its own; it shows as Do not use, and picking that same entry keeps 4.
        QTest::newRow("direct (4) shows as not used, kept") << 4 << "Do not use" << 0 << 4 << 0;
        // 3 also shows as Do not use, but picking Always writes 1 and sets the profile method.
        QTest::newRow("defaults (3) to always") << 3 << "Do not use" << 1 << 1 << 1;
        QTest::newRow("always to not used") << 1 << "Always" << 0 << 0 << 1;
        QTest::newRow("not used to detect") << 0 << "Do not use" << 2 << 2 << 1;
    }
    void gatewayUsage()
    {
        QFETCH(int, method);
        QFETCH(QString, shown);
        QFETCH(int, chosen);
        QFETCH(int, stored);
        QFETCH(int, profile);
        TFrameServer frame;
        auto element = NewElement();
        // Set directly, since no string-named field in FieldNamed covers it.
        element->RDPFile->GatewayUsageMethod = method;
        frame.ShowElement(element.get());
        QCOMPARE(frame.ComboBoxGatewayUsage->currentText(), shown);
        frame.ComboBoxGatewayUsage->setCurrentIndex(chosen);
        frame.StoreToElement(element.get(), false);
        QCOMPARE(element->RDPFile->GatewayUsageMethod, stored);
        QCOMPARE(element->RDPFile->GatewayProfileUsageMethod, profile);
    }

    void gatewayFromAndToFile()
    {
        const QString path = m_dir.filePath("Gatewayed.rdp");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A mixed-case PromptCredentialOnce key, and kdcproxyname, which stays among the other
        // lines.
        out.write(
            "full address:s:app01\r\ngatewayhostname:s:gw.corp.example:8443\r\ngatewayusagemethod:i:2\r\n"
            "PromptCredentialOnce:i:1\r\nkdcproxyname:s:gw.corp.example\r\n");
        out.close();
        TFrameServer frame;
        TQVRDElement element(path);
        frame.ShowElement(&element);
        // The host keeps its port, and method 2 selects the detect entry.
        QCOMPARE(frame.EditGatewayHost->text(), QString("gw.corp.example:8443"));
        QCOMPARE(frame.ComboBoxGatewayUsage->currentIndex(), 2);
        // The mixed-case key is still recognised and ticks the box.
        QVERIFY(frame.CheckBoxGatewayCredentials->isChecked());

        // Stored unchanged, the lines stay as they were.
        frame.StoreToElement(&element, false);
        QVERIFY(element.RDPFile->Save());
        // Stored and saved without a change, the key keeps its original spelling.
        QVERIFY(element.RDPFile->Lines().contains("PromptCredentialOnce:i:1"));

        frame.EditGatewayHost->setText("gw2.corp.example");
        frame.CheckBoxGatewayCredentials->setChecked(false);
        frame.StoreToElement(&element, false);
        QVERIFY(element.RDPFile->Save());
        const TRDPFile reread(path);
        // Method 2 was not touched and stays.
        QCOMPARE(reread.GatewayHostName, QString("gw2.corp.example"));
        QCOMPARE(reread.GatewayUsageMethod, 2);
        // Unticking rewrites the key in lower case with the value 0, in its old place before
        // kdcproxyname.
        QCOMPARE(reread.OtherLines(),
                 QStringList({"promptcredentialonce:i:0", "kdcproxyname:s:gw.corp.example"}));

        // A new server gets no credentials key unless the box is ticked.
        auto added = NewElement();
        // The reset must untick the credentials box, so no key is written for the new server.
        frame.ResetControls(false);
        frame.StoreToElement(added.get(), false);
        QVERIFY(added->RDPFile->OtherLines().isEmpty());
        frame.CheckBoxGatewayCredentials->setChecked(true);
        // Storing into the same element again after ticking adds the key with 1.
        frame.StoreToElement(added.get(), false);
        QCOMPARE(added->RDPFile->OtherLines(), QStringList{"promptcredentialonce:i:1"});
    }

    // The colour tag and the wake-up target are program keys: shown from the file, written back
    // only as changed, and a new server gets none of them unless they are set.
    void colourTagAndWakeFromAndToFile()
    {
        const QString path = m_dir.filePath("Tagged.rdp");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The colour tag is written as Red and the MAC with dashes; there is no wake address or
        // port key.
        out.write("full address:s:db01\r\ndizo colour tag:s:Red\r\ndizo wake mac:s:00-11-22-33-44-55\r\n"
                  "kdcproxyname:s:kdc\r\n");
        out.close();
        TFrameServer frame;
        TQVRDElement element(path);
        frame.ShowElement(&element);
        // The tag is matched regardless of case; the list's data is lower case.
        QCOMPARE(frame.ComboBoxColourTag->currentData().toString(), QString("red"));
        QCOMPARE(frame.EditWakeMac->text(), QString("00-11-22-33-44-55"));
        QCOMPARE(frame.EditWakeAddress->text(), QString());
        // With no port key, the spin box shows 9.
        QCOMPARE(frame.SpinEditWakePort->value(), 9);

        frame.StoreToElement(&element, false);
        // Unchanged controls leave every line exactly as read, Red included.
        QCOMPARE(element.RDPFile->OtherLines(),
                 QStringList(
                     {"dizo colour tag:s:Red", "dizo wake mac:s:00-11-22-33-44-55", "kdcproxyname:s:kdc"}));

        frame.ComboBoxColourTag->setCurrentIndex(frame.ComboBoxColourTag->findData(QString("green")));
        frame.EditWakeAddress->setText("192.0.2.255");
        frame.SpinEditWakePort->setValue(7);
        frame.StoreToElement(&element, false);
        QVERIFY(element.RDPFile->Save());
        const TRDPFile reread(path);
        // The changed tag is rewritten in place in lower case; the new address and port keys are
        // appended after the existing lines, address first.
        QCOMPARE(reread.OtherLines(), QStringList({"dizo colour tag:s:green",
                                                   "dizo wake mac:s:00-11-22-33-44-55", "kdcproxyname:s:kdc",
                                                   "dizo wake address:s:192.0.2.255", "dizo wake port:i:7"}));

        auto added = NewElement();
        frame.ResetControls(false);
        frame.StoreToElement(added.get(), false);
        // A reset frame adds none of the program keys to a new server.
        QVERIFY(added->RDPFile->OtherLines().isEmpty());

        // Several servers: only the colour the user picked.
        frame.ResetControls(true);
        frame.ComboBoxColourTag->setCurrentIndex(frame.ComboBoxColourTag->findData(QString("blue")));
        // A fresh element rereads the saved file, which holds port 7.
        TQVRDElement again(path);
        frame.StoreToElement(&again, true, true);
        QCOMPARE(again.RDPFile->OtherValue(u"dizo colour tag"), QString("blue"));
        // The untouched wake port keeps the 7 saved above.
        QCOMPARE(again.RDPFile->OtherValue(u"dizo wake port"), QString("7"));
    }

    // Editing several servers writes only the gateway settings the user changed.
    void gatewayMultiEdit()
    {
        TFrameServer frame;
        frame.ResetControls(true);
        QTest::keyClicks(frame.EditGatewayHost, "gw.corp.example");
        // Typing into a box marks it yellow.
        QCOMPARE(Background(frame.EditGatewayHost), Yellow);
        auto element = NewElement();
        // Method 1 and a ticked credentials key, which the untouched controls must not overwrite.
        element->RDPFile->GatewayUsageMethod = 1;
        QVERIFY(element->RDPFile->SetOtherLine("promptcredentialonce", u'i', "1"));
        frame.StoreToElement(element.get(), true, true);
        QCOMPARE(element->RDPFile->GatewayHostName, QString("gw.corp.example"));
        // The list was not touched, so method 1 stays.
        QCOMPARE(element->RDPFile->GatewayUsageMethod, 1);
        QCOMPARE(element->RDPFile->OtherValue(u"promptcredentialonce"), QString("1"));

        // Now the list changes to Detect: only the method follows, and the credentials key stays
        // 1.
        frame.ComboBoxGatewayUsage->setCurrentIndex(2);
        frame.StoreToElement(element.get(), true, true);
        QCOMPARE(element->RDPFile->GatewayUsageMethod, 2);
        QCOMPARE(element->RDPFile->OtherValue(u"promptcredentialonce"), QString("1"));
    }

    void multiEditColours()
    {
        TFrameServer frame;
        // The frame is shown at a fixed size so the grab below renders real pixels.
        frame.resize(220, 500);
        frame.show();
        // These three are disabled beforehand; in multi mode they must show silver.
        for (QLineEdit* edit : {frame.EditName, frame.EditAddress, frame.EditAlias})
            edit->setEnabled(false);
        // Text left from before the reset must not count as an edit.
        frame.EditUsername->setText("left over");
        frame.ResetControls(true);
        QVERIFY(frame.MultiEditMode);
        for (QLineEdit* edit : {frame.EditName, frame.EditAddress, frame.EditAlias})
            QCOMPARE(Background(edit), Silver);
        // A box the user has not edited keeps the default background.
        QCOMPARE(Background(frame.EditUsername), WindowColor(frame.EditUsername));

        QTest::keyClicks(frame.EditUsername, "admin");
        QCOMPARE(Background(frame.EditUsername), Yellow);
        // The colour must reach the screen, not just the palette.
        const QImage image = frame.EditUsername->grab().toImage();
        // A point six pixels in from the right edge, at mid-height, which the short text does not
        // reach, must be painted yellow.
        QCOMPARE(image.pixelColor(image.width() - 6, image.height() / 2), Yellow);

        frame.EditUsername->clear();
        // Emptying the box removes the mark again.
        QCOMPARE(Background(frame.EditUsername), WindowColor(frame.EditUsername));

        // Leaving multi mode: typing no longer marks boxes.
        frame.ResetControls(false);
        QTest::keyClicks(frame.EditDomain, "corp");
        QCOMPARE(Background(frame.EditDomain), WindowColor(frame.EditDomain));
    }

    // With the "RDP File" page hidden, Ctrl+Tab goes round the other pages only.
    void ctrlTabSkipsTheHiddenFilePage()
    {
        TFrameServer frame;
        frame.SetRDPFileTabVisible(false);
        frame.show();
        QTabWidget* pages = frame.PageControlConnectionSettings;
        // Twice the page count makes every visible page come round at least twice.
        for (int step = 0; step < 2 * pages->count(); ++step) {
            QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
            QVERIFY(pages->currentWidget() != frame.LMDTabSheetRDPFile);
        }
        frame.SetRDPFileTabVisible(true);
        // Once visible again, the file page can be selected.
        pages->setCurrentWidget(frame.LMDTabSheetRDPFile);
        QCOMPARE(pages->currentWidget(), frame.LMDTabSheetRDPFile);
    }

    // The server dialog opens large enough for every tab and its whole first page, unless the
    // screen is smaller: then it fills the screen's room and no more.
    void serverDialogShowsEveryTabAndItsFirstPage()
    {
        TFormServerAdd dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QTabBar* tabs = dialog.FrameServer->PageControlConnectionSettings->tabBar();
        // The tab bar is at least as wide as it asks for, so no tab is cut off or scrolled.
        QVERIFY(tabs->width() >= tabs->sizeHint().width());
        const QRect room = dialog.screen()->availableGeometry();
        // The dialog lies wholly inside the screen's available area.
        QVERIFY(room.contains(dialog.geometry()));
        const auto* first =
            qobject_cast<QScrollArea*>(dialog.FrameServer->PageControlConnectionSettings->widget(0));
        QVERIFY(first);
        // Either the first page needs no vertical scrolling, or the dialog already stands within
        // 48 pixels of the available height.
        QVERIFY(first->verticalScrollBar()->maximum() == 0 || dialog.height() >= room.height() - 48);
    }
};

// Widgets are created here, so a full QApplication is needed rather than a core one.
QTEST_MAIN(TestFrameServer)
#include "tst_frameserver.moc"
