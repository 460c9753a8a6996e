// FreeRdpClientControl's input: keys with the session's hot keys, mouse, wheel and focus.
#include "session/FreeRdpClientControl.h"

#include "session/LocalLockKeys.h"
#include "session/RdpKeyboard.h"

#include <QKeyEvent>

#include <algorithm>

// While the session is connected, ShortcutOverride is accepted so application shortcuts do not
// fire, and KeyPress is handed straight to keyPressEvent so that Qt's focus navigation does not
// take Tab first; in every other state the base class decides.
bool FreeRdpClientControl::event(QEvent* event)
{
    if (m_state == State::Connected) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept(); // the session gets every key while it has the focus
            return true;
        case QEvent::KeyPress:
            keyPressEvent(static_cast<QKeyEvent*>(event)); // Tab and Shift+Tab too
            return true;
        default:
            break;
        }
    }
    return TRdpClientControl::event(event);
}

// m_held mirrors the keys the server has seen pressed; keyReleaseEvent and releaseHeldKeys rely on
// it to send only releases that match a press.
void FreeRdpClientControl::sendKey(quint16 scancode, bool down)
{
    if (down)
        m_held.insert(scancode);
    else
        m_held.remove(scancode);
    m_connection->sendKey(scancode, down);
}

void FreeRdpClientControl::keyPressEvent(QKeyEvent* event)
{
    // A code of 0 means the native key has no RDP scancode, so the key is left to the base class.
    const quint16 code = RdpScancodeFromKeycode(event->nativeScanCode());
    if (m_state != State::Connected || code == 0) {
        TRdpClientControl::keyPressEvent(event);
        return;
    }
    userInput();
    // Hot keys are matched only on the first press; the auto-repeats of a swallowed hot key are
    // dropped below so that they never reach the server.
    if (!event->isAutoRepeat()) {
        // m_held is passed so that the match can see which modifiers are down, for example Ctrl
        // and Alt before Pause.
        const RdpHotKey hotKey = RdpHotKeyFor(code, m_held);
        if (hotKey.kind != RdpHotKey::Kind::None)
            m_swallowed.insert(code);
        switch (hotKey.kind) {
        case RdpHotKey::Kind::None:
            break;
        case RdpHotKey::Kind::Keys:
            for (const RdpKeyStroke& stroke : hotKey.strokes)
                sendKey(stroke.scancode, stroke.down);
            return;
        case RdpHotKey::Kind::ToggleFullScreen: {
            const bool goFullScreen = !m_fullScreen;
            if (goFullScreen)
                emit OnRequestGoFullScreen();
            else
                emit OnRequestLeaveFullScreen();
            // The state is checked again after the signals, since a connected slot may have
            // changed it.
            if (m_state == State::Connected)
                SetFullScreen(goFullScreen);
            return;
        }
        case RdpHotKey::Kind::FocusPrevious:
        case RdpHotKey::Kind::FocusNext: {
            const bool next = hotKey.kind == RdpHotKey::Kind::FocusNext;
            emit OnFocusReleased(next ? 1 : 0);
            // When the focus really leaves, focusOutEvent releases every key the server still
            // holds.
            focusNextPrevChild(next);
            return;
        }
        }
    } else if (m_swallowed.contains(code)) {
        return;
    }
    // Pause goes out as its own event sequence and is never recorded in m_held; its release is
    // ignored in keyReleaseEvent.
    if (code == RdpScancode::Pause)
        m_connection->sendPause();
    else
        sendKey(code, true);
}

void FreeRdpClientControl::keyReleaseEvent(QKeyEvent* event)
{
    const quint16 code = RdpScancodeFromKeycode(event->nativeScanCode());
    // Auto-repeat releases go to the base class, so the server gets one release for each physical
    // release.
    if (m_state != State::Connected || code == 0 || event->isAutoRepeat()) {
        TRdpClientControl::keyReleaseEvent(event);
        return;
    }
    if (m_swallowed.remove(code) || code == RdpScancode::Pause)
        return;
    // A key pressed before the focus came in was never sent, so its release is not sent either.
    if (m_held.contains(code))
        sendKey(code, false);
}

void FreeRdpClientControl::releaseHeldKeys()
{
    // The releases go directly to the connection because the set is cleared afterwards anyway; the
    // set is cleared even when not connected, so stale keys do not outlive the session.
    if (m_connection && m_state == State::Connected) {
        for (quint16 code : std::as_const(m_held))
            m_connection->sendKey(code, false);
    }
    m_held.clear();
    m_swallowed.clear();
}

void FreeRdpClientControl::focusInEvent(QFocusEvent* event)
{
    TRdpClientControl::focusInEvent(event);
    if (m_connection && m_state == State::Connected) {
        // Off X11 there are no lock states to read, and no synchronize event is sent.
        if (const std::optional<quint32> locks = LocalLockKeys())
            m_connection->sendSynchronize(*locks);
    }
    emit OnEnter();
}

void FreeRdpClientControl::focusOutEvent(QFocusEvent* event)
{
    TRdpClientControl::focusOutEvent(event);
    releaseHeldKeys();
    emit OnExit();
}

QPoint FreeRdpClientControl::toRemote(QPointF local) const
{
    return view().toRemote(local);
}

void FreeRdpClientControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_state != State::Connected)
        return;
    userInput();
    m_connection->sendMouseMove(toRemote(event->position()));
}

void FreeRdpClientControl::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (m_state != State::Connected)
        return;
    const RdpButtonEvent button = RdpButtonFlags(event->button(), true);
    // A button with no RDP equivalent is not recorded in m_buttons, so its release is ignored as
    // well.
    if (button.flags == 0)
        return;
    userInput();
    // Only a press that went to the server gets a release, for example not one that began before
    // the session connected.
    m_buttons |= event->button();
    const QPoint position = toRemote(event->position());
    if (button.extended)
        m_connection->sendExtendedMouse(button.flags, position);
    else
        m_connection->sendMouse(button.flags, position);
}

void FreeRdpClientControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state != State::Connected || !(m_buttons & event->button()))
        return;
    const RdpButtonEvent button = RdpButtonFlags(event->button(), false);
    m_buttons &= ~event->button();
    const QPoint position = toRemote(event->position());
    if (button.extended)
        m_connection->sendExtendedMouse(button.flags, position);
    else
        m_connection->sendMouse(button.flags, position);
}

void FreeRdpClientControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press goes out as an ordinary press; its release arrives through
    // mouseReleaseEvent.
    mousePressEvent(event); // the server counts the clicks itself
}

void FreeRdpClientControl::wheelEvent(QWheelEvent* event)
{
    if (m_state != State::Connected)
        return;
    userInput();
    const QPoint position = toRemote(event->position());
    // Each flag word that m_wheel returns goes out as its own mouse event at the same position.
    for (quint16 flags : m_wheel.events(event->angleDelta(), event->pixelDelta()))
        m_connection->sendMouse(flags, position);
    // Accepted, so the wheel event does not propagate to the parent widget.
    event->accept();
}
