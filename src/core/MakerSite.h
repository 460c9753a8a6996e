#pragma once

#include <QString>
#include <QUrl>

// The maker's web site: the home page, and the update server unless the options name a mirror.
namespace MakerSite {

inline QString Address()
{
    return QStringLiteral("https://www.dizovudidaraved.example");
}

inline QUrl HomePage()
{
    return QUrl(Address() + QStringLiteral("/links/dizovudidaraved"));
}

} // namespace MakerSite
