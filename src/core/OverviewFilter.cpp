#include "core/OverviewFilter.h"

#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>

#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

constexpr char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Between two fields of a run: a text holding it is tested the slow way, so no match ever spans
// two fields.
constexpr char16_t FieldBreak = u'\0';

void AppendFolded(std::u16string& to, QStringView text)
{
    const size_t at = to.size();
    to.resize(at + size_t(text.size()));
    std::transform(text.begin(), text.end(), to.begin() + qsizetype(at),
                   [](QChar c) { return UpperAscii(c.unicode()); });
    to.push_back(FieldBreak);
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
    m_unused = 0;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        m_spans[i].first = m_text.size();
        AppendRun(m_text, *m_elements[i]);
        m_spans[i].second = m_text.size() - m_spans[i].first;
    }
}

void OverviewFilterIndex::Clear()
{
    m_elements.clear();
    m_spans.clear();
    m_text = std::u16string();
    m_unused = 0;
}

bool OverviewFilterIndex::Update(const TQVRDElement* element)
{
    const auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end())
        return false;
    std::pair<size_t, size_t>& span = m_spans[size_t(found - m_elements.begin())];
    std::u16string run;
    AppendRun(run, *element);
    if (std::u16string_view(m_text).substr(span.first, span.second) == run)
        return false; // a status change: the texts are as they were
    m_unused += span.second;
    span = {m_text.size(), run.size()};
    m_text += run;
    if (m_unused > m_text.size() / 2)
        Build(std::move(m_elements)); // the replaced runs took half the block
    return true;
}

void OverviewFilterIndex::AppendRun(std::u16string& to, const TQVRDElement& element)
{
    const ServerSummary file = element.Summary();
    for (const QString* value : {&element.Name, &file.UserName, &file.Domain, &file.FullAddress})
        AppendFolded(to, *value);
    AppendFolded(to, QDir::toNativeSeparators(element.FileName));
    AppendFolded(to, file.Description);
}

std::vector<int> OverviewFilterIndex::Matching(QStringView text, const std::vector<int>* candidates) const
{
    std::vector<int> all;
    if (!candidates) {
        all.resize(m_elements.size());
        std::iota(all.begin(), all.end(), 0);
        candidates = &all;
    }
    if (text.isEmpty())
        return *candidates;
    std::vector<int> matching;
    if (text.contains(QChar(FieldBreak))) {
        for (const int i : *candidates)
            if (MatchesFilter(*m_elements[size_t(i)], text))
                matching.push_back(i);
        return matching;
    }
    std::u16string folded;
    AppendFolded(folded, text);
    folded.pop_back();
    const std::u16string_view needle(folded);
    const std::u16string_view block(m_text);
    for (const int i : *candidates) {
        const auto& [start, length] = m_spans[size_t(i)];
        if (block.substr(start, length).find(needle) != std::u16string_view::npos)
            matching.push_back(i);
    }
    return matching;
}
