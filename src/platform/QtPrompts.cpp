/*
 * Shows the program's prompts as Qt widgets, each parented to whatever window is active when it
 * opens. Most methods build a QMessageBox or QDialog on the stack, run it modally with exec(), and
 * turn the clicked button or the entered fields into the Prompts answer types; the child widgets
 * die with the dialog when the method returns. The progress window is the exception:
 * ProgressDialog owns a heap QProgressDialog that outlives the call and goes away when the
 * returned object is destroyed. Where text is shown as rich text, its variable parts are
 * HTML-escaped first.
 */
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QSpacerItem>
#include <QRadioButton>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The active window at call time; it can be null when no window of the program is in front, and
// the dialog then opens without a parent.
QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

// None, and any value outside the enum, falls through to NoIcon.
QMessageBox::Icon toQt(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Error:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A progress dialog that is not modal, so the window behind it stays usable.
class ProgressDialog : public Prompts::Progress
{
public:
    // The range 0..0 gives a busy bar until setProgress reports a known total.
    ProgressDialog(const QString& caption, const QString& text, std::function<void()> cancelled)
        : m_text(text), m_dialog(new QProgressDialog(text, QObject::tr("Cancel"), 0, 0, parentWindow()))
    {
        m_dialog->setWindowTitle(caption);
        m_dialog->setWindowModality(Qt::NonModal);
        // Without these two, reaching the bar's maximum would reset and hide the window; only the
        // owner's destruction closes it.
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumDuration(500); // a quick task shows no window
        m_dialog->setValue(0);             // counts the duration from now
        // With the dialog as the context object, the callback dies with the dialog, and after
        // disconnect() in the destructor it cannot fire. This keeps the interface's rule that
        // cancelled never runs after the object is gone.
        QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, std::move(cancelled));
    }
    ~ProgressDialog() override
    {
        // m_dialog is a QPointer, so it is null here if the dialog was already deleted elsewhere,
        // for instance together with its parent window.
        if (m_dialog) {
            // Possibly called from the dialog's own canceled signal, so deleted later.
            m_dialog->disconnect();
            // Hidden at once because deleteLater only removes the dialog after control returns to
            // the event loop.
            m_dialog->hide();
            m_dialog->deleteLater();
        }
    }

    // A total of zero or less takes the busy branch, which also avoids dividing by zero. Example:
    // done 3221225472 of total 6442450944 gives 3221225472*1000/6442450944 = 500, half the bar; a
    // done beyond total is clamped to 1000.
    void setProgress(qint64 done, qint64 total) override
    {
        if (!m_dialog)
            return;
        // The default locale formats the byte counts with its size units and decimal separator.
        const QLocale locale;
        if (total > 0) {
            m_dialog->setRange(0, 1000); // bytes do not fit the bar's int
            m_dialog->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
            m_dialog->setLabelText(
                QObject::tr("%1\n%2 of %3")
                    .arg(m_text, locale.formattedDataSize(done), locale.formattedDataSize(total)));
        } else {
            // Range 0..0 switches the bar to its busy animation, and only the bytes done are
            // shown.
            m_dialog->setRange(0, 0);
            m_dialog->setLabelText(QStringLiteral("%1\n%2").arg(m_text, locale.formattedDataSize(done)));
        }
    }

private:
    // The caller's text, kept so each update can rebuild the label with the counts below it.
    QString m_text;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace

// Only the requested buttons are added, and a lone OK is shown when none are requested so that the
// box can still be closed. exec()'s result is matched back through the same table. A result
// outside it becomes Cancel if offered, else No, else Ok; for example, with Yes|No it becomes No.
Prompts::Button QtPrompts::message(const QString& caption, const QString& text, Icon icon, Buttons buttons)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parentWindow());
    // Pairs each of our flags with Qt's standard button; the table serves both to add the buttons
    // and to translate the result back.
    const std::pair<Button, QMessageBox::StandardButton> map[] = {
        {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Ok, QMessageBox::Ok}, {Cancel, QMessageBox::Cancel}};
    for (const auto& [ours, theirs] : map)
        if (buttons & ours)
            box.addButton(theirs);
    if (buttons == NoButton)
        box.addButton(QMessageBox::Ok);
    const int result = box.exec();
    for (const auto& [ours, theirs] : map)
        if (result == theirs)
            return ours;
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

QString QtPrompts::chooseFolder(const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, startFolder);
}

QString QtPrompts::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption, folder, filter);
}

QString QtPrompts::saveFile(const QString& caption, const QString& fileName, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, fileName, filter);
}

int QtPrompts::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

std::unique_ptr<Prompts::Progress> QtPrompts::progress(const QString& caption, const QString& text,
                                                       std::function<void()> cancelled)
{
    return std::make_unique<ProgressDialog>(caption, text, std::move(cancelled));
}

