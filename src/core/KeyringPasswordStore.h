#pragma once

#include "core/PasswordStore.h"

// The desktop's keyring through QtKeychain: Secret Service (libsecret) on GNOME and most desktops,
// KWallet on Plasma. Items are filed under the program's own service name; nothing ever falls
// back to a plain file. A keyring that has not answered within timeout() counts as unavailable
// (a locked keyring waiting for its unlock dialog, a stuck service); its late answer is dropped.
// GUI thread only.
class KeyringPasswordStore : public PasswordStore
{
    Q_OBJECT

public:
    static constexpr const char* Service = "DIZovudiDaraved";

    explicit KeyringPasswordStore(int timeoutMs = 3000) : m_timeout(timeoutMs) {}
    int timeout() const { return m_timeout; }

protected:
    void readSecret(const QString& key, QObject* context, Done done) override;
    void writeSecret(const QString& key, const QString& secret, QObject* context, Done done) override;
    void removeSecret(const QString& key, QObject* context, Done done) override;

private:
    int m_timeout;
};
