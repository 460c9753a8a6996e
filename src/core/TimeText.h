#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// How the program shows a moment: the locale's short date, a blank and its long time (with
// seconds) without the time zone.
QString DateTimeFormat(const QLocale& locale = QLocale());
QString DateTimeText(const QDateTime& time);
