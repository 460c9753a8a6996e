#pragma once

#include "platform/Prompts.h"

#include <QList>
#include <functional>
#include <memory>

// Records every prompt and answers from a script; an empty script answers with the safe default
// (No, Cancel, an empty path, a rejected certificate, Don't connect).
class ScriptedPrompts : public Prompts
{
public:
    struct Record
    {
        // "message", "folder", "open", "save", "dialog", "credentials", "certificate", "unverified",
        // "trust not stored", "gateway message", "conflict"
        QString kind;
        QString caption;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = NoButton;
    };

    QList<Record> records;
    QList<Button> buttonAnswers;
    QStringList pathAnswers;
    QList<std::function<int(QDialog&)>> dialogAnswers;
    QList<std::optional<Credentials>> credentialAnswers;
    QList<CertificateAnswer> certificateAnswers;
    QList<bool> unverifiedAnswers;     // true: Connect
    QList<bool> gatewayMessageAnswers; // true: Accept
    // Per question about keys changed on both sides: one answer per key (true: keep mine); an
    // empty script cancels.
    QList<std::optional<QList<bool>>> conflictAnswers;
    // Runs while a message box or dialog is "open", after it was recorded and before it answers, as
    // a real box runs its own event loop: what happens meanwhile (a termination signal, a nested
    // loop the test holds).
    std::function<void(const Record&)> whileOpen;

    Button message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& fileName, const QString& filter) override;
    int execDialog(QDialog& dialog) override;
    std::optional<Credentials> credentials(const QString& server, const Credentials& preset,
                                           bool retry) override;
    CertificateAnswer certificate(const Certificate& certificate) override;
    bool connectUnverified(const QString& host, quint16 port) override;
    void trustNotStored(const Certificate& certificate, const QString& reason) override;
    bool gatewayMessage(const QString& gateway, const QString& text, bool consent) override;
    // Recorded as kind "conflict", the file as caption, "key: mine | theirs" lines as text.
    std::optional<QList<bool>> resolveEditConflicts(const QString& fileName,
                                                    const QList<KeyConflict>& conflicts) override;

    // The message records only.
    QList<Record> messages() const;

    // ---- Progress windows, and what runs while a message is open ----
    struct ProgressRecord
    {
        QString caption;
        QString text;
        qint64 done = 0;
        qint64 total = -1;
        int updates = 0;
        bool open = true; // false once its owner dropped it
        std::function<void()> cancelled;
    };
    // Every progress window, oldest first; each is also in records as kind "progress".
    QList<std::shared_ptr<ProgressRecord>> progresses;
    std::unique_ptr<Progress> progress(const QString& caption, const QString& text,
                                       std::function<void()> cancelled) override;
    // Presses Cancel in the newest progress window that is still open; false when none is.
    bool cancelProgress();
};
