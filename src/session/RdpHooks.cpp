/*
 * Connects FreeRDP's C callbacks to an RdpConnection. RdpClientEntryPoints tells FreeRDP to
 * allocate an RdpClientContext for each instance, and ClientNew then installs the connection-phase
 * hooks. PreConnect adds the session-info hook and the pub/sub subscriptions. PostConnect starts
 * GDI and adds the paint, resize and pointer hooks. PostDisconnect undoes the subscriptions and
 * GDI in turn. Each hook recovers the connection from the context, and calls from FreeRDP into the
 * connection go through guarded, so an exception becomes the hook's failure value instead of
 * unwinding into C.
 */
#include "session/RdpHooks.h"

#include "session/RdpConnection.h"

#include <freerdp/client/disp.h>
#include <freerdp/event.h>
#include <freerdp/freerdp.h>
#include <freerdp/gdi/gdi.h>

namespace {

// The cast holds because ContextSize is sizeof(RdpClientContext), so each context FreeRDP
// allocates for this client begins with the common part. A null context yields null, and every
// hook treats that as "no connection".
RdpConnection* connectionOf(rdpContext* context)
{
    return context ? reinterpret_cast<RdpClientContext*>(context)->connection : nullptr;
}

// Goes through the instance's context, so a null instance or a null context both give null.
RdpConnection* connectionOf(freerdp* instance)
{
    return instance ? connectionOf(instance->context) : nullptr;
}

// No C++ exception may cross back into FreeRDP.
template <typename F, typename R> R guarded(F&& f, R failure) noexcept
{
    try {
        return f();
    } catch (...) {
        // The failure value is what FreeRDP receives: false becomes FALSE in BOOL hooks, and 0u is
        // the certificate verdict.
        return failure;
    }
}

} // namespace

// The FreeRDP hooks: each recovers its connection, calls one member and returns.
struct RdpHooks
{
    // Runs as FreeRDP creates each instance, so the hooks are in place before any connect. The
    // event type is added only when the pub/sub does not know it yet, so a second registration
    // cannot happen.
    static BOOL ClientNew(freerdp* instance, rdpContext* context)
    {
        instance->PreConnect = PreConnect;
        instance->PostConnect = PostConnect;
        instance->PostDisconnect = PostDisconnect;
        instance->Authenticate = Authenticate;
        instance->GatewayAuthenticate = GatewayAuthenticate;
        instance->PresentGatewayMessage = PresentGatewayMessage;
        instance->VerifyCertificateEx = VerifyCertificateEx;
        instance->VerifyChangedCertificateEx = VerifyChangedCertificateEx;
        instance->LogonErrorInfo = LogonErrorInfo;
        // FreeRDP 2 raises this event but does not register it, so nobody could subscribe.
        if (context && context->pubSub && !PubSub_FindEventType(context->pubSub, "ConnectionStateChange")) {
            wEventType stateChange[] = {DEFINE_EVENT_ENTRY(ConnectionStateChange)};
            PubSub_AddEventTypes(context->pubSub, stateChange, 1);
        }
        return TRUE;
    }
    // Releases nothing; the connection pointer in the context is left alone.
    static void ClientFree(freerdp*, rdpContext*) {}

