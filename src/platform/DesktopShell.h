#pragma once

#include "platform/Shell.h"

// The real desktop: QProcess for programs, QDesktopServices for documents, pages and folders.
class DesktopShell : public Shell
{
public:
    bool startProgram(const QString& program, const QStringList& arguments) override;
    bool openDocument(const QString& path) override;
    bool openUrl(const QUrl& url) override;
    bool openFolder(const QString& path) override;
};
