#pragma once

#include "core/OverviewFilter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class TQVRDElement;
class TQVRDElementList;

// The overview table over the element list: one row per listed element, fourteen columns whose
// texts are read from the element and its summary whenever the view asks, so a rebuild only collects
// element pointers. The filter runs over an index of the searched texts (which remembers its last
// answers), and the views are told of the rows that went or came
// rather than of a new table, where that is a few runs of rows. The rows point at elements: clear
// or rebuild the model before an element of the list is deleted. GUI thread only.
class TOverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColName,
        ColAlias,
        ColAddress,
        ColConnectionTime,
        ColUsername,
        ColDomain,
        ColDescription,
        ColFolder,
        ColFilename,
        ColRDPPort,
        ColConnectToConsole,
        ColSmartSize,
        ColCreationTime,
        ColLastWrite,
        ColumnCount
    };

    // The fixed caption and default width of a column.
    static QString Caption(int column);
    static int DefaultWidth(int column);

    explicit TOverviewModel(QObject* parent = nullptr);

    // Lists, in list order, the elements that pass the filter. "Folder" is shown relative to rootFolder.
    void Rebuild(const TQVRDElementList& elements, const QString& filter, const QString& rootFolder);
    // Drops every row; the elements are not touched, so they may already be gone.
    void Clear();
    // The element's row, or -1 when it has none here.
    int Row(const TQVRDElement* element) const;
    TQVRDElement* Element(int row) const;
    QString CellText(int row, int column) const;
    // Drops the element's row, for an element about to be deleted.
    void RemoveRow(const TQVRDElement* element);
    // Lets the views repaint an element's row after its session data or its file's texts changed.
    void RowChanged(const TQVRDElement* element);
    // Rows then carry the element's status picture in column 0 (the main window's list has none).
    void SetShowPictures(bool show);

    // Rows then carry a check box in column 0, the export's choice of servers. A check belongs to
    // the element, so it stays with its row through a sort; Rebuild and Clear drop every check.
    void SetCheckable(bool checkable);
    bool IsChecked(int row) const;
    void SetChecked(const TQVRDElement* element, bool checked);
    // Checks every row, none, or flips each row's check.
    enum class CheckMode
    {
        All,
        None,
        Reverse
    };
    void SetAllChecked(CheckMode mode);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by the column's texts, a–z folded to A–Z and compared code by code; rows
    // with equal texts keep their order. The column then carries the sort indicator picture.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString DateTimeText(const QDateTime& time) const;
    // Tells the views of the rows between the shown and the new matches as removals and
    // insertions; false, changing nothing, when that would take more than a few runs of rows.
    bool ChangeRows(const std::vector<int>& matched);

    std::vector<TQVRDElement*> m_rows;
    OverviewFilterIndex m_index;
    std::vector<int> m_matched; // the rows' positions in the index, while m_rows follow it
    bool m_rowsFollowIndex = false;
    QString m_rootFolder;
    QString m_nameCaption;
    QString m_dateFormat;     // the locale's short date
    QString m_dateTimeFormat; // short date, a blank and the long time
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_showPictures = false;
    bool m_checkable = false;
    QSet<const TQVRDElement*> m_checked;
};
