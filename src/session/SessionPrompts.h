#pragma once

#include <QString>
#include <optional>

// What a session asks its user while it connects: a logon, whether to trust a certificate, whether
// to go on with a server that cannot prove its identity, whether to accept an RD Gateway's message;
// and what it must tell.
// Called on the GUI thread only.
class SessionPrompts
{
public:
    struct Credentials
    {
        QString user;
        QString domain;
        QString password;
        // "Remember password": empty when the session cannot remember logons (no box); in the
        // preset whether the box starts ticked, in the answer whether it was ticked.
        std::optional<bool> remember = std::nullopt;
        // The logon is for the RD Gateway named as the server, not for the server behind it.
        bool gateway = false;
    };

    struct Certificate
    {
        QString host;
        quint16 port = 0;
        QString fingerprint;
        QString subject;
        QString issuer;
        bool nameMismatch = false;
        bool changed = false;
        QString oldFingerprint;
        // The certificate is the RD Gateway's, not the server's.
        bool gateway = false;
    };
    enum class CertificateAnswer
    {
        Reject,
        AcceptOnce,
        Trust
    };

    virtual ~SessionPrompts() = default;

    virtual std::optional<Credentials> credentials(const QString& server, const Credentials& preset,
                                                   bool retry) = 0;
    virtual CertificateAnswer certificate(const Certificate& certificate) = 0;
    // The server uses the old RDP security layer, which has no certificate: connect anyway?
    // Connect / Don't connect; there is nothing to trust always.
    virtual bool connectUnverified(const QString& host, quint16 port) = 0;
    // "Trust always" was chosen, but the trust store could not be written: the user will be asked
    // again next time, and is told why.
    virtual void trustNotStored(const Certificate& certificate, const QString& reason) = 0;
    // The RD Gateway shows a message: its consent text (the user must agree before the tunnel
    // opens) or a service message. True for Accept; Decline ends the attempt, which is also the
    // answer where nobody can be asked.
    virtual bool gatewayMessage(const QString& gateway, const QString& text, bool consent)
    {
        Q_UNUSED(gateway);
        Q_UNUSED(text);
        Q_UNUSED(consent);
        return false;
    }
};
