/*
 * Checks how a finished RDP attempt, held in a TRdpOutcome, becomes a numeric disconnect reason
 * and a fatal flag, and how each reason number becomes a text and a log type. The reasonFor rows
 * set the order of precedence between the outcome's fields: the user's own request first, then the
 * server's errinfo, then the engine's last error read together with the flags set around it. The
 * reasonText rows fix the text of every known number and the fallback for any other. Both are
 * data-driven QTest pairs with one row per case.
 */
#include "session/RdpOutcome.h"

#include <QTest>

// Registering TRdpOutcome as a metatype lets QTest::addColumn and QFETCH carry whole outcomes as
// row data.
Q_DECLARE_METATYPE(TRdpOutcome)

namespace {

// Builds an outcome that carries only an engine error, optionally marked as having reached the
// connected state; every other field keeps its default.
TRdpOutcome lastError(std::uint32_t code, bool connected = false)
{
    TRdpOutcome o;
    o.lastError = code;
    o.reachedConnected = connected;
    return o;
}

// Builds an outcome that carries only a server errinfo and is always marked connected.
TRdpOutcome errorInfo(std::uint32_t code)
{
    TRdpOutcome o;
    o.errorInfo = code;
    o.reachedConnected = true;
    return o;
}

} // namespace

class TestDisconnectReason : public QObject
{
    Q_OBJECT

private slots:
    void reasonFor_data()
    {
        QTest::addColumn<TRdpOutcome>("outcome");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("fatal");

        // Reason 1 has the local-disconnection text checked below: the user's request outranks an
        // errinfo of 0x1196, which on its own gives 2308.
        TRdpOutcome user;
        user.userRequested = true;
        user.reachedConnected = true;
        user.errorInfo = 0x1196; // whatever the server said on the way out
        QTest::newRow("user requested wins over errinfo") << user << 1 << false;
        // Without the request, 0x2000D before Connected gives 516; the request turns it into 1.
        TRdpOutcome userDuringConnect = lastError(0x2000D);
        userDuringConnect.userRequested = true;
        QTest::newRow("user requested while connecting") << userDuringConnect << 1 << false;
        QTest::newRow("cancelled") << lastError(0x2000B) << 1 << false;
        // The bare 0x20008 gives 2056 (see the TLS row below); the flag set when the user rejects
        // the certificate turns it into 1.
        TRdpOutcome rejected = lastError(0x20008);
        rejected.certificateRejected = true;
        QTest::newRow("certificate rejected by the user") << rejected << 1 << false;
        // The bare 0x20009 gives 2055; authenticationCancelled turns it into 1.
        TRdpOutcome authCancelled = lastError(0x20009);
        authCancelled.authenticationCancelled = true;
        QTest::newRow("credentials prompt cancelled") << authCancelled << 1 << false;
        // certificateUnverified on the same code gives its own reason instead of 2056 or 1, and it
        // is still not fatal.
        TRdpOutcome unverified = lastError(0x20008);
        unverified.certificateUnverified = true;
        QTest::newRow("certificate refused by authentication level 1")
            << unverified << int(DisconnectReasonCertificateNotVerified) << false;
        // The engine's own error is the cancel the refusal caused.
        TRdpOutcome noIdentity = lastError(0x2000B);
        // identityUnverified turns the cancel, which on its own gives 1, into
        // DisconnectReasonIdentityNotVerified.
        noIdentity.identityUnverified = true;
        QTest::newRow("no identity, refused by authentication level 1")
            << noIdentity << int(DisconnectReasonIdentityNotVerified) << false;
        // identityRejected, by contrast, keeps the plain local-disconnection 1.
        TRdpOutcome noIdentityRejected = lastError(0x2000B);
        noIdentityRejected.identityRejected = true;
        QTest::newRow("no identity, the user would not connect") << noIdentityRejected << 1 << false;
        // noIdentity is reused with userRequested added, so the user's request outranks
        // identityUnverified and the reason falls back to 1.
        noIdentity.userRequested = true;
        QTest::newRow("no identity, and the user cancelled") << noIdentity << 1 << false;
        QTest::newRow("no credentials (0x2001B)") << lastError(0x2001B) << 1 << false;

        // The RD Gateway's own refusals, told apart from the server's.
        TRdpOutcome gatewayRefused = lastError(0x20016); // ACCESS_DENIED: the gateway's HTTP 401
        // gatewayLogonSent without pastNegotiation puts 0x20016 down to the gateway.
        gatewayRefused.gatewayLogonSent = true;
        QTest::newRow("gateway refused the password")
            << gatewayRefused << int(DisconnectReasonGatewayLogonFailed) << false;
        // The copy differs only in pastNegotiation, which moves the same code from the gateway's
        // reason to DisconnectReasonLogonFailed.
        TRdpOutcome serverRefused = gatewayRefused;
        serverRefused.pastNegotiation = true; // the same code from the server's NLA
        QTest::newRow("server refused after the gateway")
            << serverRefused << int(DisconnectReasonLogonFailed) << false;
        // These two codes give gateway reasons on their own, with no flag set.
        QTest::newRow("gateway refused the token")
            << lastError(0x800759F8) << int(DisconnectReasonGatewayLogonFailed) << false;
        QTest::newRow("gateway cannot reach the server")
            << lastError(0x800759DD) << int(DisconnectReasonGatewayTargetUnreachable) << false;
        // gatewayCertificateRejected outranks both the 1 of a user-rejected certificate and the
        // 2056 of the bare 0x20008.
        TRdpOutcome gatewayCertificate = lastError(0x20008);
        gatewayCertificate.gatewayCertificateRejected = true;
        QTest::newRow("gateway certificate rejected")
            << gatewayCertificate << int(DisconnectReasonGatewayCertificateRejected) << false;
        // gatewayMessageDeclined turns a 0x2000D before Connected, which would otherwise give 516,
        // into the local 1.
        TRdpOutcome consentDeclined = lastError(0x2000D);
        consentDeclined.gatewayMessageDeclined = true;
        QTest::newRow("gateway message declined") << consentDeclined << 1 << false;
        // Rows from here map errinfo values; 0x0B and 0x0C both give 2, the remote disconnection
        // by user.
        QTest::newRow("errinfo 0x0B disconnect by user") << errorInfo(0x0B) << 2 << false;
        QTest::newRow("errinfo 0x0C logoff by user") << errorInfo(0x0C) << 2 << false;
        // 0x10E0 through 0x1126 form one range mapped to 1030. The 0x1127 row shows the range ends
        // at 0x1126, and values past it fall back to 3, the disconnection by server.
        QTest::newRow("errinfo 0x10E0") << errorInfo(0x10E0) << 1030 << false;
        QTest::newRow("errinfo 0x1111") << errorInfo(0x1111) << 1030 << false;
        QTest::newRow("errinfo 0x1126") << errorInfo(0x1126) << 1030 << false;
        QTest::newRow("errinfo 0x1127 past the range") << errorInfo(0x1127) << 3 << false;
        // Inside 0x1191 to 0x1196 each value is mapped on its own: 0x1192 and 0x1195 give
        // decryption error, 0x1193 encryption error, 0x1191 and 0x1194 internal security error,
        // and 0x1196 socket closed.
        QTest::newRow("errinfo 0x1192") << errorInfo(0x1192) << 3078 << false;
        QTest::newRow("errinfo 0x1195") << errorInfo(0x1195) << 3078 << false;
        QTest::newRow("errinfo 0x1193") << errorInfo(0x1193) << 2822 << false;
        QTest::newRow("errinfo 0x1191") << errorInfo(0x1191) << 2310 << false;
        QTest::newRow("errinfo 0x1194") << errorInfo(0x1194) << 2310 << false;
        QTest::newRow("errinfo 0x1196") << errorInfo(0x1196) << 2308 << false;
        // Any errinfo that is not matched above gives 3.
        QTest::newRow("other errinfo (idle timeout)") << errorInfo(0x03) << 3 << false;
        // With both fields set, errinfo 0x0C gives 2, not the 2308 that a connected 0x2000D gives
        // on its own.
        TRdpOutcome errinfoFirst = errorInfo(0x0C);
        errinfoFirst.lastError = 0x2000D;
        QTest::newRow("errinfo before the transport error") << errinfoFirst << 2 << false;
        // 0xFFFFFFFF counts as no errinfo, so the transport error decides: a connected 0x2000D
        // gives 2308.
        TRdpOutcome noneInfo = lastError(0x2000D, true);
        noneInfo.errorInfo = 0xFFFFFFFF;
        QTest::newRow("errinfo NONE is no errinfo") << noneInfo << 2308 << false;

        // The rows below map engine errors. Each expected number has its text fixed in
        // reasonText_data; for example 520 is the "Host not found" text.
        QTest::newRow("DNS name not found") << lastError(0x20005) << 520 << false;
        QTest::newRow("DNS error") << lastError(0x20004) << 260 << false;
        QTest::newRow("connect failed") << lastError(0x20006) << 516 << false;
        // timedOut turns a failed connect from 516 into 264, the timed-out reason.
        TRdpOutcome tcpTimeout = lastError(0x20006);
        tcpTimeout.timedOut = true;
        QTest::newRow("connect failed after the TCP timeout") << tcpTimeout << 264 << false;
        // timedOut also outranks the cancel it caused, giving 264 instead of 1.
        TRdpOutcome ourTimeout = lastError(0x2000B);
        ourTimeout.timedOut = true;
        QTest::newRow("our connection timeout aborted the attempt") << ourTimeout << 264 << false;
        // The same 0x2000D depends on reachedConnected: it gives 516 before Connected and 2308
        // after.
        QTest::newRow("transport failed before Connected (refused port)")
            << lastError(0x2000D) << 516 << false;
        QTest::newRow("transport failed after Connected (server gone)")
            << lastError(0x2000D, true) << 2308 << false;
        QTest::newRow("TLS connect failed") << lastError(0x20008) << 2056 << false;
        QTest::newRow("security negotiation failed") << lastError(0x2000C) << 2056 << false;
        QTest::newRow("MCS connect initial") << lastError(0x20007) << 1542 << false;
        QTest::newRow("insufficient privileges") << lastError(0x2000A) << 3 << false;
        // Across all rows, only these three codes and a failed allocation are fatal.
        QTest::newRow("pre-connect failed") << lastError(0x20001) << 1032 << true;
        QTest::newRow("connect undefined") << lastError(0x20002) << 1032 << true;
        QTest::newRow("post-connect failed") << lastError(0x20003) << 1032 << true;
        // noMemory carries no engine error at all; allocationFailed on its own gives 262, out of
        // memory.
        TRdpOutcome noMemory;
        noMemory.allocationFailed = true;
        QTest::newRow("our allocation failed") << noMemory << 262 << true;

        // All six of these engine codes give 2055, the logon-failed reason.
        QTest::newRow("authentication failed") << lastError(0x20009) << 2055 << false;
        QTest::newRow("password expired") << lastError(0x2000E) << 2055 << false;
        QTest::newRow("logon failure") << lastError(0x20014) << 2055 << false;
        QTest::newRow("wrong password") << lastError(0x20015) << 2055 << false;
        QTest::newRow("account locked out") << lastError(0x20018) << 2055 << false;
        QTest::newRow("logon type not granted") << lastError(0x2001A) << 2055 << false;
        // 0x20011 is not part of that group and gives 0, the no-information reason.
        QTest::newRow("KDC unreachable is no credential failure") << lastError(0x20011) << 0 << false;

        // A default-built outcome gives 0 and is not fatal.
        QTest::newRow("nothing set") << TRdpOutcome() << 0 << false;
    }
    // Every row is checked against both functions, so each row fixes the reason and the fatal flag
    // together.
    void reasonFor()
    {
        QFETCH(TRdpOutcome, outcome);
        QFETCH(int, reason);
        QFETCH(bool, fatal);
        QCOMPARE(DisconnectReasonFor(outcome), reason);
        QCOMPARE(IsFatalOutcome(outcome), fatal);
    }

