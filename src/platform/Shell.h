#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// The seam to the desktop: starting programs and opening documents, pages and folders.
// Called on the GUI thread only.
class Shell
{
public:
    virtual ~Shell() = default;
    // Starts a program detached, without a shell; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Opens a file with the application the desktop registered for it.
    virtual bool openDocument(const QString& path) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens a folder in the desktop's file manager.
    virtual bool openFolder(const QString& path) = 0;
};
