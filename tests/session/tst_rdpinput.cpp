/*
 * Tests the pure conversions between Qt input and RDP input: key codes to scancodes, client hot
 * keys, X11 lock state, wheel and button flags, and clipboard text. Each helper is called directly
 * with table-driven rows, with no session or server, so a failing row points at one conversion.
 * The wheel test is the only one that keeps state: one RdpWheel is fed several events in a row,
 * and the flags from all of them are joined before they are compared.
 */
#include "session/RdpClipboard.h"
#include "session/RdpKeyboard.h"
#include "session/RdpMouse.h"

#include <QTest>

// These types are columns in the data tables, so QTest needs them registered as metatypes to store
// and fetch them.
Q_DECLARE_METATYPE(RdpHotKey::Kind)
Q_DECLARE_METATYPE(std::vector<RdpKeyStroke>)
Q_DECLARE_METATYPE(std::vector<quint16>)

using namespace RdpScancode;

class TestRdpInput : public QObject
{
    Q_OBJECT

private slots:
    // xkb keycodes (evdev + 8) as Qt reports them on X11 and Wayland.
    void scancodeFromKeycode_data()
    {
        // Each xkb keycode here is the evdev code plus 8. For example, 38 is evdev 30, which is
        // scancode 0x1E. Values above 0xFF carry the extended-key prefix in the high byte, as in
        // 0x11C for keypad Enter.
        QTest::addColumn<quint32>("keycode");
        QTest::addColumn<quint16>("scancode");
        QTest::newRow("A") << 38u << quint16(0x1E);
        QTest::newRow("Return") << 36u << quint16(0x1C);
        QTest::newRow("Tab") << 23u << quint16(Tab);
        QTest::newRow("Escape") << 9u << quint16(Escape);
        QTest::newRow("left Ctrl") << 37u << quint16(LeftCtrl);
        QTest::newRow("right Ctrl is extended") << 105u << quint16(RightCtrl);
        QTest::newRow("keypad Enter is extended") << 104u << quint16(0x11C);
        QTest::newRow("Left arrow is extended") << 113u << quint16(Left);
        QTest::newRow("Delete is extended") << 119u << quint16(Delete);
        QTest::newRow("Pause") << 127u << quint16(Pause);
        QTest::newRow("left Windows") << 133u << quint16(0x15B);
        QTest::newRow("ISO key beside left Shift") << 94u << quint16(0x56);
        QTest::newRow("Japanese Yen") << 132u << quint16(0x7D);
        QTest::newRow("Japanese Henkan") << 100u << quint16(0x79);
        QTest::newRow("Japanese Muhenkan") << 102u << quint16(0x7B);
        QTest::newRow("Japanese Ro") << 97u << quint16(0x73);
        // A keycode of 0 has no physical key behind it, and must give scancode 0 rather than some
        // arbitrary key.
        QTest::newRow("no key (synthetic event)") << 0u << quint16(0);
    }
    void scancodeFromKeycode()
    {
        QFETCH(quint32, keycode);
        QFETCH(quint16, scancode);
        QCOMPARE(RdpScancodeFromKeycode(keycode), scancode);
    }

