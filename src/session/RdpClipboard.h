#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class RdpConnection;
typedef struct _cliprdr_client_context CliprdrClientContext;

// Clipboard text as the clipboard channel carries it (CF_UNICODETEXT): UTF-16LE, CRLF line ends,
// ending in a NUL. Pure functions.
QByteArray ClipboardTextToRemote(const QString& text);
QString ClipboardTextFromRemote(const QByteArray& data);

// The clipboard channel of one connection: plain text both ways.
//
// Threads: created and destroyed on the worker thread (channel connected and disconnected);
// announceLocal and sendLocalText run on the worker thread; the channel's Server* callbacks run on
// the channel's own thread and reach the GUI only through the connection.
class RdpClipboard
{
public:
    RdpClipboard(RdpConnection& connection, CliprdrClientContext* channel);
    ~RdpClipboard();
    RdpClipboard(const RdpClipboard&) = delete;
    RdpClipboard& operator=(const RdpClipboard&) = delete;

    // While the channel still exists: it stops calling us. The engine may also free the channel
    // without notice (a torn-down connection), so the destructor never touches it.
    void detachChannel();

    void announceLocal(bool hasText);
    void sendLocalText(const std::optional<QString>& text);

private:
    friend struct RdpClipboardHooks;
    void onMonitorReady();
    void onServerFormatList(bool hasText);
    void onServerFormatDataRequest(quint32 format);
    void onServerFormatDataResponse(bool ok, const QByteArray& data);

    RdpConnection& m_connection;
    CliprdrClientContext* m_channel;
};
