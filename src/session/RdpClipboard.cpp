/*
 * Converts text between QString and the clipboard channel's CF_UNICODETEXT form, and links the
 * channel's callbacks to an RdpClipboard through the channel's custom pointer. Each callback goes
 * through RdpClipboardHooks to one on* member. Replies to the server are queued with
 * queueClipboard and run later on the worker thread, while news for the GUI goes out through post.
 * Monitor ready sends the client capabilities and reports the clipboard as ready. A server format
 * list is acknowledged and its text is fetched at once. A data request asks the GUI for the local
 * text, and a data response hands the decoded text to the GUI.
 */
#include "session/RdpClipboard.h"

#include "session/RdpConnection.h"

#include <freerdp/client/cliprdr.h>
#include <winpr/user.h>

QByteArray ClipboardTextToRemote(const QString& text)
{
    // Existing CRLF pairs are first collapsed to LF so that they are not doubled: "a\r\nb\nc"
    // becomes "a\r\nb\r\nc".
    QString windowsText = text;
    windowsText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    windowsText.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The UTF-16 code units are copied as they lie in memory, two bytes each.
    QByteArray data(reinterpret_cast<const char*>(windowsText.utf16()), windowsText.size() * 2);
    // Two zero bytes form the UTF-16 NUL terminator.
    data.append(2, '\0');
    return data;
}