// Prefills user and domain from the preset but never the password. It returns the three fields on
// OK and nothing on Cancel or close. The remember box appears only when preset.remember holds a
// value, and only then is result.remember set from it.
std::optional<Prompts::Credentials> QtPrompts::credentials(const QString& server, const Credentials& preset,
                                                           bool retry)
{
    QDialog dialog(parentWindow());
    // Short titles: window managers cut long ones, and the first line names the host.
    dialog.setWindowTitle(preset.gateway ? QObject::tr("Gateway Logon") : QObject::tr("Server Logon"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel(
        preset.gateway
            ? QObject::tr("The RD Gateway %1 asks for your logon before it lets you through to the server.")
                  .arg(server)
            : QObject::tr("The server %1 asks for your logon.").arg(server),
        &dialog);
    // Plain text, so markup in a server name is shown literally.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    if (retry)
        layout->addWidget(
            new QLabel(QObject::tr("The logon failed. Please check user name and password."), &dialog));
    auto* form = new QFormLayout;
    auto* user = new QLineEdit(preset.user, &dialog);
    auto* domain = new QLineEdit(preset.domain, &dialog);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QObject::tr("User:"), user);
    form->addRow(QObject::tr("Domain:"), domain);
    form->addRow(QObject::tr("Password:"), password);
    layout->addLayout(form);
    // Off unless a remembered password is being replaced: storing one is the user's choice.
    QCheckBox* remember = nullptr;
    if (preset.remember) {
        remember = new QCheckBox(QObject::tr("Remember password"), &dialog);
        remember->setObjectName(QStringLiteral("RememberPassword"));
        remember->setToolTip(QObject::tr("Keeps the password in the desktop's keyring once the logon "
                                         "succeeds; \"Forget password\" in the server's settings drops it."));
        remember->setChecked(*preset.remember);
        layout->addWidget(remember);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    (preset.user.isEmpty() ? user : password)->setFocus();
    // Room for the title beside the window manager's buttons and the first line in two rows.
    dialog.setMinimumWidth(60 * dialog.fontMetrics().averageCharWidth());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The field values are copied out here because the widgets are destroyed with the dialog at
    // return.
    Credentials result{user->text(), domain->text(), password->text()};
    if (remember)
        result.remember = remember->isChecked();
    // Clears the line edit's copy of the password once it is in result.
    password->clear();
    return result;
}

// Builds rich text from a base line, an extra paragraph when the certificate changed and one when
// the name does not match, then subject, issuer and fingerprint. Every certificate string is
// HTML-escaped, and the port goes in as a number. Reject is the default button, and any ending
// other than a click on Trust always or Accept once yields Reject.
Prompts::CertificateAnswer QtPrompts::certificate(const Certificate& c)
{
    QString text =
        (c.gateway ? QObject::tr("The identity of the RD Gateway %1 (port %2) cannot be verified.")
                   : QObject::tr("The identity of the remote computer %1 (port %2) cannot be verified."))
            .arg(c.host.toHtmlEscaped())
            .arg(c.port);
    if (c.changed)
        text += QObject::tr("<p><b>Warning: the certificate of this server has changed since you trusted it. "
                            "Someone may be intercepting the connection.</b><br>Old fingerprint: %1</p>")
                    .arg(c.oldFingerprint.toHtmlEscaped());
    if (c.nameMismatch)
        text +=
            QObject::tr("<p><b>Warning: the name in the certificate does not match the server name.</b></p>");
    text += QObject::tr("<p>Subject: %1<br>Issuer: %2<br>Fingerprint: %3</p>"
                        "<p>Do you trust this certificate?</p>")
                .arg(c.subject.toHtmlEscaped(), c.issuer.toHtmlEscaped(), c.fingerprint.toHtmlEscaped());
    QMessageBox box(QMessageBox::Warning,
                    c.gateway ? QObject::tr("Gateway Certificate") : QObject::tr("Server Certificate"), text,
                    QMessageBox::NoButton, parentWindow());
    box.setTextFormat(Qt::RichText);
    auto* trust = box.addButton(QObject::tr("&Trust always"), QMessageBox::AcceptRole);
    auto* once = box.addButton(QObject::tr("Accept &once"), QMessageBox::YesRole);
    auto* reject = box.addButton(QObject::tr("&Reject"), QMessageBox::RejectRole);
    box.setDefaultButton(reject);
    box.exec();
    if (box.clickedButton() == trust)
        return CertificateAnswer::Trust;
    if (box.clickedButton() == once)
        return CertificateAnswer::AcceptOnce;
    return CertificateAnswer::Reject;
}

// Returns true only when Connect was clicked. Don't connect is both the default and the escape
// button, so Enter or Escape refuse.
bool QtPrompts::connectUnverified(const QString& host, quint16 port)
{
    const QString text =
        QObject::tr("<p>The identity of the remote computer %1 (port %2) cannot be verified.</p>"
                    "<p>It uses the old RDP security layer, which has no certificate: anyone on the "
                    "network between you and the server could pose as it and read what you type, "
                    "passwords included.</p><p>Do you want to connect anyway?</p>")
            .arg(host.toHtmlEscaped())
            .arg(port);
    QMessageBox box(QMessageBox::Warning, QObject::tr("Server Identity"), text, QMessageBox::NoButton,
                    parentWindow());
    box.setTextFormat(Qt::RichText);
    auto* connect = box.addButton(QObject::tr("&Connect"), QMessageBox::AcceptRole);
    auto* refuse = box.addButton(QObject::tr("&Don't connect"), QMessageBox::RejectRole);
    box.setDefaultButton(refuse);
    box.setEscapeButton(refuse);
    box.exec();
    return box.clickedButton() == connect;
}

// Host and reason go in with one arg() call, so a percent sign followed by a digit inside the host
// cannot be taken for the placeholder of the reason.
void QtPrompts::trustNotStored(const Certificate& certificate, const QString& reason)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Server Certificate"),
                    QObject::tr("The certificate of %1 is trusted for this session only: it could not be "
                                "stored, so you will be asked again at the next connection.\n\n%2")
                        .arg(certificate.host, reason),
                    QMessageBox::Ok, parentWindow());
    box.exec();
}

