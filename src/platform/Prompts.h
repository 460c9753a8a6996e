#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

// Every message box, question, file and folder dialog, credential and certificate prompt of the
// program goes through this interface, so tests can script the answers and never block on a modal
// dialog. Called on the GUI thread only.
class Prompts
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Error,
        Question
    };
    enum Button
    {
        NoButton = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 4,
        No = 8
    };
    using Buttons = int;

    struct Credentials
    {
        QString user;
        QString domain;
        QString password;
    };

    struct Certificate
    {
        QString host;
        quint16 port = 0;
        QString fingerprint;
        QString subject;
        QString issuer;
        bool nameMismatch = false;
        bool changed = false;
        QString oldFingerprint;
    };
    enum class CertificateAnswer
    {
        Reject,
        AcceptOnce,
        Trust
    };

    virtual ~Prompts() = default;

    // A modal message box; returns the button chosen (Cancel or No when closed).
    virtual Button message(const QString& caption, const QString& text, Icon icon, Buttons buttons) = 0;
    // A folder browser; empty when cancelled.
    virtual QString chooseFolder(const QString& caption, const QString& startFolder) = 0;
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& fileName, const QString& filter) = 0;
    // One of the program's own modal dialogs; returns QDialog::exec()'s result.
    virtual int execDialog(QDialog& dialog) = 0;
    virtual std::optional<Credentials> credentials(const QString& server, const Credentials& preset,
                                                   bool retry) = 0;
    virtual CertificateAnswer certificate(const Certificate& certificate) = 0;

    // Shortcuts for the common forms.
    void error(const QString& caption, const QString& text) { message(caption, text, Icon::Error, Ok); }
    void information(const QString& caption, const QString& text)
    {
        message(caption, text, Icon::Information, Ok);
    }
    bool question(const QString& caption, const QString& text, Icon icon = Icon::Question)
    {
        return message(caption, text, icon, Yes | No) == Yes;
    }
};

// The installed implementation; the program installs the Qt one, tests a scripted one.
Prompts& prompts();
void setPrompts(Prompts* prompts);
