/*
 * Moves the program's settings between AppSettings and a TIniFile. load clears each list and
 * refills it from its section, falling back to defaults where sections are empty. save erases each
 * section before writing it, so removed entries leave the file. Favourite, MRU and last-used paths
 * are stored relative to CatalogueRoot when they lie below it and made absolute again by FileOf.
 * Favourites and MRU are written only when StoreFavoritesAndMru is set, and export fields only
 * once FieldsFilled.
 */
#include "core/AppSettings.h"

#include "core/TIniFile.h"
#include "model/TRDPFile.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

const QString Main = QStringLiteral("MAIN");
const QString Favorites_ = QStringLiteral("FAVORITES");
const QString ServerTasks_ = QStringLiteral("SERVER TASKS");
const QString Overview = QStringLiteral("OVERVIEW");
const QString Mru_ = QStringLiteral("MRU");
const QString LastUsed_ = QStringLiteral("LAST USED");
const QString Export_ = QStringLiteral("EXPORT");
const QString ExportFields = QStringLiteral("ExportFields");
const QString LogEvents_ = QStringLiteral("LOG EVENTS");
const QString OpenSessions_ = QStringLiteral("OPEN SESSIONS");
const QString DetachedSessions_ = QStringLiteral("OPEN SESSIONS DETACHED");

} // namespace

QList<AppSettings::ServerTask> AppSettings::DefaultServerTasks()
{
    // Each in a terminal that stays open; Linux ping runs until stopped, so the plain "Ping" counts.
    return {
        {QStringLiteral("Ping"), QStringLiteral("xterm -hold -e ping -c 4 %IP%")},
        {QStringLiteral("Ping Continuously (ping -t)"), QStringLiteral("xterm -hold -e ping %IP%")},
        {QStringLiteral("Trace Route"), QStringLiteral("xterm -hold -e traceroute %IP%")},
        {QStringLiteral("Pathping"), QStringLiteral("xterm -hold -e mtr --report %IP%")},
        {QStringLiteral("Terminal Session Info"),
         QStringLiteral("xterm -hold -e nmap -Pn -p 3389 --script rdp-ntlm-info %IP%")},
    };
}

bool AppSettings::Logs(SessionEvent event) const
{
    // Names match without regard to case. An event with no entry in the list counts as logged.
    const QString name = SessionEventName(event);
    for (const LogEventFilter& entry : LogEvents)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.ticked;
    return true;
}

void AppSettings::SetLogged(const QString& name, bool ticked)
{
    // Every matching entry changes. An unknown name adds nothing, so Logs keeps answering true for
    // it.
    for (LogEventFilter& entry : LogEvents)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            entry.ticked = ticked;
}

namespace {

QString PlaceKey(int number)
{
    return QStringLiteral("Place") + QString::number(number);
}

// "x,y,width,height"; none for anything else, an empty size, or coordinates no screen reaches (a
// hand-edited file must not make the window's own arithmetic overflow).
std::optional<QRect> PlaceOf(const QString& stored)
{
    const QStringList parts = stored.split(u',');
    // "10, 20, 800,600" gives QRect(10, 20, 800, 600) after trimming. Three parts, or any text
    // that is not a number, gives none.
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool number = false;
        values[i] = parts[i].trimmed().toInt(&number);
        if (!number || std::abs(values[i]) > 100000)
            return std::nullopt;
    }
    // Negative x and y pass; only the width and height must be positive.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

// A relative MRU key names a file; one without the suffix is a bare server name of older versions.
bool IsFileKey(const QString& key)
{
    return key.endsWith(QStringLiteral(".rdp"), Qt::CaseInsensitive);
}

} // namespace

QString AppSettings::StoredPath(const QString& fileName) const
{
    // With no root or no name, the name comes back as given.
    if (CatalogueRoot.isEmpty() || fileName.isEmpty())
        return fileName;
    const QString root = QDir::cleanPath(CatalogueRoot);
    const QString file = QDir::cleanPath(fileName);
    // The trailing slash stops root "/data/cat" from matching "/data/catalogue/x".
    // "/data/cat/A/s.rdp" becomes "A/s.rdp". The root itself is not shortened to empty, and a file
    // outside the root comes back uncleaned.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return file.startsWith(prefix) && file.size() > prefix.size() ? file.mid(prefix.size()) : fileName;
}

