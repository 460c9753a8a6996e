#pragma once

// A list of servers above the server tree, used twice: the favourites and the most recently used.
//
//   design name                          member
//   PanelFav, PanelMRU                   m_panel (a plain QWidget: qvrdps.ini keeps its height)
//   PanelFavHeader, PanelMRUHeader       m_header (a click folds the panel)
//   ImageUp, ImageMRUUp                  m_openArrow
//   ImageDown, ImageMRUDown              m_foldedArrow
//   ListViewFav, ListViewMRU             m_list
//   FavModel, MRUModel                   m_model
//   PopupMenuFav, pomMRU                 m_menu
//   pomFavMoveup, pomFavMovedown         m_moveUp, m_moveDown (favourites only)
//   acFavRemove, acMRURemove             the window's actions, handed in by setMenuActions()
//
// Every row carries its server's file path (Qt::UserRole + 1 of its first item), so two servers of
// one name never mix; rows are found by that path. The panel knows no catalogue: the window gives it
// rows and hears through its signals what the user did.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Prompts;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QWidget;
class TagColours;
class TQVRDElement;

class ServerListPanel : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        Favorites,       // caption and file; the user orders the rows and removes them after a question
        MostRecentlyUsed // caption, connect count and name; the window ranks the rows
    };

    struct Row
    {
        QString caption;
        QString fileName;
        QString name; // shown by the most-recently-used list only
        int count = 0;
        int picture = 0;
    };

    // The panel's widgets are made as children of parent (the "Server" panel's splitter), so the
    // properties store names them from the window as before. The panel lives as long as they do.
    ServerListPanel(Kind kind, Prompts& prompts, QWidget* parent);

    // The panel as a whole, to place it in the splitter and to store its height.
    QWidget* widget() const;
    // The context menu: serverActions on top, then remove, which removes the selected row.
    void setMenuActions(const QList<QAction*>& serverActions, QAction* remove);
    // Drags from source are taken when carriesServer says the drag holds a server; a drop emits
    // serverDropped(). Any other drop is refused, so the model never decodes what is dropped.
    void acceptDropsFrom(const QWidget* source, std::function<bool()> carriesServer);

    void setRows(const QList<Row>& rows);
    void appendRow(const Row& row);
    void clear();
    QStringList fileNames() const;

    // Relabels each row whose server has a caption; the other rows keep theirs.
    using CaptionOf = std::function<std::optional<QString>(const QString& fileName)>;
    void setCaptions(const CaptionOf& captionOf);
    // A server's file was renamed: its rows follow it.
    void renameFile(const QString& oldFileName, const QString& newFileName, const QString& newName);
    void removeFile(const QString& fileName);

    // Each row's server (found by its file) shows its colour tag as a stripe at the caption's
    // left; the list paints again when the tags change.
    void setTagColours(TagColours* colours,
                       std::function<const TQVRDElement*(const QString& fileName)> serverOf);

    void setVisible(bool visible);
    // The columns besides the caption and the list's header show in debug mode only.
    void setDetailsShown(bool shown);

public slots:
    // The tags may have changed: the visible rows are painted again.
    void refreshColours();
    void setPicture(const QString& fileName, int picture);
    // The first column takes the list's width less room for a scroll bar.
    void fitFirstColumn();
    // Folds the panel to its header, or opens it to its former height.
    void toggleFolded();
    void removeSelectedRow();

signals:
    // The user selected a row.
    void serverSelected(const QString& fileName);
    // A double-click on a row, or Enter.
    void serverActivated(const QString& fileName);
    void serverDropped();
    // The user removed a row.
    void rowRemoved(const QString& fileName);
    // The user moved a row; fileNames are the rows' files in their new order.
    void rowsReordered(const QStringList& fileNames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QStandardItem*> makeItems(const Row& row) const;
    int selectedRow() const;
    QString fileNameAt(int row) const;
    int rowOf(const QString& fileName) const;
    void moveSelectedRow(int by);
    void updateRowActions();
    void showMenu(const QPoint& position);
    bool dragEvent(QEvent* event);

    const Kind m_kind;
    Prompts& m_prompts;
    QWidget* m_panel = nullptr;
    QFrame* m_header = nullptr;
    QLabel* m_openArrow = nullptr;
    QLabel* m_foldedArrow = nullptr;
    QTreeView* m_list = nullptr;
    QStandardItemModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_remove = nullptr;
    QAction* m_moveUp = nullptr;
    QAction* m_moveDown = nullptr;
    const QWidget* m_dropSource = nullptr;
    std::function<bool()> m_carriesServer;
    bool m_folded = false;
    int m_openHeight = 0; // the height before folding
};
