/*
 * Puts the Prompts requests on real Qt widgets: message boxes, file and folder choosers, a
 * progress window that is not modal, and logon, certificate, gateway and edit-conflict dialogs.
 * Apart from progress, each call runs a modal dialog and returns only once the user has answered,
 * so the GUI-thread caller waits until then. prompts() falls back to a static instance of this
 * class when no other Prompts is set.
 */
#pragma once

#include "platform/Prompts.h"

// Prompts shown as Qt dialogs.
class QtPrompts : public Prompts
{
public:
    Button message(const QString& caption, const QString& text, Icon icon, Buttons buttons) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& fileName, const QString& filter) override;
    int execDialog(QDialog& dialog) override;
    std::unique_ptr<Progress> progress(const QString& caption, const QString& text,
                                       std::function<void()> cancelled) override;
    std::optional<Credentials> credentials(const QString& server, const Credentials& preset,
                                           bool retry) override;
    CertificateAnswer certificate(const Certificate& certificate) override;
    bool connectUnverified(const QString& host, quint16 port) override;
    void trustNotStored(const Certificate& certificate, const QString& reason) override;
    bool gatewayMessage(const QString& gateway, const QString& text, bool consent) override;
    std::optional<QList<bool>> resolveEditConflicts(const QString& fileName,
                                                    const QList<KeyConflict>& conflicts) override;
};
