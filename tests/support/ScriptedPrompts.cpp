/*
 * Implements the prompts without showing any window: each call appends a Record to records and
 * takes the first answer from its own queue, falling back to a fixed default when that queue is
 * empty. message and execDialog also run the whileOpen hook between recording and answering. Each
 * progress window shares a ProgressRecord between progresses and the object handed to its owner,
 * so a test can read the updates and use cancelProgress to call the owner's cancel function.
 */
#include "ScriptedPrompts.h"

#include <QDialog>
#include <utility>

Prompts::Button ScriptedPrompts::message(const QString& caption, const QString& text, Icon icon,
                                         Buttons buttons)
{
    records.append({"message", caption, text, icon, buttons});
    // The hook gets a copy because a nested prompt appends to records, which could move the
    // element a reference points to.
    if (whileOpen) {
        const Record shown = records.last(); // the hook may prompt again
        whileOpen(shown);
    }
    // A scripted answer is returned even if its button was not offered.
    if (!buttonAnswers.isEmpty())
        return buttonAnswers.takeFirst();
    // The defaults prefer No, then Cancel, then Ok: Yes|No|Cancel gives No, and Ok|Cancel gives
    // Cancel.
    if (buttons & No)
        return No;
    if (buttons & Cancel)
        return Cancel;
    return Ok;
}

// The three file choosers share pathAnswers, taking answers in call order whatever kind each call
// is.
QString ScriptedPrompts::chooseFolder(const QString& caption, const QString& startFolder)
{
    records.append({"folder", caption, startFolder});
    return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
}

QString ScriptedPrompts::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    records.append({"open", caption, folder});
    return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
}

QString ScriptedPrompts::saveFile(const QString& caption, const QString& fileName, const QString& filter)
{
    records.append({"save", caption, fileName});
    return pathAnswers.isEmpty() ? QString() : pathAnswers.takeFirst();
}

int ScriptedPrompts::execDialog(QDialog& dialog)
{
    records.append({"dialog", dialog.windowTitle(), dialog.objectName()});
    if (whileOpen) {
        const Record shown = records.last();
        whileOpen(shown);
    }
    if (dialogAnswers.isEmpty())
        return QDialog::Rejected;
    // Each answer is a function that can fill in the dialog before it returns the result code;
    // with none left the dialog is rejected untouched.
    return dialogAnswers.takeFirst()(dialog);
}

std::optional<Prompts::Credentials> ScriptedPrompts::credentials(const QString& server,
                                                                 const Credentials& preset, bool retry)
{
    // The text holds the preset user and domain, whether this is the second try, the "Remember
    // password" box when there is one, and a password shown in advance (there never should be).
    QString text = preset.user + "\\" + preset.domain + (retry ? " again" : "");
    if (preset.remember)
        text += *preset.remember ? " [remember]" : " [ ]";
    if (!preset.password.isEmpty())
        text += " with a password";
    if (preset.gateway)
        text += " [gateway]";
    records.append({"credentials", server, text});
    // An empty queue gives nullopt, which the caller sees as a cancelled prompt.
    return credentialAnswers.isEmpty() ? std::nullopt : credentialAnswers.takeFirst();
}

Prompts::CertificateAnswer ScriptedPrompts::certificate(const Certificate& certificate)
{
    // A gateway's certificate is told apart by its text.
    records.append({"certificate", certificate.host,
                    certificate.fingerprint + (certificate.gateway ? " [gateway]" : "")});
    return certificateAnswers.isEmpty() ? CertificateAnswer::Reject : certificateAnswers.takeFirst();
}

bool ScriptedPrompts::connectUnverified(const QString& host, quint16 port)
{
    records.append({"unverified", host, QString::number(port)});
    // The && stops on an empty queue, so no answer is taken and the default is Don't connect.
    return !unverifiedAnswers.isEmpty() && unverifiedAnswers.takeFirst();
}

void ScriptedPrompts::trustNotStored(const Certificate& certificate, const QString& reason)
{
    records.append({"trust not stored", certificate.host, reason});
}

bool ScriptedPrompts::gatewayMessage(const QString& gateway, const QString& text, bool consent)
{
    records.append({"gateway message", gateway, text + (consent ? " [consent]" : "")});
    return !gatewayMessageAnswers.isEmpty() && gatewayMessageAnswers.takeFirst();
}

std::optional<QList<bool>> ScriptedPrompts::resolveEditConflicts(const QString& fileName,
                                                                 const QList<KeyConflict>& conflicts)
{
    QStringList lines;
    for (const KeyConflict& conflict : conflicts) {
        const auto shown = [](const QString& value) {
            // A null value shows "(not set)"; otherwise everything after the first colon is shown,
            // e.g. "s:host:3389" becomes "host:3389".
            return value.isNull() ? QStringLiteral("(not set)") : value.section(u':', 1);
        };
        lines.append(conflict.key + ": " + shown(conflict.mine) + " | " + shown(conflict.theirs));
    }
    records.append({"conflict", fileName, lines.join('\n')});
    return conflictAnswers.isEmpty() ? std::nullopt : conflictAnswers.takeFirst();
}

QList<ScriptedPrompts::Record> ScriptedPrompts::messages() const
{
    QList<Record> result;
    for (const auto& r : records)
        if (r.kind == "message")
            result.append(r);
    return result;
}

namespace {

// Writes every update into the shared record; progresses keeps the record alive after this object
// is gone, so a test can still read it.
class ScriptedProgress : public Prompts::Progress
{
public:
    explicit ScriptedProgress(std::shared_ptr<ScriptedPrompts::ProgressRecord> record)
        : m_record(std::move(record))
    {}
    // Marks the window closed so cancelProgress skips it.
    ~ScriptedProgress() override { m_record->open = false; }
    void setProgress(qint64 done, qint64 total) override
    {
        m_record->done = done;
        m_record->total = total;
        ++m_record->updates;
    }

private:
    std::shared_ptr<ScriptedPrompts::ProgressRecord> m_record;
};

} // namespace

std::unique_ptr<Prompts::Progress> ScriptedPrompts::progress(const QString& caption, const QString& text,
                                                             std::function<void()> cancelled)
{
    records.append({"progress", caption, text});
    auto record = std::make_shared<ProgressRecord>();
    record->caption = caption;
    record->text = text;
    record->cancelled = std::move(cancelled);
    progresses.append(record);
    return std::make_unique<ScriptedProgress>(record);
}

// Searches newest first and skips windows that are closed or have already been cancelled, since
// their cancelled function has been cleared.
bool ScriptedPrompts::cancelProgress()
{
    for (auto it = progresses.rbegin(); it != progresses.rend(); ++it) {
        if ((*it)->open && (*it)->cancelled) {
            // At most once; taken out first, since the owner drops the window from within.
            const std::function<void()> cancelled = std::exchange((*it)->cancelled, nullptr);
            // The callback runs from a local copy, because the owner may destroy its progress
            // object inside it, which sets open to false on the record.
            cancelled();
            return true;
        }
    }
    return false;
}
