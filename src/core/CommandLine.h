#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line: show the catalogue, open one connection
// file in a window of its own, or print its help or version.
struct CommandLine
{
    enum class Mode
    {
        Catalogue,
        SingleSession,
        Help,
        Version,
        Error
    };

    Mode mode = Mode::Catalogue;
    QString file;  // SingleSession: the connection file as given
    QString error; // Error: what was wrong, for the user
    QString help;  // the usage text

    // arguments as QCoreApplication::arguments() gives them, the program first.
    static CommandLine Parse(const QStringList& arguments);
};
