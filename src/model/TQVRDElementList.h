#pragma once

#include <QStringList>
#include <memory>
#include <vector>

class QStandardItemModel;
class TDockPanel;
class TQVRDElement;

// Owner of every connection element and of the recently used file paths. GUI thread only.
class TQVRDElementList
{
public:
    TQVRDElementList();
    ~TQVRDElementList();

    QStringList LastUsed;

    // Creates the element (reading its file) and appends it; nullptr with the reason when the file
    // exists but cannot be read.
    TQVRDElement* Add(const QString& fileName, QString* error = nullptr);
    int Count() const;
    TQVRDElement* Items(int index) const;
    void Delete(int index);
    void Clear();
    TQVRDElement* FindByFileName(const QString& fileName) const;
    TQVRDElement* FindByAddress(const QString& address) const;
    TQVRDElement* FindByName(const QString& name) const;
    TQVRDElement* FindByDockPanel(const TDockPanel* panel) const;
    int ConnectedCount() const;
    void ClearFavoriteItems();
    void ClearMRUItems(bool reset);
    void SortByConnectCount();
    // Rebuilds the most-recently-used list (caption, count, name); false without a view.
    bool FillMRUList(QStandardItemModel* view, int maxCount);

private:
    std::vector<std::unique_ptr<TQVRDElement>> m_items;
};
