/*
 * Splits a task's command line into a program and its arguments, then puts a server address in
 * place of "%IP%" inside the arguments only. The address is checked only when an argument uses it.
 * Any reason it is unsafe goes into refusal, and the arguments are then left unreplaced.
 */
#include "core/ServerTaskCommand.h"

#include <QProcess>

#include <algorithm>

namespace {

const QString Placeholder = QStringLiteral("%IP%");

// Characters a shell gives a meaning; a terminal's "-e" may hand its text to one.
const QString ShellCharacters = QStringLiteral("`;&|$<>()\\'\"*?{}!#~^");

} // namespace

ServerTaskCommand ServerTaskCommand::Build(const QString& commandLine, const QString& address)
{
    ServerTaskCommand command;
    const QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) {
        command.refusal = QStringLiteral("The task has no command.");
        return command;
    }
    // The program is always the first word, even when it holds "%IP%".
    command.program = words.first(); // a placeholder in the program stays as written
    command.arguments = words.mid(1);
    const bool usesAddress =
        std::any_of(command.arguments.cbegin(), command.arguments.cend(),
                    [](const QString& argument) { return argument.contains(Placeholder); });
    // A command with no "%IP%" in its arguments never checks the address, so it runs even for a
    // server without one.
    if (!usesAddress)
        return command;
    command.refusal = UnsafeAddressReason(address);
    if (!command.refusal.isEmpty())
        return command;
    for (QString& argument : command.arguments)
        argument.replace(Placeholder, address);
    return command;
}

QString ServerTaskCommand::UnsafeAddressReason(const QString& address)
{
    if (address.isEmpty())
        return QStringLiteral("The server has no address.");
    // Control characters are looked for first, and their message leaves the address out, unlike
    // the checks after it.
    for (const QChar c : address) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return QStringLiteral("The address holds a control character.");
    }
    for (const QChar c : address)
        if (c.isSpace())
            return QStringLiteral("The address \"%1\" holds a blank.").arg(address);
    if (address.startsWith('-'))
        return QStringLiteral("The address \"%1\" starts with \"-\" and would be read as an option.")
            .arg(address);
    for (const QChar c : address)
        if (ShellCharacters.contains(c))
            return QStringLiteral("The address \"%1\" holds the character \"%2\", which a shell interprets.")
                .arg(address, c);
    return {};
}
