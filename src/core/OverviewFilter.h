#pragma once

#include <QString>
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
// kept as UTF-8 in one block, so that a keystroke over 100,000 servers is one fast search through
// memory. Gives the same answers as MatchesFilter. Remembers its last few answers: a text typed
// again (a character taken back) is answered from memory, and a text that holds a remembered one
// is tested only on that one's matches. GUI thread only.
class OverviewFilterIndex
{
public:
    void Build(std::vector<TQVRDElement*> elements);
    void Clear();
    // Takes the element's texts again; true when they changed.
    bool Update(const TQVRDElement* element);
    bool IsBuiltFor(const std::vector<TQVRDElement*>& elements) const { return elements == m_elements; }
    const std::vector<TQVRDElement*>& Elements() const { return m_elements; }
    // The positions (in Elements()) of the elements the text matches, ascending.
    std::vector<int> Matching(QStringView text);

private:
    struct Answer
    {
        QString text;
        std::vector<int> positions;
    };

    static void AppendRun(std::string& to, const TQVRDElement& element);
    void Forget();
    // The elements among candidates (all when null) whose runs hold the folded text.
    std::vector<int> Search(const std::string& folded, const std::vector<int>* candidates) const;

    std::vector<TQVRDElement*> m_elements;
    std::string m_text;                             // the folded texts, one run per element
    std::vector<std::pair<size_t, size_t>> m_spans; // where each element's run is: start, length
    // Every run in the block in block order, replaced ones included: where it starts and whose it
    // is (-1 once replaced). Runs are in element order until Update appends one.
    std::vector<size_t> m_runStarts;
    std::vector<int> m_runOwners;
    bool m_runsInOrder = true;
    size_t m_unused = 0;           // characters of runs replaced by Update
    std::vector<Answer> m_answers; // the last few, most recent last
};
