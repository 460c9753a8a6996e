#include "core/TimeText.h"

namespace {

// Qt's long time form carries the time zone, which the program does not show.
QString WithoutTimeZone(const QString& format)
{
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.trimmed();
}

} // namespace

QString DateTimeFormat(const QLocale& locale)
{
    return locale.dateFormat(QLocale::ShortFormat) + u' ' +
           WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString DateTimeText(const QDateTime& time)
{
    const QLocale locale;
    return locale.toString(time, DateTimeFormat(locale));
}
