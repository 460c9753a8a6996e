#pragma once

#include "platform/Prompts.h"

#include <QList>
#include <functional>

// Records every prompt and answers from a script; an empty script answers with the safe default
// (No, Cancel, an empty path, a rejected certificate, Don't connect).
class ScriptedPrompts : public Prompts
{
public:
    struct Record
    {
        // "message", "folder", "open", "save", "dialog", "credentials", "certificate", "unverified",
        // "trust not stored"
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
    QList<bool> unverifiedAnswers; // true: Connect
    // Runs while a message box or dialog is "open", after it was recorded: what happens to the
    // program meanwhile (a termination signal, say), before the answer is given.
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

    // The message records only.
    QList<Record> messages() const;
};
