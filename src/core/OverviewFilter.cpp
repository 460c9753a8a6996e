#include "core/OverviewFilter.h"

#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>

#include <algorithm>
#include <numeric>
#include <cstring>
#include <string_view>

namespace {

constexpr char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Between two fields of a run: a text holding it is tested the slow way, so no match ever spans
// two fields.
constexpr char FieldBreak = '\0';

// The answers kept for texts typed again; each holds at most one position per element.
constexpr size_t KeptAnswers = 16;

// Appends text a–z folded as UTF-8. A lone surrogate gets the three bytes of its code, which no
// well-formed text encodes, so it matches only a text holding the same lone surrogate.
void AppendFolded(std::string& to, QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = UpperAscii(text[i].unicode());
        if (c < 0x80) {
            to.push_back(char(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (c < 0x800) {
            to.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            to.push_back(char(0xE0 | (c >> 12)));
            to.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            to.push_back(char(0xF0 | (c >> 18)));
            to.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            to.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        to.push_back(char(0x80 | (c & 0x3F)));
    }
}

bool Holds(std::string_view run, const std::string& folded)
{
    return memmem(run.data(), run.size(), folded.data(), folded.size()) != nullptr;
}

} // namespace

bool ContainsUpperAscii(QStringView haystack, QStringView text)
{
    // Folds on the fly instead of upper-casing copies: every keystroke tests each element.
    const qsizetype length = text.size();
    for (qsizetype start = 0; start + length <= haystack.size(); ++start) {
        qsizetype i = 0;
        while (i < length && UpperAscii(haystack[start + i].unicode()) == UpperAscii(text[i].unicode()))
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

bool MatchesFilter(const TQVRDElement& element, QStringView text)
{
    if (text.isEmpty())
        return true;
    const ServerSummary file = element.Summary();
    for (const QString* value : {&element.Name, &file.UserName, &file.Domain, &file.FullAddress})
        if (ContainsUpperAscii(*value, text))
            return true;
    // The path as the user sees it, so a filter typed with native separators finds it.
    return ContainsUpperAscii(QDir::toNativeSeparators(element.FileName), text) ||
           ContainsUpperAscii(file.Description, text);
}

void OverviewFilterIndex::Build(std::vector<TQVRDElement*> elements)
{
    m_elements = std::move(elements);
    m_text.clear();
    m_spans.assign(m_elements.size(), {});
    m_runStarts.resize(m_elements.size());
    m_runOwners.resize(m_elements.size());
    m_runsInOrder = true;
    m_unused = 0;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        m_spans[i].first = m_runStarts[i] = m_text.size();
        m_runOwners[i] = int(i);
        AppendRun(m_text, *m_elements[i]);
        m_spans[i].second = m_text.size() - m_spans[i].first;
    }
    Forget();
}

void OverviewFilterIndex::Clear()
{
    m_elements.clear();
    m_spans.clear();
    m_runStarts.clear();
    m_runOwners.clear();
    m_text = std::string();
    m_unused = 0;
    Forget();
}

void OverviewFilterIndex::Forget()
{
    m_answers.clear();
}

bool OverviewFilterIndex::Update(const TQVRDElement* element)
{
    const auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end())
        return false;
    const int position = int(found - m_elements.begin());
    std::pair<size_t, size_t>& span = m_spans[size_t(position)];
    std::string run;
    AppendRun(run, *element);
    if (std::string_view(m_text).substr(span.first, span.second) == run)
        return false; // a status change: the texts are as they were
    Forget();
    const auto old = std::lower_bound(m_runStarts.begin(), m_runStarts.end(), span.first);
    m_runOwners[size_t(old - m_runStarts.begin())] = -1;
    m_unused += span.second;
    span = {m_text.size(), run.size()};
    m_runStarts.push_back(span.first);
    m_runOwners.push_back(position);
    m_runsInOrder = false;
    m_text += run;
    if (m_unused > m_text.size() / 2)
        Build(std::move(m_elements)); // the replaced runs took half the block
    return true;
}

void OverviewFilterIndex::AppendRun(std::string& to, const TQVRDElement& element)
{
    const ServerSummary file = element.Summary();
    for (const QString* value : {&element.Name, &file.UserName, &file.Domain, &file.FullAddress}) {
        AppendFolded(to, *value);
        to.push_back(FieldBreak);
    }
    AppendFolded(to, QDir::toNativeSeparators(element.FileName));
    to.push_back(FieldBreak);
    AppendFolded(to, file.Description);
    to.push_back(FieldBreak);
}

std::vector<int> OverviewFilterIndex::Matching(QStringView text)
{
    std::vector<int> matching;
    if (text.isEmpty()) {
        matching.resize(m_elements.size());
        std::iota(matching.begin(), matching.end(), 0);
        return matching;
    }
    // Typed again: the answer kept. Holding a kept text: only that one's matches can match; the
    // fewest of them wins.
    const Answer* narrowest = nullptr;
    for (auto answer = m_answers.begin(); answer != m_answers.end(); ++answer) {
        if (answer->text == text) {
            std::rotate(answer, answer + 1, m_answers.end());
            return m_answers.back().positions;
        }
        if (text.contains(answer->text) &&
            (!narrowest || answer->positions.size() < narrowest->positions.size()))
            narrowest = &*answer;
    }
    const std::vector<int>* candidates = narrowest ? &narrowest->positions : nullptr;
    if (text.contains(QChar(u'\0'))) {
        for (size_t i = 0; i < m_elements.size(); ++i)
            if (MatchesFilter(*m_elements[i], text))
                matching.push_back(int(i));
    } else {
        std::string folded;
        AppendFolded(folded, text);
        matching = Search(folded, candidates);
    }
    if (m_answers.size() == KeptAnswers)
        m_answers.erase(m_answers.begin());
    m_answers.push_back({text.toString(), matching});
    return matching;
}

std::vector<int> OverviewFilterIndex::Search(const std::string& folded,
                                             const std::vector<int>* candidates) const
{
    std::vector<int> matching;
    const std::string_view block(m_text);
    // A few candidates: each run on its own. Else one pass through the block, a run at a time
    // from one hit to the next; hits in replaced runs are passed over.
    if (candidates && candidates->size() < m_elements.size() / 8) {
        for (const int i : *candidates) {
            const auto& [start, length] = m_spans[size_t(i)];
            if (Holds(block.substr(start, length), folded))
                matching.push_back(i);
        }
        return matching;
    }
    std::vector<bool> allowed;
    if (candidates) {
        allowed.assign(m_elements.size(), false);
        for (const int i : *candidates)
            allowed[size_t(i)] = true;
    }
    size_t run = 0;
    for (size_t at = 0; at < block.size();) {
        const void* hit = memmem(block.data() + at, block.size() - at, folded.data(), folded.size());
        if (!hit)
            break;
        const size_t where = size_t(static_cast<const char*>(hit) - block.data());
        while (run + 1 < m_runStarts.size() && m_runStarts[run + 1] <= where)
            ++run;
        const int owner = m_runOwners[run];
        const size_t end = run + 1 < m_runStarts.size() ? m_runStarts[run + 1] : block.size();
        if (owner >= 0 && (!candidates || allowed[size_t(owner)]))
            matching.push_back(owner);
        at = end;
    }
    if (!m_runsInOrder)
        std::sort(matching.begin(), matching.end());
    return matching;
}
