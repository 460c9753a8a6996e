#include "core/OverviewFilter.h"

#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>

namespace {

constexpr char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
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
    const TRDPFile& file = *element.RDPFile;
    for (const QString* value : {&element.Name, &file.UserName, &file.Domain, &file.FullAddress})
        if (ContainsUpperAscii(*value, text))
            return true;
    // The path as the user sees it, so a filter typed with native separators finds it.
    return ContainsUpperAscii(QDir::toNativeSeparators(element.FileName), text) ||
           ContainsUpperAscii(file.Description, text);
}
