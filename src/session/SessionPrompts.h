#pragma once

#include <QString>
#include <optional>

// What a session asks its user while it connects: a logon and whether to trust a certificate.
// Called on the GUI thread only.
class SessionPrompts
{
public:
    struct Credentials
    {
        QString user;
        QString domain;
        QString password;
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
};