QString ClipboardTextFromRemote(const QByteArray& data)
{
    // Integer division drops an odd trailing byte. The text is then cut at the first NUL, which
    // removes the terminator and anything after it.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// The channel's callbacks: recover our object from the channel's custom pointer, call one member.
struct RdpClipboardHooks
{
    static RdpClipboard* of(CliprdrClientContext* channel)
    {
        // custom is null after detachChannel, so callbacks that arrive from then on do nothing.
        return channel ? static_cast<RdpClipboard*>(channel->custom) : nullptr;
    }
    static UINT MonitorReady(CliprdrClientContext* channel, const CLIPRDR_MONITOR_READY*)
    {
        if (RdpClipboard* c = of(channel))
            c->onMonitorReady();
        return CHANNEL_RC_OK;
    }
    static UINT ServerCapabilities(CliprdrClientContext*, const CLIPRDR_CAPABILITIES*)
    {
        // The server's capabilities are accepted and not used.
        return CHANNEL_RC_OK;
    }
    static UINT ServerFormatList(CliprdrClientContext* channel, const CLIPRDR_FORMAT_LIST* list)
    {
        RdpClipboard* c = of(channel);
        if (!c || !list)
            return CHANNEL_RC_OK;
        bool hasText = false;
        // The loop also stops on a null formats array; only CF_UNICODETEXT counts.
        for (UINT32 i = 0; i < list->numFormats && list->formats; ++i)
            hasText = hasText || list->formats[i].formatId == CF_UNICODETEXT;
        c->onServerFormatList(hasText);
        return CHANNEL_RC_OK;
    }
    static UINT ServerFormatListResponse(CliprdrClientContext*, const CLIPRDR_FORMAT_LIST_RESPONSE*)
    {
        return CHANNEL_RC_OK;
    }
    static UINT ServerFormatDataRequest(CliprdrClientContext* channel,
                                        const CLIPRDR_FORMAT_DATA_REQUEST* request)
    {
        if (RdpClipboard* c = of(channel); c && request)
            c->onServerFormatDataRequest(request->requestedFormatId);
        return CHANNEL_RC_OK;
    }
    static UINT ServerFormatDataResponse(CliprdrClientContext* channel,
                                         const CLIPRDR_FORMAT_DATA_RESPONSE* response)
    {
        RdpClipboard* c = of(channel);
        if (!c || !response)
            return CHANNEL_RC_OK;
        // A failed response, or one without data, gives ok false and an empty array; the member
        // then drops it.
        const bool ok = (response->msgFlags & CB_RESPONSE_OK) && response->requestedFormatData;
        const QByteArray data = ok ? QByteArray(reinterpret_cast<const char*>(response->requestedFormatData),
                                                qsizetype(response->dataLen))
                                   : QByteArray();
        c->onServerFormatDataResponse(ok, data);
        return CHANNEL_RC_OK;
    }
};

RdpClipboard::RdpClipboard(RdpConnection& connection, CliprdrClientContext* channel)
    : m_connection(connection), m_channel(channel)
{
    // custom is set before the callbacks are installed, since each callback reads it first.
    m_channel->custom = this;
    m_channel->MonitorReady = RdpClipboardHooks::MonitorReady;
    m_channel->ServerCapabilities = RdpClipboardHooks::ServerCapabilities;
    m_channel->ServerFormatList = RdpClipboardHooks::ServerFormatList;
    m_channel->ServerFormatListResponse = RdpClipboardHooks::ServerFormatListResponse;
    m_channel->ServerFormatDataRequest = RdpClipboardHooks::ServerFormatDataRequest;
    m_channel->ServerFormatDataResponse = RdpClipboardHooks::ServerFormatDataResponse;
}

RdpClipboard::~RdpClipboard() = default;

void RdpClipboard::detachChannel()
{
    m_channel->custom = nullptr;
}

void RdpClipboard::onMonitorReady()
{
    // The lambda gets the clipboard when it runs on the worker; if the clipboard is gone by then,
    // queueClipboard skips the call.
    m_connection.queueClipboard([](RdpClipboard& c) {
        CLIPRDR_GENERAL_CAPABILITY_SET general{};
        general.capabilitySetType = CB_CAPSTYPE_GENERAL;
        general.capabilitySetLength = CB_CAPSTYPE_GENERAL_LEN;
        general.version = CB_CAPS_VERSION_2;
        general.generalFlags = CB_USE_LONG_FORMAT_NAMES;
        CLIPRDR_CAPABILITIES capabilities{};
        capabilities.cCapabilitiesSets = 1;
        // One general capability set, passed through the generic capability-set pointer the
        // structure expects.
        capabilities.capabilitySets = reinterpret_cast<CLIPRDR_CAPABILITY_SET*>(&general);
        c.m_channel->ClientCapabilities(c.m_channel, &capabilities);
    });
    m_connection.post([](RdpConnectionListener& l) { l.connectionClipboardReady(); });
}

void RdpClipboard::announceLocal(bool hasText)
{
    CLIPRDR_FORMAT text{CF_UNICODETEXT, nullptr};
    CLIPRDR_FORMAT_LIST list{};
    list.msgType = CB_FORMAT_LIST;
    // Without text, an empty list tells the server that the local clipboard offers nothing.
    list.numFormats = hasText ? 1 : 0;
    list.formats = hasText ? &text : nullptr;
    m_channel->ClientFormatList(m_channel, &list);
}

void RdpClipboard::sendLocalText(const std::optional<QString>& text)
{
    const QByteArray data = text ? ClipboardTextToRemote(*text) : QByteArray();
    CLIPRDR_FORMAT_DATA_RESPONSE response{};
    response.msgType = CB_FORMAT_DATA_RESPONSE;
    response.msgFlags = text ? CB_RESPONSE_OK : CB_RESPONSE_FAIL;
    response.dataLen = UINT32(data.size());
    // data stays alive until ClientFormatDataResponse returns; on failure it is empty and its
    // length is 0.
    response.requestedFormatData = reinterpret_cast<const BYTE*>(data.constData());
    m_channel->ClientFormatDataResponse(m_channel, &response);
}

void RdpClipboard::onServerFormatList(bool hasText)
{
    m_connection.queueClipboard([hasText](RdpClipboard& c) {
        CLIPRDR_FORMAT_LIST_RESPONSE response{};
        response.msgType = CB_FORMAT_LIST_RESPONSE;
        // The server's list is acknowledged before its text is requested.
        response.msgFlags = CB_RESPONSE_OK;
        c.m_channel->ClientFormatListResponse(c.m_channel, &response);
        // Fetch at once: a lazy fetch would block the GUI in the middle of a paste.
        if (hasText) {
            CLIPRDR_FORMAT_DATA_REQUEST request{};
            request.msgType = CB_FORMAT_DATA_REQUEST;
            request.requestedFormatId = CF_UNICODETEXT;
            c.m_channel->ClientFormatDataRequest(c.m_channel, &request);
        }
    });
}

void RdpClipboard::onServerFormatDataRequest(quint32 format)
{
    // post returns false when the connection has no receiver; the server then gets a failure reply
    // instead of waiting for text.
    const bool asked = format == CF_UNICODETEXT &&
                       m_connection.post([](RdpConnectionListener& l) { l.connectionLocalTextRequested(); });
    if (!asked)
        m_connection.queueClipboard([](RdpClipboard& c) { c.sendLocalText(std::nullopt); });
}

void RdpClipboard::onServerFormatDataResponse(bool ok, const QByteArray& data)
{
    // A failed fetch sends nothing to the GUI.
    if (!ok)
        return;
    const QString text = ClipboardTextFromRemote(data);
    // The text is captured by value because the lambda runs later on the GUI thread.
    m_connection.post([text](RdpConnectionListener& l) { l.connectionRemoteText(text); });
}