    void hotKeys_data()
    {
        // The held modifiers are given as a list and turned into the QSet that RdpHotKeyFor takes,
        // so a row can hold no modifiers at all.
        QTest::addColumn<QList<quint16>>("held");
        QTest::addColumn<quint16>("key");
        QTest::addColumn<RdpHotKey::Kind>("kind");
        QTest::addColumn<std::vector<RdpKeyStroke>>("strokes");
        using K = RdpHotKey::Kind;
        // Only the left modifiers are used in most rows; the right Ctrl and AltGr row checks that
        // either side of each modifier is accepted.
        const QList<quint16> ctrlAlt{LeftCtrl, LeftAlt};
        QTest::newRow("Ctrl+Alt+Pause toggles full screen")
            << ctrlAlt << Pause << K::ToggleFullScreen << std::vector<RdpKeyStroke>{};
        QTest::newRow("Ctrl+Alt+End sends Ctrl+Alt+Del")
            << ctrlAlt << End << K::Keys << std::vector<RdpKeyStroke>{{Delete, true}, {Delete, false}};
        QTest::newRow("right Ctrl and AltGr count too")
            << QList<quint16>{RightCtrl, RightAlt} << End << K::Keys
            << std::vector<RdpKeyStroke>{{Delete, true}, {Delete, false}};
        QTest::newRow("Ctrl+Alt+Left releases the focus backwards")
            << ctrlAlt << Left << K::FocusPrevious << std::vector<RdpKeyStroke>{};
        QTest::newRow("Ctrl+Alt+Right releases the focus forwards")
            << ctrlAlt << Right << K::FocusNext << std::vector<RdpKeyStroke>{};
        QTest::newRow("Ctrl+Alt+Num- is Alt+PrtSc")
            << ctrlAlt << NumMinus << K::Keys
            << std::vector<RdpKeyStroke>{{LeftCtrl, false}, {PrintScreen, true}, {PrintScreen, false}};
        QTest::newRow("Ctrl+Alt+Num+ is PrtSc")
            << ctrlAlt << NumPlus << K::Keys
            << std::vector<RdpKeyStroke>{
                   {LeftCtrl, false}, {LeftAlt, false}, {PrintScreen, true}, {PrintScreen, false}};
        QTest::newRow("Alt+PgUp is Alt+Tab") << QList<quint16>{LeftAlt} << PageUp << K::Keys
                                             << std::vector<RdpKeyStroke>{{Tab, true}, {Tab, false}};
        QTest::newRow("Alt+PgDn is Alt+Shift+Tab")
            << QList<quint16>{LeftAlt} << PageDown << K::Keys
            << std::vector<RdpKeyStroke>{{LeftShift, true}, {Tab, true}, {Tab, false}, {LeftShift, false}};
        QTest::newRow("Alt+Insert is Alt+Esc") << QList<quint16>{LeftAlt} << Insert << K::Keys
                                               << std::vector<RdpKeyStroke>{{Escape, true}, {Escape, false}};
        // Alt is released and Ctrl+Esc is pressed and released, so the server gets Ctrl+Esc with
        // no Alt around it.
        QTest::newRow("Alt+Home opens the Start menu")
            << QList<quint16>{LeftAlt} << Home << K::Keys
            << std::vector<RdpKeyStroke>{
                   {LeftAlt, false}, {LeftCtrl, true}, {Escape, true}, {Escape, false}, {LeftCtrl, false}};
        QTest::newRow("Alt+Del is Alt+Space") << QList<quint16>{LeftAlt} << Delete << K::Keys
                                              << std::vector<RdpKeyStroke>{{Space, true}, {Space, false}};
        // Home needs Alt alone. With Ctrl also held, the key gets no hot key, which shows the
        // match looks at the exact set of held modifiers and not just at whether they are present.
        QTest::newRow("Ctrl+Alt+Home is no hot key")
            << ctrlAlt << Home << K::None << std::vector<RdpKeyStroke>{};
        // With nothing held, End and Pause are ordinary keys: kind None with no strokes, so the
        // caller forwards them unchanged.
        QTest::newRow("End alone goes to the server")
            << QList<quint16>{} << End << K::None << std::vector<RdpKeyStroke>{};
        QTest::newRow("Pause alone goes to the server")
            << QList<quint16>{} << Pause << K::None << std::vector<RdpKeyStroke>{};
    }
    void hotKeys()
    {
        QFETCH(QList<quint16>, held);
        QFETCH(quint16, key);
        QFETCH(RdpHotKey::Kind, kind);
        QFETCH(std::vector<RdpKeyStroke>, strokes);
        // The hot key lookup is given the scancode and the held set, so the result depends only on
        // those two.
        const RdpHotKey hotKey = RdpHotKeyFor(key, QSet<quint16>(held.begin(), held.end()));
        QCOMPARE(hotKey.kind, kind);
        // The strokes are compared with == inside QVERIFY instead of QCOMPARE, so a mismatch
        // reports only that the rows differ, not their contents.
        QVERIFY(hotKey.strokes == strokes);
    }

