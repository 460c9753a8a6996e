#include "model/TQVRDElementList.h"

#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"

#include <QStandardItemModel>

#include <algorithm>

namespace {

template <typename Predicate>
TQVRDElement* findFirst(const std::vector<std::unique_ptr<TQVRDElement>>& items, Predicate matches)
{
    const auto found = std::ranges::find_if(items, [&](const auto& element) { return matches(*element); });
    return found == items.end() ? nullptr : found->get();
}

} // namespace

TQVRDElementList::TQVRDElementList() = default;

TQVRDElementList::~TQVRDElementList()
{
    Clear();
}

TQVRDElement* TQVRDElementList::Add(const QString& fileName, QString* error)
{
    try {
        m_items.push_back(std::make_unique<TQVRDElement>(fileName));
    } catch (const RDPFileError& e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
    return m_items.back().get();
}

int TQVRDElementList::Count() const
{
    return int(m_items.size());
}

TQVRDElement* TQVRDElementList::Items(int index) const
{
    Q_ASSERT(index >= 0 && index < Count());
    return index >= 0 && index < Count() ? m_items[index].get() : nullptr;
}

void TQVRDElementList::Delete(int index)
{
    Q_ASSERT(index >= 0 && index < Count());
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

void TQVRDElementList::Clear()
{
    while (!m_items.empty())
        m_items.erase(m_items.begin());
}

TQVRDElement* TQVRDElementList::FindByFileName(const QString& fileName) const
{
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.RDPFile->FileName == fileName; });
}

TQVRDElement* TQVRDElementList::FindByAddress(const QString& address) const
{
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.RDPFile->FullAddress == address; });
}

TQVRDElement* TQVRDElementList::FindByName(const QString& name) const
{
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.Name == name; });
}

TQVRDElement* TQVRDElementList::FindByDockPanel(const TDockPanel* panel) const
{
    if (!panel)
        return nullptr; // elements without a session tab must not match
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.DockPanel == panel; });
}

int TQVRDElementList::ConnectedCount() const
{
    return int(std::ranges::count_if(m_items, [](const auto& e) { return e->Connected; }));
}

void TQVRDElementList::ClearFavoriteItems()
{
    for (const auto& element : m_items)
        element->FavoriteItem = nullptr;
}

void TQVRDElementList::ClearMRUItems(bool reset)
{
    for (const auto& element : m_items) {
        element->MRUItem = nullptr;
        if (reset)
            element->ConnectCount = 0;
    }
}

void TQVRDElementList::SortByConnectCount()
{
    std::ranges::stable_sort(m_items, {}, [](const auto& e) { return e->ConnectCount; });
}

bool TQVRDElementList::FillMRUList(QStandardItemModel* view, int maxCount)
{
    if (!view)
        return false;
    SortByConnectCount();
    view->removeRows(0, view->rowCount());
    ClearMRUItems(false);
    // Highest counts first; the stop test follows the first row, so a maximum of 0 still shows one.
    for (int i = Count() - 1; i >= 0; --i) {
        TQVRDElement* element = m_items[i].get();
        if (element->ConnectCount <= 0)
            continue;
        auto* caption = new QStandardItem(ImageLists::icon16(element->StatusImageIndex), element->Name);
        view->appendRow({caption, new QStandardItem(QString::number(element->ConnectCount)),
                         new QStandardItem(element->Name)});
        element->MRUItem = caption;
        if (i <= qint64(Count()) - maxCount)
            break;
    }
    return true;
}