    // The subscriptions made here are undone one for one in PostDisconnect. Without a connection
    // the connect fails before anything is subscribed.
    static BOOL PreConnect(freerdp* instance)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c)
            return FALSE;
        instance->update->SaveSessionInfo = SaveSessionInfo;
        PubSub_SubscribeChannelConnected(instance->context->pubSub, ChannelConnected);
        PubSub_SubscribeChannelDisconnected(instance->context->pubSub, ChannelDisconnected);
        PubSub_SubscribeConnectionStateChange(instance->context->pubSub, ConnectionStateChange);
        // An exception in onPreConnect fails the connect the same way a false result does.
        return guarded([&] { return c->onPreConnect(); }, false) ? TRUE : FALSE;
    }
    static BOOL PostConnect(freerdp* instance)
    {
        RdpConnection* c = connectionOf(instance);
        // Without a connection, or if GDI cannot start in BGRX32, the connect fails and no paint
        // or pointer hook is installed.
        if (!c || !gdi_init(instance, PIXEL_FORMAT_BGRX32))
            return FALSE;
        instance->update->BeginPaint = BeginPaint;
        instance->update->EndPaint = EndPaint;
        instance->update->DesktopResize = DesktopResize;
        // size makes FreeRDP allocate an RdpPointerShape for every pointer, so the image field
        // travels with it. graphics_register_pointer copies this prototype, so a stack value is
        // enough.
        rdpPointer pointer{};
        pointer.size = sizeof(RdpPointerShape);
        pointer.New = PointerNew;
        pointer.Free = PointerFree;
        pointer.Set = PointerSet;
        pointer.SetNull = PointerSetNull;
        pointer.SetDefault = PointerSetDefault;
        pointer.SetPosition = PointerSetPosition;
        graphics_register_pointer(instance->context->graphics, &pointer);
        return guarded([&] { return c->onPostConnect(); }, false) ? TRUE : FALSE;
    }
    // The order matters: the connection hears of the disconnect first, then the subscriptions from
    // PreConnect are removed, then GDI from PostConnect is freed.
    static void PostDisconnect(freerdp* instance)
    {
        if (RdpConnection* c = connectionOf(instance))
            c->onPostDisconnect();
        if (instance && instance->context) {
            PubSub_UnsubscribeChannelConnected(instance->context->pubSub, ChannelConnected);
            PubSub_UnsubscribeChannelDisconnected(instance->context->pubSub, ChannelDisconnected);
            PubSub_UnsubscribeConnectionStateChange(instance->context->pubSub, ConnectionStateChange);
        }
        gdi_free(instance);
    }
    static BOOL Authenticate(freerdp* instance, char** username, char** password, char** domain)
    {
        RdpConnection* c = connectionOf(instance);
        // Null out-parameters are refused before the connection could write through them; the
        // member fills in the three strings.
        if (!c || !username || !password || !domain)
            return FALSE;
        return guarded([&] { return c->onAuthenticate(username, password, domain); }, false) ? TRUE : FALSE;
    }
    static BOOL GatewayAuthenticate(freerdp* instance, char** username, char** password, char** domain)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c || !username || !password || !domain)
            return FALSE;
        return guarded([&] { return c->onGatewayAuthenticate(username, password, domain); }, false) ? TRUE
                                                                                                    : FALSE;
    }
    // The unnamed BOOL is not used; a message needs consent when its type asks for it or when
    // FreeRDP marks consent as mandatory.
    static BOOL PresentGatewayMessage(freerdp* instance, UINT32 type, BOOL, BOOL isConsentMandatory,
                                      size_t length, const WCHAR* message)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c)
            return FALSE;
        // The length is in bytes; the text may end with its terminating zero.
        QString text = message ? QString::fromUtf16(reinterpret_cast<const char16_t*>(message),
                                                    qsizetype(length / sizeof(WCHAR)))
                               : QString();
        // For example, 12 bytes of "Hello" with its zero make 6 code units; the chop leaves
        // "Hello". A null message stays an empty string.
        while (text.endsWith(QChar(0)))
            text.chop(1);
        const bool consent = type == GATEWAY_MESSAGE_CONSENT || isConsentMandatory;
        return guarded([&] { return c->onGatewayMessage(consent, text); }, false) ? TRUE : FALSE;
    }
    static DWORD VerifyCertificateEx(freerdp* instance, const char* host, UINT16 port, const char*,
                                     const char* subject, const char* issuer, const char* fingerprint,
                                     DWORD flags)
    {
        return verify(instance, host, port, subject, issuer, fingerprint, flags, nullptr);
    }
    // The old subject and issuer are dropped. Adding the CHANGED flag is what makes the shared
    // prompt show the change and the old fingerprint.
    static DWORD VerifyChangedCertificateEx(freerdp* instance, const char* host, UINT16 port, const char*,
                                            const char* subject, const char* issuer, const char* fingerprint,
                                            const char*, const char*, const char* oldFingerprint, DWORD flags)
    {
        return verify(instance, host, port, subject, issuer, fingerprint, flags | VERIFY_CERT_FLAG_CHANGED,
                      oldFingerprint);
    }
    // Both certificate hooks ask the user the same way; a changed one also shows the old fingerprint.
    static DWORD verify(freerdp* instance, const char* host, UINT16 port, const char* subject,
                        const char* issuer, const char* fingerprint, DWORD flags, const char* oldFingerprint)
    {
        RdpConnection* c = connectionOf(instance);
        if (!c)
            return 0;
        // The three booleans are read from the verification flags. For a first-seen certificate
        // oldFingerprint is null, which QString::fromUtf8 turns into an empty string.
        const SessionPrompts::Certificate certificate{QString::fromUtf8(host),
                                                      port,
                                                      QString::fromUtf8(fingerprint),
                                                      QString::fromUtf8(subject),
                                                      QString::fromUtf8(issuer),
                                                      (flags & VERIFY_CERT_FLAG_MISMATCH) != 0,
                                                      (flags & VERIFY_CERT_FLAG_CHANGED) != 0,
                                                      QString::fromUtf8(oldFingerprint),
                                                      (flags & VERIFY_CERT_FLAG_GATEWAY) != 0};
        // The connection's verdict goes back to FreeRDP unchanged; an exception gives 0.
        return guarded([&] { return c->onVerifyCertificate(certificate); }, 0u);
    }
    static int LogonErrorInfo(freerdp* instance, UINT32 data, UINT32 type)
    {
        if (RdpConnection* c = connectionOf(instance))
            guarded([&] { return c->onLogonErrorInfo(data, type), true; }, false);
        // Returns 1 whether or not a connection exists or the member throws.
        return 1;
    }
    static BOOL BeginPaint(rdpContext* context)
    {
        // This call is not guarded, and the hook reports TRUE in every case.
        if (RdpConnection* c = connectionOf(context))
            c->onBeginPaint();
        return TRUE;
    }
    static BOOL EndPaint(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onEndPaint(), true; }, false);
        return TRUE;
    }
    static BOOL DesktopResize(rdpContext* context)
    {
        RdpConnection* c = connectionOf(context);
        // Fails when there is no connection or when onDesktopResize returns false or throws.
        return c && guarded([&] { return c->onDesktopResize(); }, false) ? TRUE : FALSE;
    }
    static BOOL SaveSessionInfo(rdpContext* context, UINT32 type, void* data)
    {
        // The type and the untyped data are handed on as FreeRDP gave them; the hook always
        // reports TRUE.
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onSaveSessionInfo(type, data), true; }, false);
        return TRUE;
    }
    static void ChannelConnected(void* context, ChannelConnectedEventArgs* e)
    {
        // Pub/sub passes the context as void*, and events without a channel name are ignored.
        RdpConnection* c = connectionOf(static_cast<rdpContext*>(context));
        if (c && e && e->name)
            guarded([&] { return c->onChannelConnected(e->name, e->pInterface), true; }, false);
    }
    static void ChannelDisconnected(void* context, ChannelDisconnectedEventArgs* e)
    {
        RdpConnection* c = connectionOf(static_cast<rdpContext*>(context));
        if (c && e && e->name)
            guarded([&] { return c->onChannelDisconnected(e->name, e->pInterface), true; }, false);
    }
    static void ConnectionStateChange(void* context, ConnectionStateChangeEventArgs* e)
    {
        RdpConnection* c = connectionOf(static_cast<rdpContext*>(context));
        // Hands only the new state number to the connection.
        if (c && e)
            guarded([&] { return c->onConnectionState(e->state), true; }, false);
    }
    static BOOL PointerNew(rdpContext* context, rdpPointer* pointer)
    {
        RdpConnection* c = connectionOf(context);
        // A false result here makes FreeRDP fail the creation of that pointer.
        return c && pointer && guarded([&] { return c->onPointerNew(pointer); }, false) ? TRUE : FALSE;
    }
    static void PointerFree(rdpContext* context, rdpPointer* pointer)
    {
        // Returns nothing, so the call is made unguarded.
        if (RdpConnection* c = connectionOf(context); c && pointer)
            c->onPointerFree(pointer);
    }
    static BOOL PointerSet(rdpContext* context, const rdpPointer* pointer)
    {
        // Always reports TRUE, even when there is no pointer or the member throws.
        if (RdpConnection* c = connectionOf(context); c && pointer)
            guarded([&] { return c->onPointerSet(pointer), true; }, false);
        return TRUE;
    }
    static BOOL PointerSetNull(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onPointerSetNull(), true; }, false);
        return TRUE;
    }
    static BOOL PointerSetDefault(rdpContext* context)
    {
        if (RdpConnection* c = connectionOf(context))
            guarded([&] { return c->onPointerSetDefault(), true; }, false);
        return TRUE;
    }
    // This channel carries the connection in its custom field, not through an rdpContext.
    static UINT DisplayControlCaps(DispClientContext* context)
    {
        if (auto* c = context ? static_cast<RdpConnection*>(context->custom) : nullptr)
            guarded([&] { return c->onDisplayControlCaps(), true; }, false);
        // Always reports CHANNEL_RC_OK.
        return CHANNEL_RC_OK;
    }
    static BOOL PointerSetPosition(rdpContext*, UINT32, UINT32)
    {
        return TRUE;
    } // the local pointer stays put
};

// Size and Version describe the struct to FreeRDP; ContextSize makes it allocate RdpClientContext,
// which connectionOf relies on.
RDP_CLIENT_ENTRY_POINTS RdpClientEntryPoints()
{
    RDP_CLIENT_ENTRY_POINTS entry{};
    entry.Size = sizeof(entry);
    entry.Version = RDP_CLIENT_INTERFACE_VERSION;
    entry.ContextSize = sizeof(RdpClientContext);
    entry.ClientNew = RdpHooks::ClientNew;
    entry.ClientFree = RdpHooks::ClientFree;
    return entry;
}

// The three limits the server sent are dropped; the connection only learns that the capabilities
// arrived.
UINT RdpDisplayControlCaps(DispClientContext* context, UINT32, UINT32, UINT32)
{
    return RdpHooks::DisplayControlCaps(context);
}
