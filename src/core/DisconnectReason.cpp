/*
 * Maps a session's discReason code to words and a log type through one constant table, and decides
 * whether the user is told of the end. DisconnectReasonText and DisconnectReasonLogType both look
 * up the same row through findReason, so a code's text and its severity always come from a single
 * entry. A code with no row falls back to a generic text and the Information log type. The table
 * holds the control's own codes alongside this program's codes above 0xFFFF, which the header
 * defines.
 */
#include "core/DisconnectReason.h"

namespace {

// One row of the table: a reason code, the text shown for it, and how it is logged.
struct ReasonRow
{
    int code;
    const char* text;
    LogType logType;
};

// findReason searches this table from the top, so if a code appeared twice only its first row
// would ever count; codes 1 to 3 log as Disconnected because they are not errors, and 0 logs as a
// Warning.
constexpr ReasonRow reasonTable[] = {
    {0, "No information is available.", LogType::Warning},
    {DisconnectReasonLocal, "Local disconnection. (Not an error code.)", LogType::Disconnected},
    {2, "Remote disconnection by user. (Not an error code.)", LogType::Disconnected},
    {3, "Remote disconnection by server. (Not an error code.)", LogType::Disconnected},
    {260, "DNS name lookup failure.", LogType::Error},
    {262, "Out of memory.", LogType::Error},
    {264, "Connection timed out.", LogType::Error},
    {516, "Winsock socket connect failure.", LogType::Error},
    {518, "Out of memory.", LogType::Error},
    {520, "\"Host not found\" error.", LogType::Error},
    {772, "Winsock send call failure.", LogType::Error},
    {774, "Out of memory.", LogType::Error},
    {776, "Invalid IP address specified.", LogType::Error},
    {1028, "Winsock recv call failure.", LogType::Error},
    {1030, "Invalid security data.", LogType::Error},
    {1032, "Internal error.", LogType::Error},
    {1286, "Invalid encryption method specified.", LogType::Error},
    {1288, "DNS lookup failed.", LogType::Error},
    {1540, "Failed to find the requested server, device, or host.", LogType::Error},
    {1542, "Invalid server security data.", LogType::Error},
    {1544, "Internal timer error.", LogType::Error},
    {1796, "Timeout occurred.", LogType::Error},
    {1798, "Failed to unpack server certificate.", LogType::Error},
    {2052, "Bad IP address specified.", LogType::Error},
    {DisconnectReasonLogonFailed, "Logon failed.", LogType::Error},
    {2056, "Internal security error.", LogType::Error},
    {2308, "Socket closed.", LogType::Error},
    {2310, "Internal security error.", LogType::Error},
    {2312, "Licensing timeout.", LogType::Error},
    {2566, "Internal security error.", LogType::Error},
    {2822, "Encryption error.", LogType::Error},
    {3078, "Decryption error.", LogType::Error},
    {DisconnectReasonCertificateNotVerified,
     "Internal security error. The server's certificate could not be verified, and the connection's "
     "authentication level does not allow connecting without it.",
     LogType::Error},
    {DisconnectReasonIdentityNotVerified,
     "The identity of the remote computer cannot be verified: it uses the old RDP security layer, "
     "which has no certificate, and the connection's authentication level does not allow connecting "
     "to a server that cannot be verified.",
     LogType::Error},
    {DisconnectReasonGatewayLogonFailed, "The gateway refused the logon.", LogType::Error},
    {DisconnectReasonGatewayTargetUnreachable, "The gateway could not reach the server.", LogType::Error},
    {DisconnectReasonGatewayCertificateRejected, "The gateway's certificate was rejected.", LogType::Error},
};

// A linear scan that returns a pointer into the static table, valid for the whole run, or nullptr
// for a code the table lacks.
const ReasonRow* findReason(int code)
{
    for (const ReasonRow& row : reasonTable)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace

QString DisconnectReasonText(int discReason)
{
    const ReasonRow* row = findReason(discReason);
    // A value outside the table still says something rather than leaving the brackets empty.
    return row ? QString::fromLatin1(row->text) : QStringLiteral("Unknown disconnect reason.");
}

LogType DisconnectReasonLogType(int discReason)
{
    const ReasonRow* row = findReason(discReason);
    // A code with no row is logged as Information, not as an Error, so it gets no error styling
    // until a row is added for it.
    return row ? row->logType : LogType::Information;
}

bool DisconnectReasonIsWorthTelling(int discReason, bool connectFailed)
{
    // A local disconnect is never told, even when the connect failed.
    if (discReason == DisconnectReasonLocal)
        return false;
    // 2: the remote user disconnected or logged off.
    return connectFailed || discReason != 2;
}