// The gateway's own text is shown as plain text, with the gateway named in the informative line
// under it; consent changes only that line's wording. Returns true only on Accept, with Decline as
// both the default and the escape button.
bool QtPrompts::gatewayMessage(const QString& gateway, const QString& text, bool consent)
{
    // The gateway's name goes into the box, where a narrow box's title would cut it off.
    QMessageBox box(QMessageBox::Information, QObject::tr("Gateway Message"), text, QMessageBox::NoButton,
                    parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(consent ? QObject::tr("From the RD Gateway %1, which lets you through only when "
                                                 "you accept.")
                                         .arg(gateway)
                                   : QObject::tr("From the RD Gateway %1.").arg(gateway));
    auto* accept = box.addButton(QObject::tr("&Accept"), QMessageBox::AcceptRole);
    auto* decline = box.addButton(QObject::tr("&Decline"), QMessageBox::RejectRole);
    box.setDefaultButton(decline);
    box.setEscapeButton(decline);
    // A message box sizes itself to its text; widen it so the title shows whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(50 * box.fontMetrics().averageCharWidth(), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    return box.clickedButton() == accept;
}

// One row per conflict in the order given. Each row has its own button group, so the choice is
// exclusive per row, and Keep mine is preselected. On Save the answers are read from the Keep mine
// buttons in the same order, so answers[i] is true when conflicts[i] keeps mine; Cancel or closing
// the dialog returns nothing.
std::optional<QList<bool>> QtPrompts::resolveEditConflicts(const QString& fileName,
                                                           const QList<KeyConflict>& conflicts)
{
    QDialog dialog(parentWindow());
    dialog.setObjectName(QStringLiteral("EditConflictDialog"));
    dialog.setWindowTitle(QObject::tr("Changed by someone else"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro = new QLabel(QObject::tr("\"%1\" was changed elsewhere since it was read. These settings "
                                         "were changed there and here; choose which to keep.")
                                 .arg(QDir::toNativeSeparators(fileName)));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QObject::tr("<b>Setting</b>")), 0, 0);
    grid->addWidget(new QLabel(QObject::tr("<b>Keep mine</b>")), 0, 1);
    grid->addWidget(new QLabel(QObject::tr("<b>Take theirs</b>")), 0, 2);
    // A value "s:text" shows its text; a key not set on one side says so.
    const auto shown = [](const QString& value) {
        // Everything after the first colon is kept: "s:C:\dir" shows "C:\dir", and a value without
        // a colon shows empty.
        return value.isNull() ? QObject::tr("(not set)") : value.section(u':', 1);
    };
    QList<QRadioButton*> mine;
    for (qsizetype i = 0; i < conflicts.size(); ++i) {
        const KeyConflict& conflict = conflicts.at(i);
        // Row 0 holds the headings, so conflict i goes into row i+1.
        const int row = int(i) + 1;
        auto* keep = new QRadioButton(shown(conflict.mine));
        auto* take = new QRadioButton(shown(conflict.theirs));
        auto* group = new QButtonGroup(&dialog);
        group->addButton(keep);
        group->addButton(take);
        keep->setChecked(true);
        // Plain text, so a key name is never read as markup, unlike the bold headings.
        auto* key = new QLabel(conflict.key);
        key->setTextFormat(Qt::PlainText);
        grid->addWidget(key, row, 0);
        grid->addWidget(keep, row, 1);
        grid->addWidget(take, row, 2);
        mine.append(keep);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<bool> answers;
    for (const QRadioButton* keep : std::as_const(mine))
        answers.append(keep->isChecked());
    return answers;
}