QString AppSettings::FileOf(const QString& stored) const
{
    // Absolute (also a Windows form an older version kept): as it is.
    if (CatalogueRoot.isEmpty() || stored.isEmpty() || stored.startsWith(u'/') || stored.contains(u':') ||
        stored.startsWith(u'\\'))
        return stored;
    // "A/s.rdp" under root "/data/cat" becomes "/data/cat/A/s.rdp".
    const QString root = QDir::cleanPath(CatalogueRoot);
    return root.endsWith(u'/') ? root + stored : root + u'/' + stored;
}

void AppSettings::load(const TIniFile& ini)
{
    Favorites.clear();
    for (const QString& key : ini.ReadSection(Favorites_))
        Favorites.append({key, FileOf(ini.ReadString(Favorites_, key, QString()))});

    Mru.clear();
    for (const QString& key : ini.ReadSection(Mru_)) {
        // The value is a use count. "A/s.rdp=3" gives its name without the suffix, count 3 and its
        // absolute path. A bare key gives that name with no path.
        const int count = ini.ReadInteger(Mru_, key, 0);
        if (IsFileKey(key))
            Mru.append({FileNameWithoutExt(key), count, FileOf(key)});
        else
            Mru.append({key, count, QString()});
    }

    // Server tasks; the defaults when none are stored.
    ServerTasks.clear();
    for (const QString& name : ini.ReadSection(ServerTasks_))
        ServerTasks.append({name, ini.ReadString(ServerTasks_, name, {})});
    // If the user deleted every task, save writes none, and the next load brings the defaults
    // back.
    if (ServerTasks.isEmpty())
        ServerTasks = DefaultServerTasks();
    ServerTaskColumnWidths[0] = ini.ReadInteger(Main, "ServerTaskStringGridColWidth1", 80);
    ServerTaskColumnWidths[1] = ini.ReadInteger(Main, "ServerTaskStringGridColWidth2", 80);

    // Overview column widths: as many columns as keys, each read by its number.
    OverviewColumnWidths.clear();
    // Widths are read by number up to the count of keys. With keys 0, 1 and 3, columns 0 to 2 are
    // read, column 2 reads 0, and key 3 is ignored.
    const int storedColumns = int(ini.ReadSection(Overview).size());
    for (int column = 0; column < storedColumns; ++column)
        OverviewColumnWidths.append(ini.ReadInteger(Overview, QString::number(column), 0));

    // Log event filter: every event ticked when none is stored.
    LogEvents.clear();
    const QStringList events = ini.ReadSection(LogEvents_);
    if (events.isEmpty()) {
        for (SessionEvent event : AllSessionEvents())
            LogEvents.append({SessionEventName(event), true});
    } else {
        for (const QString& key : events) {
            const QString& name = key; // kept as read, also a name no event has
            // Names that repeat without regard to case keep only the first value read.
            if (std::ranges::any_of(LogEvents, [&](const LogEventFilter& e) {
                    return e.name.compare(name, Qt::CaseInsensitive) == 0;
                }))
                continue;
            LogEvents.append({name, ini.ReadBool(LogEvents_, key, true)});
        }
    }
    // The sort compares names with case, and entries that compare equal keep their read order.
    std::ranges::stable_sort(LogEvents, {}, &LogEventFilter::name);

    // Last used files: keys "1" to "n", all of them, however many were stored.
    LastUsed.clear();
    // A gap in the numbers reads empty text, and FileOf keeps it as an empty entry.
    const int lastUsedCount = int(ini.ReadSection(LastUsed_).size());
    for (int i = 1; i <= lastUsedCount; ++i)
        LastUsed.append(FileOf(ini.ReadString(LastUsed_, QString::number(i), {})));
    // A stored 0 or negative number becomes 1 second.
    CataloguePollSeconds = std::max(1, ini.ReadInteger(Main, "CataloguePollSeconds", 10));

    // Open sessions: keys "1" to "n" in tab order.
    OpenSessions.clear();
    // Open sessions are kept as written, without FileOf, and empty values are dropped.
    const int openCount = int(ini.ReadSection(OpenSessions_).size());
    for (int i = 1; i <= openCount; ++i)
        if (const QString file = ini.ReadString(OpenSessions_, QString::number(i), {}); !file.isEmpty())
            OpenSessions.append(file);
    // Keys "1" to "n" name the files, "Place1" to "Placen" where their windows were; the count of
    // keys is an upper bound for n, so a build that knows no places reads the files all the same.
    DetachedSessions.clear();
    DetachedPlaces.clear();
    const int detachedCount = int(ini.ReadSection(DetachedSessions_).size());
    for (int i = 1; i <= detachedCount; ++i) {
        const QString file = ini.ReadString(DetachedSessions_, QString::number(i), {});
        if (file.isEmpty())
            continue;
        DetachedSessions.append(file);
        // A place is read only for a file that is present. Places are keyed by file, so a file
        // listed twice keeps the last place read.
        if (const std::optional<QRect> place = PlaceOf(ini.ReadString(DetachedSessions_, PlaceKey(i), {})))
            DetachedPlaces.insert(file, *place);
    }

    SettingsPanelPlace = ini.ReadString(Main, "CSP", "R");

    Export.Captions = ini.ReadBool(Export_, "Captions", true);
    Export.Separator = ini.ReadString(Export_, "Separator", ";");
    Export.Filename = ini.ReadString(Export_, "Filename", "DUDuraviRezuzizAvidez.csv");
}

