#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Where remembered logons live: the desktop's keyring, never a file of ours. Every call answers
// later, through the event loop, so the window never waits on the keyring; an answer whose
// context object has gone is dropped. changed() tells everyone who shows a key's state that a
// secret was written or removed, whoever asked for it. GUI thread only.
class PasswordStore : public QObject
{
    Q_OBJECT

public:
    enum class Status
    {
        Found,    // read: the secret is in the answer
        Done,     // write, remove: done
        NotFound, // nothing stored under the key (removing it is done as well)
        Unavailable
    };
    struct Answer
    {
        Status status = Status::Unavailable;
        QString secret; // read only
        QString error;  // why the keyring could not be used
    };
    using Done = std::function<void(const Answer&)>;

    using QObject::QObject;

    void read(const QString& key, QObject* context, Done done);
    void write(const QString& key, const QString& secret, QObject* context, Done done);
    void remove(const QString& key, QObject* context, Done done);

    // Moves the secret of oldKey to newKey, as a server's file moves; nothing happens when none is
    // stored. done (may be empty) gets the outcome of the last step.
    void carry(const QString& oldKey, const QString& newKey, QObject* context, Done done = {});

    // The key of a server's file: its path below the catalogue root (so the root may move to
    // another mount and keep its secrets), or the absolute path for a file outside it or when
    // there is no root (the single-session window).
    static QString KeyFor(const QString& fileName, const QString& root);
    // The key of an RD Gateway's logon: one per gateway host and user (in any case), shared by
    // every server behind it. A cleaned file path never holds "//", so it never meets a server's.
    static QString GatewayKeyFor(const QString& gatewayHost, const QString& user);

signals:
    // A secret was written under key, or removed from it.
    void changed(const QString& key);

protected:
    // What a keyring does; each answers once, later, through the event loop, unless context has
    // gone by then.
    virtual void readSecret(const QString& key, QObject* context, Done done) = 0;
    virtual void writeSecret(const QString& key, const QString& secret, QObject* context, Done done) = 0;
    virtual void removeSecret(const QString& key, QObject* context, Done done) = 0;

private:
    // done's answer to a write or remove, after changed() when it changed the keyring; the
    // keyring's answer is heard even when context has gone, so changed() is never missed.
    Done announcing(const QString& key, QObject* context, Done done);
};

// The logon a server remembers: user and domain go with the password, as the prompt asks for all
// three. The secret is the three lines "user", "domain" and the password (the rest).
struct StoredLogon
{
    QString user;
    QString domain;
    QString password;

    QString pack() const;
    // False when the secret is not a logon of ours.
    static bool unpack(const QString& secret, StoredLogon* logon);
};
