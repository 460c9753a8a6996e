// Remembered passwords: the keyring behind the sessions, the settings panel's password row, and
// the secrets that follow a server's file when it is renamed, moved or deleted.
#include "app/TFormMain.h"

#include "core/PasswordStore.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>

void TFormMain::SetPasswordStore(PasswordStore* store)
{
    m_passwordStore = store;
    m_sessions->SetPasswordStore(
        store, [this](const TQVRDElement* element) { return PasswordKeyFor(element->FileName); });
    // UniqueConnection keeps the forget button from gaining a second connection when a store is
    // set again.
    connect(FrameServer, &TFrameServer::ForgetPasswordClicked, this, &TFormMain::ForgetShownPassword,
            Qt::UniqueConnection);
    // Refreshes the password row for whatever server the panel shows now.
    ShowStoredPassword();
}

QString TFormMain::PasswordKeyFor(const QString& fileName) const
{
    return PasswordStore::KeyFor(fileName, GetConnectionRootFolder());
}

void TFormMain::ShowStoredPassword()
{
    const TQVRDElement* shown = FrameServer->ShownElement();
    // Without a store or a shown server the row is hidden rather than showing a stale state.
    if (!m_passwordStore || !shown) {
        FrameServer->ShowPasswordState(TFrameServer::PasswordState::Hidden);
        return;
    }
    // Looking stays until the asynchronous answer arrives.
    FrameServer->ShowPasswordState(TFrameServer::PasswordState::Looking);
    const QString file = shown->FileName;
    m_passwordStore->read(PasswordKeyFor(file), this, [this, file](const PasswordStore::Answer& answer) {
        // The panel may have moved on to another server meanwhile.
        const TQVRDElement* now = FrameServer->ShownElement();
        if (!now || now->FileName != file)
            return;
        using State = TFrameServer::PasswordState;
        // Any status other than Found or Unavailable shows as not stored.
        switch (answer.status) {
        case PasswordStore::Status::Found:
            FrameServer->ShowPasswordState(State::Stored);
            break;
        case PasswordStore::Status::Unavailable:
            FrameServer->ShowPasswordState(State::Unavailable);
            break;
        default:
            FrameServer->ShowPasswordState(State::NotStored);
            break;
        }
    });
}

void TFormMain::ForgetShownPassword()
{
    const TQVRDElement* shown = FrameServer->ShownElement();
    if (!m_passwordStore || !shown)
        return;
    const QString file = shown->FileName;
    m_passwordStore->remove(PasswordKeyFor(file), this, [this, file](const PasswordStore::Answer& answer) {
        if (answer.status == PasswordStore::Status::Unavailable)
            qWarning("The password for %s could not be forgotten: %s", qUtf8Printable(file),
                     qUtf8Printable(answer.error));
        // The row is read again whatever the outcome, so it shows what the keyring now holds.
        ShowStoredPassword();
    });
}

QStringList TFormMain::ServerFilesBelow(const QString& folder)
{
    QStringList files;
    // Collects every .rdp file below the folder, hidden ones included, in all subfolders.
    QDirIterator it(folder, {QStringLiteral("*.rdp")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

void TFormMain::CarryPasswords(const QString& source, const QString& target)
{
    if (!m_passwordStore)
        return;
    const auto carry = [this](const QString& from, const QString& to) {
        m_passwordStore->carry(
            PasswordKeyFor(from), PasswordKeyFor(to), this, [this, to](const PasswordStore::Answer& answer) {
                if (answer.status == PasswordStore::Status::Unavailable)
                    qWarning("The password of %s did not follow it in the keyring: %s", qUtf8Printable(to),
                             qUtf8Printable(answer.error));
                // Only a row showing the moved server is refreshed.
                if (FrameServer->ShownElement() && FrameServer->ShownElement()->FileName == to)
                    ShowStoredPassword();
            });
    };
    // The target is looked at on disk, so this runs after the move. A file carries one key; for a
    // folder each server below it carries its key, its old path rebuilt from the relative path:
    // source /r/A, target /r/B, file /r/B/x/s.rdp gives /r/A/x/s.rdp.
    if (!QFileInfo(target).isDir()) {
        carry(source, target);
        return;
    }
    const QDir moved(target);
    for (const QString& file : ServerFilesBelow(target))
        carry(source + '/' + moved.relativeFilePath(file), file);
}

void TFormMain::DropPasswords(const QStringList& files)
{
    if (!m_passwordStore)
        return;
    // A failed removal is only logged; the files themselves are already gone or going.
    for (const QString& file : files)
        m_passwordStore->remove(PasswordKeyFor(file), this, [file](const PasswordStore::Answer& answer) {
            if (answer.status == PasswordStore::Status::Unavailable)
                qWarning("The password for %s stays in the keyring: %s", qUtf8Printable(file),
                         qUtf8Printable(answer.error));
        });
}
