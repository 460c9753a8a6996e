/*
 * Keeps keyring secrets in step with server files. Each file's key comes from
 * PasswordStore::KeyFor together with the root folder, which is read through m_root on every call,
 * so keys follow the root as it is at that moment. carry, drop and forget pass requests on to the
 * store with a callback. When the store answers Unavailable, failed logs the failure and emits
 * changed for the key so that its state is read again. While no store is set, each of these
 * requests returns without doing anything.
 */
#include "app/PasswordKeeper.h"

#include "core/PasswordStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// Collects every *.rdp file below folder, in all subfolders and including hidden files;
// directories are not listed. A missing or empty folder gives an empty list.
QStringList serverFilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.rdp")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

} // namespace

PasswordKeeper::PasswordKeeper(std::function<QString()> root, QObject* parent)
    : QObject(parent), m_root(std::move(root))
{}

void PasswordKeeper::setStore(PasswordStore* store)
{
    // Drops every connection from the old store to this keeper before switching stores. A null
    // store is accepted and leaves the keeper inert.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &PasswordStore::changed, this, &PasswordKeeper::changed);
}

QString PasswordKeeper::keyFor(const QString& fileName) const
{
    // m_root is called on every lookup, so a key always reflects the current root folder.
    return PasswordStore::KeyFor(fileName, m_root());
}

void PasswordKeeper::carry(const QString& source, const QString& target)
{
    if (!m_store)
        return;
    const auto carry = [this](const QString& from, const QString& to) {
        m_store->carry(keyFor(from), keyFor(to), this, [this, to](const PasswordStore::Answer& answer) {
            // Only an Unavailable answer is reported; any other status is left silent here.
            if (answer.status == PasswordStore::Status::Unavailable)
                failed(keyFor(to), "The password of %s did not follow it in the keyring: %s", to,
                       answer.error);
        });
    };
    // Anything that is not an existing directory, including a path that does not exist, is carried
    // as a single file.
    if (!QFileInfo(target).isDir()) {
        carry(source, target);
        return;
    }
    // A folder has moved already: its files are found at the target and keyed as they were.
    const QDir moved(target);
    // Example: source /r/A and target /r/B, where /r/B/x/s.rdp is found. Its relative path x/s.rdp
    // rebuilds the old name /r/A/x/s.rdp, whose secret is carried to /r/B/x/s.rdp.
    for (const QString& file : serverFilesBelow(target))
        carry(source + '/' + moved.relativeFilePath(file), file);
}

void PasswordKeeper::drop(const QStringList& files)
{
    if (!m_store)
        return;
    for (const QString& file : files)
        m_store->remove(keyFor(file), this, [this, file](const PasswordStore::Answer& answer) {
            if (answer.status == PasswordStore::Status::Unavailable)
                failed(keyFor(file), "The password for %s stays in the keyring: %s", file, answer.error);
        });
}

void PasswordKeeper::forget(const QString& fileName)
{
    if (!m_store)
        return;
    m_store->remove(keyFor(fileName), this, [this, fileName](const PasswordStore::Answer& answer) {
        if (answer.status == PasswordStore::Status::Unavailable)
            failed(keyFor(fileName), "The password for %s could not be forgotten: %s", fileName,
                   answer.error);
    });
}

void PasswordKeeper::failed(const QString& key, const char* what, const QString& fileName,
                            const QString& error)
{
    // what is used as the format string, with two %s filled in order by the file name and the
    // error.
    qWarning(what, qUtf8Printable(fileName), qUtf8Printable(error));
    emit changed(key);
}
