#include "core/ColourTag.h"

#include "core/FileOps.h"
#include "core/TIniFile.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

struct Named
{
    QLatin1StringView name;
    quint32 rgb;
};

// Strong enough to tell apart in a stripe and a tab, light enough to read black text on.
constexpr std::array Tags = {
    Named{QLatin1StringView("red"), 0xE0443E},    Named{QLatin1StringView("orange"), 0xF08C28},
    Named{QLatin1StringView("yellow"), 0xE8C830}, Named{QLatin1StringView("green"), 0x48B04C},
    Named{QLatin1StringView("blue"), 0x3C82DC},   Named{QLatin1StringView("purple"), 0x9C5CC8},
    Named{QLatin1StringView("grey"), 0x909090},
};

const QString Section = QStringLiteral("Folder");
const QString Key = QStringLiteral("ColourTag");

QString folderFile(const QString& folder)
{
    return QDir(folder).filePath(ColourTag::FolderFileName);
}

// The folder's path without a trailing slash, as the walk up compares them.
QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(folder);
}

} // namespace

namespace ColourTag {

QStringList Names()
{
    QStringList names;
    for (const Named& tag : Tags)
        names.append(tag.name);
    return names;
}

QString Normalised(const QString& name)
{
    const QString trimmed = name.trimmed();
    for (const Named& tag : Tags)
        if (trimmed.compare(tag.name, Qt::CaseInsensitive) == 0)
            return tag.name;
    return {};
}

quint32 Rgb(const QString& name)
{
    const QString known = Normalised(name);
    for (const Named& tag : Tags)
        if (known == tag.name)
            return tag.rgb;
    return 0;
}

QString OfServer(const TRDPFile& file)
{
    return Normalised(file.OtherValue(QString(TRDPFile::ColourTagKey)));
}

void SetForServer(TRDPFile& file, const QString& name)
{
    const QString value = Normalised(name);
    // The same tag in another spelling, or an unknown name for none, stays as the file has it.
    if (Normalised(file.OtherValue(QString(TRDPFile::ColourTagKey))) == value)
        return;
    file.SetOtherLine(TRDPFile::ColourTagKey, u's', value);
}

QString OfFolder(const QString& folder)
{
    const QString path = folderFile(folder);
    if (!QFileInfo(path).isFile())
        return {};
    return Normalised(TIniFile(path).ReadString(Section, Key, QString()));
}

bool SetForFolder(const QString& folder, const QString& name, QString* error)
{
    const QString path = folderFile(folder);
    const QString value = Normalised(name);
    TIniFile ini(path);
    if (!ini.ReadError().isEmpty()) {
        if (error)
            *error = ini.ReadError();
        return false;
    }
    if (value.isEmpty())
        ini.DeleteKey(Section, Key);
    else
        ini.WriteString(Section, Key, value);
    const QStringList sections = ini.ReadSections();
    if (std::all_of(sections.begin(), sections.end(),
                    [&](const QString& section) { return ini.ReadSection(section).isEmpty(); })) {
        // Nothing else is kept there: no file rather than an empty one.
        if (QFile::exists(path) && !QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("Cannot remove \"%1\"").arg(QDir::toNativeSeparators(path));
            return false;
        }
        return true;
    }
    return ini.UpdateFile(error);
}

Resolver::Resolver(QString rootFolder) : m_root(cleanFolder(rootFolder)) {}

QString Resolver::OfFolderCached(const QString& folder)
{
    const QString clean = cleanFolder(folder);
    const auto found = m_folders.constFind(clean);
    if (found != m_folders.cend())
        return *found;
    return *m_folders.insert(clean, OfFolder(clean));
}

QString Resolver::Effective(const QString& serverFile, const TRDPFile& file)
{
    return Effective(serverFile, OfServer(file));
}

QString Resolver::Effective(const QString& serverFile, const QString& ownTag)
{
    if (const QString own = Normalised(ownTag); !own.isEmpty())
        return own;
    // Up from the server's folder; the root folder is the last one asked, and a server outside
    // it asks only its own folder.
    QString folder = cleanFolder(QFileInfo(serverFile).path());
    const bool inside = folder == m_root || folder.startsWith(m_root + u'/');
    while (true) {
        if (const QString tag = OfFolderCached(folder); !tag.isEmpty())
            return tag;
        if (!inside || folder == m_root)
            return {};
        const qsizetype slash = folder.lastIndexOf(u'/');
        if (slash <= 0)
            return {};
        folder = folder.left(slash);
    }
}

} // namespace ColourTag
