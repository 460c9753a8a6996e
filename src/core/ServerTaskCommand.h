#pragma once

#include <QString>
#include <QStringList>

// A server task's command line made into a program and its arguments for one server. The line is
// split like a shell would split words (quotes group, nothing is interpreted) and "%IP%" is replaced
// inside the arguments only, so the address can add neither a command nor an option.
struct ServerTaskCommand
{
    QString program;
    QStringList arguments;
    QString refusal; // not empty: the task must not run, and why

    static ServerTaskCommand Build(const QString& commandLine, const QString& address);
    // Why address must not be handed to a program (empty, a leading "-", blanks, control or shell
    // characters); empty when it is safe.
    static QString UnsafeAddressReason(const QString& address);
};
