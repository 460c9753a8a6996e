#pragma once

#include <QStringView>

#include <string>
#include <utility>
#include <vector>

class TQVRDElement;

// Whether text occurs in haystack when a–z count as A–Z; every other character, umlauts
// included, matches only itself. An empty text occurs everywhere.
bool ContainsUpperAscii(QStringView haystack, QStringView text);

// The overview's filter test: true for an empty text, else whether the text occurs (a–z folded)
// in the element's name, user name, domain, address, file path or description, in that order.
// Alias, port, times and flags are not searched.
bool MatchesFilter(const TQVRDElement& element, QStringView text);

// The filter test over a whole list at once: per element the searched texts, a–z folded and
// kept in one block, so that a keystroke over 100,000 servers is one pass over memory. Gives the
// same answers as MatchesFilter. GUI thread only.
class OverviewFilterIndex
{
public:
    void Build(std::vector<TQVRDElement*> elements);
    void Clear();
    // Takes the element's texts again; true when they changed.
    bool Update(const TQVRDElement* element);
    bool IsBuiltFor(const std::vector<TQVRDElement*>& elements) const { return elements == m_elements; }
    const std::vector<TQVRDElement*>& Elements() const { return m_elements; }
    // The positions (in Elements()) of the elements the text matches, ascending: of all elements,
    // or only of those among candidates (ascending positions).
    std::vector<int> Matching(QStringView text, const std::vector<int>* candidates = nullptr) const;

private:
    static void AppendRun(std::u16string& to, const TQVRDElement& element);

    std::vector<TQVRDElement*> m_elements;
    std::u16string m_text;                          // the folded texts, one run per element
    std::vector<std::pair<size_t, size_t>> m_spans; // where each element's run is: start, length
    size_t m_unused = 0;                            // characters of runs replaced by Update
};
