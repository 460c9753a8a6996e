#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class PasswordStore;

// The catalogue's side of remembered passwords: the keyring key of a server's file, and the
// secrets that follow a file when it is renamed or moved and go when it is deleted. Without a
// store it does nothing. Needs no widget; GUI thread only, as the store.
class PasswordKeeper : public QObject
{
    Q_OBJECT

public:
    // root gives the catalogue's root folder as it is now: keys are paths below it.
    PasswordKeeper(std::function<QString()> root, QObject* parent);

    void setStore(PasswordStore* store);
    PasswordStore* store() const { return m_store; }
    QString keyFor(const QString& fileName) const;

    // A server's file, or a folder of them, moved from source to target: each secret follows.
    void carry(const QString& source, const QString& target);
    // The servers' files were deleted: their secrets go.
    void drop(const QStringList& files);
    // "Forget password" of one server.
    void forget(const QString& fileName);

signals:
    // The secret under key may have changed: the store wrote or removed it (whoever asked), or
    // a carry or forget of it failed. Whoever shows its state reads it again.
    void changed(const QString& key);

private:
    // A keyring that could not be used: the log says so, and the key's state is read again.
    void failed(const QString& key, const char* what, const QString& fileName, const QString& error);

    std::function<QString()> m_root;
    PasswordStore* m_store = nullptr;
};
