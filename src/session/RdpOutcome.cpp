/*
 * Reduces a session's end (flags, FreeRDP's last error and the server's error info) to one
 * disconnect reason number, where 0 means none. A fixed order of checks decides it, and the first
 * match wins. IsFatalOutcome builds on that reason.
 */
#include "session/RdpOutcome.h"

#include <freerdp/error.h>

namespace {

constexpr std::uint32_t connectError(std::uint32_t code)
{
    return MAKE_FREERDP_ERROR(CONNECT, code);
}

// Both SUCCESS and NONE mean the server gave no error info.
bool hasErrorInfo(std::uint32_t errorInfo)
{
    return errorInfo != ERRINFO_SUCCESS && errorInfo != ERRINFO_NONE;
}

int reasonForErrorInfo(std::uint32_t e)
{
    if (e == ERRINFO_RPC_INITIATED_DISCONNECT_BY_USER || e == ERRINFO_LOGOFF_BY_USER)
        return 2;
    if (e == 0x10E0 || (e >= 0x1111 && e <= 0x1126))
        return 1030;
    if (e == 0x1192 || e == 0x1195)
        return 3078;
    if (e == 0x1193)
        return 2822;
    if (e == 0x1191 || e == 0x1194)
        return 2310;
    if (e == 0x1196)
        return 2308;
    return 3;
}

// The range test relies on FreeRDP numbering these connect errors in order; KDC-unreachable sits
// inside the range but is not a credential failure.
bool isCredentialFailure(std::uint32_t lastError)
{
    if (lastError == FREERDP_ERROR_AUTHENTICATION_FAILED)
        return true;
    return lastError >= FREERDP_ERROR_CONNECT_PASSWORD_EXPIRED &&
           lastError <= FREERDP_ERROR_CONNECT_LOGON_TYPE_NOT_GRANTED &&
           lastError != FREERDP_ERROR_CONNECT_KDC_UNREACHABLE;
}

// The gateway's own answers arrive as HRESULTs of the gateway facility (0x800759xx).
constexpr std::uint32_t ProxyTsConnectFailed = 0x800759DD;
constexpr std::uint32_t ProxyRapAccessDenied = 0x800759DA;
constexpr std::uint32_t ProxyNapAccessDenied = 0x800759DB;
constexpr std::uint32_t ProxyCookieBadPacket = 0x800759F7;
constexpr std::uint32_t ProxyCookieAccessDenied = 0x800759F8;
constexpr std::uint32_t ProxyUnsupportedAuthentication = 0x800759F9;

// Returns 0 when neither a gateway code nor the pre-tunnel 401 case applies.
int reasonForGateway(const TRdpOutcome& o)
{
    switch (o.lastError) {
    case ProxyTsConnectFailed:
        return DisconnectReasonGatewayTargetUnreachable;
    case ProxyRapAccessDenied:
    case ProxyNapAccessDenied:
    case ProxyCookieBadPacket:
    case ProxyCookieAccessDenied:
    case ProxyUnsupportedAuthentication:
        return DisconnectReasonGatewayLogonFailed;
    default:
        break;
    }
    // A gateway that refuses an NTLM logon answers its HTTP request with 401, before the tunnel
    // opens; the same code from the server's NLA comes after.
    if (o.gatewayLogonSent && !o.pastNegotiation && o.lastError == FREERDP_ERROR_CONNECT_ACCESS_DENIED)
        return DisconnectReasonGatewayLogonFailed;
    return 0;
}

} // namespace

int DisconnectReasonFor(const TRdpOutcome& o)
{
    // These verification cases yield to a user request; for example, an unverified certificate
    // with userRequested set falls through to DisconnectReasonLocal.
    if (o.certificateUnverified && !o.userRequested)
        return DisconnectReasonCertificateNotVerified;
    if (o.identityUnverified && !o.userRequested)
        return DisconnectReasonIdentityNotVerified;
    if (o.gatewayCertificateRejected && !o.userRequested)
        return DisconnectReasonGatewayCertificateRejected;
    if (o.userRequested || o.certificateRejected || o.gatewayMessageDeclined || o.identityRejected ||
        o.authenticationCancelled || (o.lastError == FREERDP_ERROR_CONNECT_CANCELLED && !o.timedOut) ||
        o.lastError == FREERDP_ERROR_CONNECT_NO_OR_MISSING_CREDENTIALS)
        return DisconnectReasonLocal;
    // A timeout suppresses the gateway reason and reaches 264 instead, as does a cancel that came
    // from a timeout.
    if (const int gateway = reasonForGateway(o); gateway != 0 && !o.timedOut)
        return gateway;
    if (o.logonRefused)
        return DisconnectReasonLogonFailed;
    if (o.allocationFailed)
        return 262;
    if (o.timedOut)
        return 264;
    if (hasErrorInfo(o.errorInfo))
        return reasonForErrorInfo(o.errorInfo);
    switch (o.lastError) {
    case FREERDP_ERROR_DNS_NAME_NOT_FOUND:
        return 520;
    case FREERDP_ERROR_DNS_ERROR:
        return 260;
    case FREERDP_ERROR_CONNECT_FAILED:
        return 516;
    case FREERDP_ERROR_CONNECT_TRANSPORT_FAILED:
        // The same transport failure gives a different number once the session had reached the
        // connected state.
        return o.reachedConnected ? 2308 : 516;
    case FREERDP_ERROR_TLS_CONNECT_FAILED:
    case FREERDP_ERROR_SECURITY_NEGO_CONNECT_FAILED:
        return 2056;
    case FREERDP_ERROR_MCS_CONNECT_INITIAL_ERROR:
        return 1542;
    case FREERDP_ERROR_INSUFFICIENT_PRIVILEGES:
        return 3;
    case FREERDP_ERROR_PRE_CONNECT_FAILED:
    case FREERDP_ERROR_CONNECT_UNDEFINED:
    case FREERDP_ERROR_POST_CONNECT_FAILED:
        return 1032;
    default:
        break;
    }
    if (isCredentialFailure(o.lastError))
        return DisconnectReasonLogonFailed;
    return 0;
}

bool IsFatalOutcome(const TRdpOutcome& o)
{
    // A locally caused end is never fatal. Otherwise only allocation failure and the pre-connect,
    // undefined and post-connect errors count.
    if (DisconnectReasonFor(o) == DisconnectReasonLocal)
        return false;
    return o.allocationFailed || o.lastError == FREERDP_ERROR_PRE_CONNECT_FAILED ||
           o.lastError == FREERDP_ERROR_CONNECT_UNDEFINED || o.lastError == FREERDP_ERROR_POST_CONNECT_FAILED;
}