void AppSettings::save(TIniFile& ini) const
{
    // With the option off, neither section is erased or written.
    if (StoreFavoritesAndMru) {
        ini.EraseSection(Favorites_);
        for (const FavoriteEntry& favorite : Favorites)
            ini.WriteString(Favorites_, favorite.name, StoredPath(favorite.path));
        ini.EraseSection(Mru_);
        for (const MruCount& entry : Mru) {
            // A file outside the root has no relative name: it keeps the bare name.
            const QString stored = StoredPath(entry.path);
            // A key is relative only when the path is non-empty and StoredPath shortened it.
            // Otherwise the bare name is written, which load reads back as a name with no path.
            const bool relative = !entry.path.isEmpty() && stored != entry.path;
            ini.WriteString(Mru_, relative ? stored : entry.name, QString::number(entry.count));
        }
    }

    ini.EraseSection(ServerTasks_);
    // Tasks with empty names are dropped.
    for (const ServerTask& task : ServerTasks)
        if (!task.name.isEmpty())
            ini.WriteString(ServerTasks_, task.name, task.command);
    ini.WriteInteger(Main, "ServerTaskStringGridColWidth1", ServerTaskColumnWidths[0]);
    ini.WriteInteger(Main, "ServerTaskStringGridColWidth2", ServerTaskColumnWidths[1]);

    ini.EraseSection(Overview);
    for (int column = 0; column < OverviewColumnWidths.size(); ++column)
        ini.WriteInteger(Overview, QString::number(column), OverviewColumnWidths[column]);

    ini.EraseSection(LastUsed_);
    // At most LastUsedStored paths are written, under keys counted from 1.
    for (int i = 0; i < LastUsed.size() && i < LastUsedStored; ++i)
        ini.WriteString(LastUsed_, QString::number(i + 1), StoredPath(LastUsed[i]));
    ini.WriteInteger(Main, "CataloguePollSeconds", CataloguePollSeconds);

    ini.EraseSection(OpenSessions_);
    // Full paths, matching load, which reads these without FileOf.
    for (int i = 0; i < OpenSessions.size(); ++i)
        ini.WriteString(OpenSessions_, QString::number(i + 1), OpenSessions[i]);
    ini.EraseSection(DetachedSessions_);
    for (int i = 0; i < DetachedSessions.size(); ++i) {
        ini.WriteString(DetachedSessions_, QString::number(i + 1), DetachedSessions[i]);
        // The place key shares the file's number, so "Place2" belongs to key "2".
        if (const auto place = DetachedPlaces.constFind(DetachedSessions[i]); place != DetachedPlaces.cend())
            ini.WriteString(DetachedSessions_, PlaceKey(i + 1),
                            QStringLiteral("%1,%2,%3,%4")
                                .arg(place->x())
                                .arg(place->y())
                                .arg(place->width())
                                .arg(place->height()));
    }

    ini.WriteString(Main, "CSP", SettingsPanelPlace);

    ini.WriteBool(Export_, "Captions", Export.Captions);
    ini.WriteString(Export_, "Separator", Export.Separator);
    ini.WriteString(Export_, "Filename", Export.Filename);
    // While the fields are unfilled, the stored field choices are left as they are.
    if (Export.FieldsFilled) {
        ini.EraseSection(ExportFields);
        for (int column = 0; column < Export.Fields.size(); ++column)
            ini.WriteBool(ExportFields, QString::number(column), Export.Fields[column]);
    }

    ini.EraseSection(LogEvents_);
    for (const LogEventFilter& entry : LogEvents)
        ini.WriteBool(LogEvents_, entry.name, entry.ticked);
}
