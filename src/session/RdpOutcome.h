#pragma once

#include "core/DisconnectReason.h"

#include <cstdint>

// What the engine knew when a connection ended, gathered by the session worker.
struct TRdpOutcome
{
    bool userRequested = false;         // Disconnect was called, or the attempt was cancelled
    bool certificateRejected = false;   // the user rejected the server's certificate
    bool certificateUnverified = false; // refused unasked: authentication level 1 needs a verified one
    bool identityUnverified = false;    // refused unasked: RDP security layer at authentication level 1
    bool identityRejected = false;      // the user would not connect to a server without identity
    bool authenticationCancelled = false;
    bool logonRefused = false;     // the connection ended during NLA right after the user's logon
    bool reachedConnected = false; // the session had been connected before it ended
    bool timedOut = false;         // a connection timeout of ours ran out
    bool allocationFailed = false; // we could not allocate the engine's context or thread
    // The RD Gateway in front of the server.
    bool gatewayCertificateRejected = false; // the user rejected the gateway's certificate
    bool gatewayMessageDeclined = false;     // the user declined the gateway's consent or service message
    bool gatewayLogonSent = false;           // a password went to the gateway (NTLM) in this attempt
    bool pastNegotiation = false;            // the tunnel, if any, was open: the server's own security began
    std::uint32_t lastError = 0;             // freerdp_get_last_error()
    std::uint32_t errorInfo = 0;             // freerdp_error_info(); 0 and 0xFFFFFFFF mean none
};

// The discReason of OnDisconnected for an ended connection.
int DisconnectReasonFor(const TRdpOutcome& outcome);
// True when the outcome is a local failure that also gets OnFatalError.
bool IsFatalOutcome(const TRdpOutcome& outcome);
