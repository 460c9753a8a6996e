#pragma once

#include <QObject>
#include <QTest>

// A window's widget by its object name, as the tests reach the widgets a window keeps private.
// A missing or differently typed child fails the test program at once.
template <typename T> T* child(const QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named \"%s\" below %s", T::staticMetaObject.className(), name,
               qPrintable(parent.objectName()));
    return found;
}