    // 0 gets log type 1, and 1 to 3 get type 4. Every listed error number gets type 2, and any
    // other value, negative ones included, gets the unknown text with type 0.
    void reasonText_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("logType");
        QTest::newRow("0") << 0 << "No information is available." << 1;
        QTest::newRow("1") << 1 << "Local disconnection. (Not an error code.)" << 4;
        QTest::newRow("2") << 2 << "Remote disconnection by user. (Not an error code.)" << 4;
        QTest::newRow("3") << 3 << "Remote disconnection by server. (Not an error code.)" << 4;
        QTest::newRow("260") << 260 << "DNS name lookup failure." << 2;
        QTest::newRow("262") << 262 << "Out of memory." << 2;
        QTest::newRow("264") << 264 << "Connection timed out." << 2;
        QTest::newRow("unverified certificate")
            << int(DisconnectReasonCertificateNotVerified)
            << "Internal security error. The server's certificate could not be verified, and the "
               "connection's "
               "authentication level does not allow connecting without it."
            << 2;
        QTest::newRow("server without identity")
            << int(DisconnectReasonIdentityNotVerified)
            << "The identity of the remote computer cannot be verified: it uses the old RDP security layer, "
               "which has no certificate, and the connection's authentication level does not allow "
               "connecting to a server that cannot be verified."
            << 2;
        QTest::newRow("516") << 516 << "Winsock socket connect failure." << 2;
        // 262, 518 and 774 share the out-of-memory text, and 2056, 2310 and 2566 share the
        // internal-security one, so the text alone does not tell these numbers apart.
        QTest::newRow("518") << 518 << "Out of memory." << 2;
        QTest::newRow("520") << 520 << "\"Host not found\" error." << 2;
        QTest::newRow("772") << 772 << "Winsock send call failure." << 2;
        QTest::newRow("774") << 774 << "Out of memory." << 2;
        QTest::newRow("776") << 776 << "Invalid IP address specified." << 2;
        QTest::newRow("1028") << 1028 << "Winsock recv call failure." << 2;
        QTest::newRow("1030") << 1030 << "Invalid security data." << 2;
        QTest::newRow("1032") << 1032 << "Internal error." << 2;
        QTest::newRow("1286") << 1286 << "Invalid encryption method specified." << 2;
        QTest::newRow("1288") << 1288 << "DNS lookup failed." << 2;
        QTest::newRow("1540") << 1540 << "Failed to find the requested server, device, or host." << 2;
        QTest::newRow("1542") << 1542 << "Invalid server security data." << 2;
        QTest::newRow("1544") << 1544 << "Internal timer error." << 2;
        QTest::newRow("1796") << 1796 << "Timeout occurred." << 2;
        QTest::newRow("1798") << 1798 << "Failed to unpack server certificate." << 2;
        QTest::newRow("2052") << 2052 << "Bad IP address specified." << 2;
        QTest::newRow("2056") << 2056 << "Internal security error." << 2;
        QTest::newRow("2308") << 2308 << "Socket closed." << 2;
        QTest::newRow("2310") << 2310 << "Internal security error." << 2;
        QTest::newRow("2312") << 2312 << "Licensing timeout." << 2;
        QTest::newRow("2566") << 2566 << "Internal security error." << 2;
        QTest::newRow("2822") << 2822 << "Encryption error." << 2;
        QTest::newRow("3078") << 3078 << "Decryption error." << 2;
        QTest::newRow("logon failed, our own code") << 2055 << "Logon failed." << 2;
        QTest::newRow("gateway refused the logon")
            << int(DisconnectReasonGatewayLogonFailed) << "The gateway refused the logon." << 2;
        QTest::newRow("gateway could not reach the server") << int(DisconnectReasonGatewayTargetUnreachable)
                                                            << "The gateway could not reach the server." << 2;
        QTest::newRow("gateway certificate rejected") << int(DisconnectReasonGatewayCertificateRejected)
                                                      << "The gateway's certificate was rejected." << 2;
        // 9999 and -1 check values outside the table at both ends.
        QTest::newRow("unknown value") << 9999 << "Unknown disconnect reason." << 0;
        QTest::newRow("negative value") << -1 << "Unknown disconnect reason." << 0;
    }
    void reasonText()
    {
        QFETCH(int, reason);
        QFETCH(QString, text);
        QFETCH(int, logType);
        QCOMPARE(DisconnectReasonText(reason), text);
        // The cast lets the returned log type be compared against the plain int column.
        QCOMPARE(int(DisconnectReasonLogType(reason)), logType);
    }
};

QTEST_MAIN(TestDisconnectReason)
#include "tst_disconnectreason.moc"
