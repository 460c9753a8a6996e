/*
 * Turns the program's arguments into one CommandLine. A parse error, help and version are checked
 * in that order, and each ends the checks; only then is the single optional file looked at. With
 * no file the mode stays Catalogue.
 */
#include "core/CommandLine.h"

#include <QCommandLineParser>

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps Remote Desktop servers as .rdp files in a folder tree and opens them in tabs.\n"
                       "Given a .rdp file, opens that one session in a window of its own."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A .rdp file to connect to."),
                                 QStringLiteral("[file]"));

    CommandLine result;
    // Taken before parsing, so an Error result still carries the usage text to show.
    result.help = parser.helpText();
    if (!parser.parse(arguments)) {
        result.mode = Mode::Error;
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(helpOption)) {
        result.mode = Mode::Help;
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.mode = Mode::Version;
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.mode = Mode::Error;
        result.error = QStringLiteral("Give one connection file at most.");
    } else if (files.size() == 1) {
        // An empty argument ("") is refused as an error rather than taken for no file.
        result.mode = files.first().isEmpty() ? Mode::Error : Mode::SingleSession;
        result.file = files.first();
        if (result.mode == Mode::Error)
            result.error = QStringLiteral("The connection file's name is empty.");
    }
    return result;
}
