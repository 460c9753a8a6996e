#pragma once

// The "Overview" page: the filter above the table of all servers, the table's popup and its
// "Show Columns" menu.
//
//   design name                          member
//   EditFilter                           m_filterEdit
//   SpeedButtonClearSearch               m_clearButton
//   FrameOverview                        m_frame (ListViewOverviewFilter, its OverviewModel)
//   PopupMenuOverview                    m_menu
//   mitOverviewEditServer                m_editServers
//   mitOverviewWake                      m_wake
//   RDPPort1 ("Show Columns")            m_columnsMenu
//   mitConnectionTime … mitAlias         m_columnEntries (each entry's "Tag" holds its column width)
//
// Rows carry their element; the page names servers to the window by file path. It knows no
// catalogue: the window hands it the element list to show.

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class TFrameOverview;
class TagColours;
class TPropertiesStore;
class TQVRDElement;
class TQVRDElementList;

class OverviewPage : public QObject
{
    Q_OBJECT

public:
    // The widgets are laid out in page; the menus belong to menuOwner (the window), so that the
    // properties store names the column entries from the window as before.
    OverviewPage(QWidget* page, QWidget* menuOwner);

    // The popup: serverActions on top, then "Wake" and "Edit Server", "Show Columns", then exportAction.
    void setMenuActions(const QList<QAction*>& serverActions, QAction* exportAction);
    // The column entries' ticks and widths in qvrdps.ini.
    void registerStoredProperties(TPropertiesStore& store);

    QString filter() const;
    // Shows the servers below path (a folder or a file), in the platform's separators.
    void setFilterPath(const QString& path);
    void clearFilter();
    void focusFilter();

    // The table lists the elements that pass the filter; folders show relative to rootFolder.
    void rebuild(const TQVRDElementList& elements, const QString& rootFolder);
    // Drops every row; the rows point at elements, so this comes before they go.
    void clear();
    void removeRow(const TQVRDElement* element);
    // Repaints the element's row: cells read the element whenever they paint.
    void rowChanged(const TQVRDElement* element);
    void scrollTo(const TQVRDElement* element);
    // Each row's server shows its colour tag as a stripe at the name's left; the table paints
    // again when the tags change.
    void setTagColours(TagColours* colours);
    // The elements of the selected rows, in row order.
    QList<TQVRDElement*> selectedElements() const;
    // Whether each column shows now (not hidden and wider than 0).
    QList<bool> visibleColumns() const;

    // Column widths as stored in qvrd.ini; columns without a width keep theirs.
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int>& widths);
    // Each column that "Show Columns" lists takes its entry's remembered width.
    void applyColumnEntryWidths();

public slots:
    // The server's row repaints: cells read the element's picture and times whenever they paint.
    void setPicture(const QString& fileName, int picture);

signals:
    void filterChanged();
    // The user selected a row, or double-clicked it.
    void serverSelected(const QString& fileName);
    void serverActivated(const QString& fileName);
    // "Edit Server(s)" in the popup.
    void editServersRequested();
    // "Wake" in the popup: the selected rows' servers.
    void wakeServersRequested();

private:
    void showColumn(QAction* entry);
    // Before the popup shows: ticks follow the columns, and the edit entry counts the rows.
    void prepareMenu();
    QString firstSelectedFile() const;

    QLineEdit* m_filterEdit = nullptr;
    QToolButton* m_clearButton = nullptr;
    TFrameOverview* m_frame = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_editServers = nullptr;
    QAction* m_wake = nullptr;
    QMenu* m_columnsMenu = nullptr;
    QList<QAction*> m_columnEntries;
};
