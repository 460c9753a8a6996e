#include "LogonName.h"

LogonName LogonName::split(const QString& user, const QString& domain)
{
    const qsizetype slash = user.indexOf(u'\\');
    // An explicit domain wins: the user name is then taken as it stands.
    if (!domain.isEmpty() || slash <= 0)
        return {user, domain};
    return {user.mid(slash + 1), user.left(slash)};
}
