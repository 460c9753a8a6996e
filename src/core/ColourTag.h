#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TRDPFile;

// A colour per environment ("red" for production, say), so nobody types into the wrong server. A
// server's tag is a program key of its .rdp file; a folder's lives in a small INI file inside the
// folder (FolderFileName, section [Folder], key ColourTag), which the catalogue never lists as a
// server. Both go wherever the catalogue goes, so a team that shares the folder shares the tags.
// A server without a tag of its own takes the nearest folder's up to the root folder.
namespace ColourTag {

// The name of the folder's file: hidden, and no .rdp file.
inline constexpr QLatin1StringView FolderFileName{".dizo-folder.ini"};

// The named tags, in the order a list offers them; "none" is the empty name.
QStringList Names();
// The name in its stored form (lower case) when it is one of Names(); empty for none and for any
// other text.
QString Normalised(const QString& name);
// The colour of a named tag as 0xRRGGBB; 0 for none.
quint32 Rgb(const QString& name);

// A server's own tag; empty when it has none.
QString OfServer(const TRDPFile& file);
// Sets it for the file's next save (empty: none). A file without the key gets none for none.
void SetForServer(TRDPFile& file, const QString& name);

// A folder's own tag; empty when it has none or its file cannot be read.
QString OfFolder(const QString& folder);
// Writes the folder's tag (empty: none, and the file goes when it holds nothing else); false with
// a text naming the file and the reason.
bool SetForFolder(const QString& folder, const QString& name, QString* error = nullptr);

// The tag a server shows: its own, else its nearest folder's up to rootFolder. Folder tags are
// read once per folder and kept until Forget().
class Resolver
{
public:
    explicit Resolver(QString rootFolder);
    QString Effective(const QString& serverFile, const TRDPFile& file);
    // The same for a server whose own tag is known already (a summary's), reading no server file.
    QString Effective(const QString& serverFile, const QString& ownTag);
    QString OfFolderCached(const QString& folder);
    // Folder files may have changed: read them again when next asked.
    void Forget() { m_folders.clear(); }

private:
    QString m_root;
    QHash<QString, QString> m_folders;
};

} // namespace ColourTag