    void lockKeysFromX11State()
    {
        // The result uses the RDP sync bits: 0x02 for Num Lock and 0x04 for Caps Lock. The X11
        // state uses 0x02 for Lock and 0x10 for Mod2.
        QCOMPARE(RdpLockKeysFromX11State(0), 0u);
        QCOMPARE(RdpLockKeysFromX11State(0x02), 0x04u);               // Lock: Caps Lock
        QCOMPARE(RdpLockKeysFromX11State(0x10), 0x02u);               // Mod2: Num Lock
        QCOMPARE(RdpLockKeysFromX11State(0x02 | 0x10 | 0x05), 0x06u); // Shift and Ctrl do not count
    }

    // Never an event without rotation (the server drops the connection on one), never more than
    // 255 in one event, left and right the server's way round.
    void wheel_data()
    {
        // Angles are in eighths of a degree, as Qt reports them, so 120 is one notch. The low nine
        // bits of a flag word hold the rotation as a 9-bit two's-complement value. For example,
        // -120 is 512 - 120 = 0x188, written here as 0x0100 | 0x88. 0x0200 marks the vertical
        // wheel and 0x0400 the horizontal one.
        QTest::addColumn<QList<QPoint>>("angles");
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::addColumn<std::vector<quint16>>("events");
        QTest::newRow("one notch away")
            << QList<QPoint>{{0, 120}} << QList<QPoint>{{0, 0}} << std::vector<quint16>{0x0200 | 120};
        QTest::newRow("one notch towards") << QList<QPoint>{{0, -120}} << QList<QPoint>{{0, 0}}
                                           << std::vector<quint16>{0x0200 | 0x0100 | 0x88};
        // 360 is more than the 255 one event can carry, so it is sent as 255 followed by the
        // remaining 105.
        QTest::newRow("three notches split") << QList<QPoint>{{0, 360}} << QList<QPoint>{{0, 0}}
                                             << std::vector<quint16>{0x0200 | 255, 0x0200 | 105};
        QTest::newRow("fine wheel") << QList<QPoint>{{0, 15}} << QList<QPoint>{{0, 0}}
                                    << std::vector<quint16>{0x0200 | 15};
        // A positive x angle, which is a tilt to the left, is sent negative, and a negative x
        // angle positive. This is the reversal the server expects.
        QTest::newRow("tilt left") << QList<QPoint>{{120, 0}} << QList<QPoint>{{0, 0}}
                                   << std::vector<quint16>{0x0400 | 0x0100 | 0x88};
        QTest::newRow("tilt right") << QList<QPoint>{{-120, 0}} << QList<QPoint>{{0, 0}}
                                    << std::vector<quint16>{0x0400 | 120};
        QTest::newRow("nothing") << QList<QPoint>{{0, 0}} << QList<QPoint>{{0, 0}} << std::vector<quint16>{};
        // Pixel deltas arrive with zero angles. Three steps of 15 pixels must together produce one
        // event of 120 and no event before that, which shows the RdpWheel keeps a remainder
        // between calls.
        QTest::newRow("touchpad pixels add up to a notch")
            << QList<QPoint>{{0, 0}, {0, 0}, {0, 0}} << QList<QPoint>{{0, 15}, {0, 15}, {0, 15}}
            << std::vector<quint16>{0x0200 | 120};
    }
    void wheel()
    {
        QFETCH(QList<QPoint>, angles);
        QFETCH(QList<QPoint>, pixels);
        QFETCH(std::vector<quint16>, events);
        // One RdpWheel is used for all steps of a row, because the touchpad row relies on what it
        // has gathered from the earlier calls.
        RdpWheel wheel;
        std::vector<quint16> sent;
        for (qsizetype i = 0; i < angles.size(); ++i) {
            const std::vector<quint16> step = wheel.events(angles[i], pixels[i]);
            sent.insert(sent.end(), step.begin(), step.end());
        }
        QVERIFY(sent == events);
        // This checks the rule that every event carries some rotation in its low nine bits, on
        // every row, not just on the expected lists.
        for (quint16 flags : sent)
            QVERIFY((flags & 0x1FF) != 0);
    }

