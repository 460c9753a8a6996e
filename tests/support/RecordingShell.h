/*
 * Stands in for the desktop shell in tests: each of the four requests appends a Call with its kind
 * and target to calls, in the order they were made, and returns succeed, so setting it to false
 * makes every request report failure. Only startProgram records arguments, and a URL is kept as
 * its string form.
 */
#pragma once

#include "platform/Shell.h"

#include <QUrl>

// Records what the program asks of the desktop and starts nothing.
class RecordingShell : public Shell
{
public:
    struct Call
    {
        QString kind; // "program", "document", "url", "folder"
        QString target;
        QStringList arguments;
    };

    QList<Call> calls;
    bool succeed = true;

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        calls.append({"program", program, arguments});
        return succeed;
    }
    bool openDocument(const QString& path) override
    {
        calls.append({"document", path, {}});
        return succeed;
    }
    bool openUrl(const QUrl& url) override
    {
        calls.append({"url", url.toString(), {}});
        return succeed;
    }
    bool openFolder(const QString& path) override
    {
        calls.append({"folder", path, {}});
        return succeed;
    }
};
