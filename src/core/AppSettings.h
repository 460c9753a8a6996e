#pragma once

#include "core/Catalogue.h"
#include "core/SessionEvent.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class TIniFile;

// What qvrd.ini holds besides the window's place and size: server tasks, the event-log filter,
// last-used files, export options, connect counts and favourites, and the widths and places of a
// few views. The window shows and edits it; load and save are the only readers and writers of
// those sections.
struct AppSettings
{
    struct ServerTask
    {
        QString name;
        QString command;
        bool operator==(const ServerTask&) const = default;
    };
    struct LogEventFilter
    {
        QString name; // an event's name, or a name a hand-edited file brought along
        bool ticked = true;
    };
    struct MruCount
    {
        QString name;
        int count = 0;
        QString path; // the server's file; empty for an entry stored by name alone, as older versions did
    };
    // The export dialog's options: it starts from them and leaves its choices here. Fields holds
    // the ticks of its field list by column index; while FieldsFilled is false (the dialog was not
    // shown this run) save keeps the stored field ticks as they are.
    struct ExportOptions
    {
        bool Captions = true;
        QString Separator = QStringLiteral(";");
        QString Filename = QStringLiteral("DUDuraviRezuzizAvidez.csv");
        QList<bool> Fields;
        bool FieldsFilled = false;
    };

    static QList<ServerTask> DefaultServerTasks();
    static constexpr int LastUsedStored = 10;

    QList<ServerTask> ServerTasks;
    int ServerTaskColumnWidths[2] = {80, 80};
    QList<LogEventFilter> LogEvents; // sorted by name
    QStringList LastUsed;
    // The files of the sessions that were open at the last close, in tab order; stored only while
    // "Reopen the sessions that were open at close" is on (the window fills it at close).
    QStringList OpenSessions;
    // Those of OpenSessions that were in windows of their own, kept in a section of their own so
    // that a build without detached windows reads OpenSessions as before.
    QStringList DetachedSessions;
    // Where those windows were (the frame's top left and the window's size), by file. A session
    // stored by an older build has none and comes back at the default place.
    QHash<QString, QRect> DetachedPlaces;
    ExportOptions Export;
    QList<MruCount> Mru;             // in stored order
    QList<FavoriteEntry> Favorites;  // in stored order
    QList<int> OverviewColumnWidths; // by column; columns past the end keep their widths
    // "R": the connection settings panel in its own dock area; anything else: beside the server panel.
    QString SettingsPanelPlace = QStringLiteral("R");
    // Seconds between two looks at a connection root folder on a network file system, whose changes
    // made elsewhere no notification reports.
    int CataloguePollSeconds = 10;
    // The connection root folder, set before load and save: favourites, MRU counts and last-used
    // files name the servers below it by their path relative to it ("Customers/web.rdp"), so a root
    // mounted elsewhere on another machine, or moved, keeps them. Paths outside it stay absolute,
    // and absolute paths below it that older versions stored are read and then stored relative.
    QString CatalogueRoot;
    // The stored form of a server's file, and the file of a stored form.
    QString StoredPath(const QString& fileName) const;
    QString FileOf(const QString& stored) const;

    // False when this run cannot see the stored servers (the root folder could not be created):
    // save then leaves the stored favourites and connect counts as they are.
    bool StoreFavoritesAndMru = true;

    // Whether the log shows an event; an event missing from a hand-edited filter is shown.
    bool Logs(SessionEvent event) const;
    void SetLogged(const QString& name, bool ticked);

    void load(const TIniFile& ini);
    void save(TIniFile& ini) const;
};
