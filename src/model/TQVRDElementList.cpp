/*
 * Keeps the elements as unique_ptrs in a vector, in the order they were added. The raw pointers
 * handed out stay valid until Delete or Clear destroys that element. Each lookup is a linear scan
 * that returns the first match.
 */
#include "model/TQVRDElementList.h"

#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <algorithm>

namespace {

template <typename Predicate>
TQVRDElement* findFirst(const std::vector<std::unique_ptr<TQVRDElement>>& items, Predicate matches)
{
    // Linear scan: with duplicates, for example two elements of the same name, the one added first
    // is returned.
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
        // make_unique throws before push_back runs, so an unreadable file appends nothing and the
        // list is unchanged.
        m_items.push_back(std::make_unique<TQVRDElement>(fileName));
    } catch (const RDPFileError& e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
    return m_items.back().get();
}

TQVRDElement* TQVRDElementList::Add(const QString& fileName, ServerSummary summary)
{
    m_items.push_back(std::make_unique<TQVRDElement>(fileName, std::move(summary)));
    return m_items.back().get();
}

int TQVRDElementList::Count() const
{
    return int(m_items.size());
}

TQVRDElement* TQVRDElementList::Items(int index) const
{
    Q_ASSERT(index >= 0 && index < Count());
    // An index out of range asserts in debug builds and gives nullptr otherwise.
    return index >= 0 && index < Count() ? m_items[index].get() : nullptr;
}

void TQVRDElementList::Delete(int index)
{
    Q_ASSERT(index >= 0 && index < Count());
    // Erasing destroys the element and shifts every later index down by one.
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

void TQVRDElementList::Clear()
{
    // First to last, as they were added; erasing the front one at a time was quadratic.
    for (auto& item : m_items)
        item.reset();
    m_items.clear();
}

TQVRDElement* TQVRDElementList::FindByFileName(const QString& fileName) const
{
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.FileName == fileName; });
}

TQVRDElement* TQVRDElementList::FindByAddress(const QString& address) const
{
    // For a loaded element, Summary builds a new summary on each call, so a search over many
    // loaded elements copies their strings once per element.
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.Summary().FullAddress == address; });
}

TQVRDElement* TQVRDElementList::FindByName(const QString& name) const
{
    return findFirst(m_items, [&](const TQVRDElement& e) { return e.Name == name; });
}

int TQVRDElementList::ConnectedCount() const
{
    return int(std::ranges::count_if(m_items, [](const auto& e) { return e->Connected; }));
}

void TQVRDElementList::ResetConnectCounts()
{
    for (const auto& element : m_items)
        element->ConnectCount = 0;
}
