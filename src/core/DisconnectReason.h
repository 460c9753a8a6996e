#pragma once

#include "core/LogType.h"

#include <QString>

// Codes of the discReason that ends every session. The control's own table, and codes of ours.
enum : int
{
    DisconnectReasonLocal = 1, // Disconnect was called or the attempt was cancelled
    // The server or the domain refused the credentials (wrong password, locked account, ...).
    DisconnectReasonLogonFailed = 2055,
    // The server's certificate could not be verified and authentication level 1 forbids going on.
    // Outside the control's range, so that it never stands for another reason.
    DisconnectReasonCertificateNotVerified = 0x10001,
    // The server uses the old RDP security layer, which cannot prove its identity, and
    // authentication level 1 forbids connecting to it.
    DisconnectReasonIdentityNotVerified = 0x10002,
    // The RD Gateway in front of the server: it refused the logon (password or access token), it
    // could not reach the server behind it, or the user rejected its certificate.
    DisconnectReasonGatewayLogonFailed = 0x10003,
    DisconnectReasonGatewayTargetUnreachable = 0x10004,
    DisconnectReasonGatewayCertificateRejected = 0x10005,
};

// The text and log type of a discReason: the one place where reason codes become words.
QString DisconnectReasonText(int discReason);
LogType DisconnectReasonLogType(int discReason);

// Whether the user is told of a session's end where they look (beyond the log): a connect that
// failed, or a session that was lost, but not one the user ended, here or by logging off there.
bool DisconnectReasonIsWorthTelling(int discReason, bool connectFailed);