    void buttons()
    {
        // Main buttons use 0x8000 for pressed, plus 0x1000, 0x2000 or 0x4000 for the left, right
        // and middle buttons. Back and Forward go out as extended flags, 0x0001 and 0x0002, with
        // the same 0x8000 for pressed. A button with no mapping, such as TaskButton, gives 0.
        QCOMPARE(RdpButtonFlags(Qt::LeftButton, true).flags, quint16(0x9000));
        QCOMPARE(RdpButtonFlags(Qt::LeftButton, false).flags, quint16(0x1000));
        QCOMPARE(RdpButtonFlags(Qt::RightButton, true).flags, quint16(0xA000));
        QCOMPARE(RdpButtonFlags(Qt::MiddleButton, true).flags, quint16(0xC000));
        QCOMPARE(RdpButtonFlags(Qt::BackButton, true).flags, quint16(0x8001));
        QVERIFY(RdpButtonFlags(Qt::BackButton, true).extended);
        QCOMPARE(RdpButtonFlags(Qt::ForwardButton, false).flags, quint16(0x0002));
        QCOMPARE(RdpButtonFlags(Qt::TaskButton, true).flags, quint16(0));
    }

    void clipboardText_data()
    {
        // The remote form is UTF-16LE with CRLF line ends and a two-byte zero terminator. For
        // example, "ab" becomes the 6 bytes a 0 b 0 0 0, and U+20AC becomes AC 20.
        QTest::addColumn<QString>("local");
        QTest::addColumn<QByteArray>("remote");
        QTest::newRow("plain") << "ab" << QByteArray("a\0b\0\0\0", 6);
        QTest::newRow("line ends become CRLF") << "a\nb" << QByteArray("a\0\r\0\n\0b\0\0\0", 10);
        QTest::newRow("CRLF stays CRLF") << "a\r\nb" << QByteArray("a\0\r\0\n\0b\0\0\0", 10);
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("€") << QByteArray("\xAC\x20\0\0", 4);
        // Even empty text is sent as the two-byte terminator, never as zero bytes.
        QTest::newRow("empty") << "" << QByteArray("\0\0", 2);
    }
    void clipboardText()
    {
        QFETCH(QString, local);
        QFETCH(QByteArray, remote);
        QCOMPARE(ClipboardTextToRemote(local), remote);
        // The round trip cannot bring back a CRLF, because text from the server has its CRLF
        // turned into LF. So the expected local text has CRLF turned into LF first.
        QString back = local;
        back.replace("\r\n", "\n");
        QCOMPARE(ClipboardTextFromRemote(remote), back);
    }

    void clipboardTextFromServerStopsAtTheTerminator()
    {
        // Decoding stops at the first UTF-16 zero, so the "x" after it is dropped. A missing
        // terminator still gives the whole text, and a trailing odd byte is ignored.
        QCOMPARE(ClipboardTextFromRemote(QByteArray("h\0i\0\0\0x\0", 8)), "hi");
        QCOMPARE(ClipboardTextFromRemote(QByteArray("h\0i\0", 4)), "hi"); // no terminator
        QCOMPARE(ClipboardTextFromRemote(QByteArray("h\0i", 3)), "h");    // odd length
    }
};

QTEST_MAIN(TestRdpInput)
#include "tst_rdpinput.moc"
