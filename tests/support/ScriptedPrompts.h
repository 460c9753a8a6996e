#pragma once

#include "platform/Prompts.h"

#include <QList>
#include <functional>
#include <memory>

// Records every prompt and answers from a script; an empty script answers with the safe default
// (No, Cancel, an empty path, a rejected certificate).
class ScriptedPrompts : public Prompts
{
public:
    struct Record
    {
        QString kind; // "message", "folder", "open", "save", "dialog", "credentials", "certificate"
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

    Button message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& fileName, const QString& filter) override;
    int execDialog(QDialog& dialog) override;
    std::optional<Credentials> credentials(const QString& server, const Credentials& preset,
                                           bool retry) override;
    CertificateAnswer certificate(const Certificate& certificate) override;

    // The message records only.
    QList<Record> messages() const;

    // ---- Progress windows, and what runs while a message is open ----
    // Runs inside message() before it answers, as a real box runs its own event loop: a test can
    // hold a nested loop there.
    std::function<void(const Record&)> whileMessageOpen;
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
