#pragma once

#include <QString>

// The user and domain a logon sends. Files made by the Windows client often keep the domain in the
// user name ("CORP\admin") and leave the domain empty; the server's NTLM check wants them apart.
// A name in the form "admin@corp.example" (a UPN) goes whole with an empty domain, as the Windows
// client sends it.
struct LogonName
{
    QString user;
    QString domain;

    static LogonName split(const QString& user, const QString& domain);
};
