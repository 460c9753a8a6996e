/*
 * Front of the password store over a keyring subclass. read goes straight through. write and
 * remove pass the store itself as context and wrap done in announcing, which emits changed on Done
 * before it checks the caller's context. carry chains read, write and remove so the old secret
 * goes only after the new one is written. KeyFor and GatewayKeyFor build keys, and StoredLogon
 * packs a logon into one secret as three lines.
 */
#include "core/PasswordStore.h"

#include <QDir>
#include <QPointer>

void PasswordStore::read(const QString& key, QObject* context, Done done)
{
    readSecret(key, context, std::move(done));
}

void PasswordStore::write(const QString& key, const QString& secret, QObject* context, Done done)
{
    writeSecret(key, secret, this, announcing(key, context, std::move(done)));
}

void PasswordStore::remove(const QString& key, QObject* context, Done done)
{
    removeSecret(key, this, announcing(key, context, std::move(done)));
}

PasswordStore::Done PasswordStore::announcing(const QString& key, QObject* context, Done done)
{
    return [this, key, guard = QPointer<QObject>(context), hasContext = context != nullptr,
            done = std::move(done)](const Answer& answer) {
        if (answer.status == Status::Done)
            emit changed(key);
        if (done && (!hasContext || guard))
            done(answer);
    };
}

void PasswordStore::carry(const QString& oldKey, const QString& newKey, QObject* context, Done done)
{
    // An unchanged key returns at once and done is never called.
    if (oldKey == newKey)
        return;
    // context is captured raw and only passed on: each inner call guards it itself.
    read(oldKey, context, [this, oldKey, newKey, context, done](const Answer& found) {
        if (found.status != Status::Found) {
            if (done)
                done(found);
            return;
        }
        // The old one goes only once the new one is in place: a failure keeps the secret.
        write(newKey, found.secret, context, [this, oldKey, context, done](const Answer& written) {
            if (written.status != Status::Done) {
                if (done)
                    done(written);
                return;
            }
            remove(
                oldKey, context, done ? done : [](const Answer&) {});
        });
    });
}

QString PasswordStore::KeyFor(const QString& fileName, const QString& root)
{
    const QString file = QDir::cleanPath(QDir(fileName).absolutePath());
    if (root.isEmpty())
        return file;
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    // The slash stops a root "/srv/cat" from claiming "/srv/catalog/x". With that root,
    // "/srv/cat/a/b.rdp" gives "a/b.rdp".
    if (!file.startsWith(base + '/'))
        return file;
    return file.mid(base.size() + 1);
}

QString PasswordStore::GatewayKeyFor(const QString& gatewayHost, const QString& user)
{
    return QStringLiteral("gateway://%1/%2").arg(gatewayHost.toLower(), user.toLower());
}

QString StoredLogon::pack() const
{
    return user + '\n' + domain + '\n' + password;
}

bool StoredLogon::unpack(const QString& secret, StoredLogon* logon)
{
    const qsizetype first = secret.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : secret.indexOf('\n', first + 1);
    // Fewer than two newlines means no logon, and the logon is left untouched. Newlines after the
    // second one stay part of the password.
    if (second < 0)
        return false;
    logon->user = secret.left(first);
    logon->domain = secret.mid(first + 1, second - first - 1);
    logon->password = secret.mid(second + 1);
    return true;
}
