/*
 * Keeps a list of get/set pairs, each tied to an INI section built from an object's top window,
 * its name and its class, and to a key. RestoreFrom reads each stored text into the type of the
 * value the getter returns now and passes it to the setter. StoreTo empties the file and writes
 * every value the getters still return as text. AddProperty watches its object through a QPointer,
 * so a destroyed object makes its getter return an invalid QVariant, which both directions skip.
 */
#include "app/TPropertiesStore.h"

#include "core/TIniFile.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace {

// "FormMain.CheckBoxTray: QCheckBox": the owning window's name, the object's name, its class.
QString sectionName(const QObject* object)
{
    // Only the topmost ancestor's name is joined to the object's, so parents in between never
    // show. A check box whose parents lead up to FormMain gives "FormMain.CheckBoxTray:
    // QCheckBox", and an object with no parent gets no prefix at all.
    const QObject* root = object;
    while (root->parent())
        root = root->parent();
    QString path = object->objectName();
    if (root != object)
        path.prepend(root->objectName() + u'.');
    return path + QStringLiteral(": ") + QString::fromLatin1(object->metaObject()->className());
}

// A list is one value: items separated by ',', with '\' escaping a comma or itself in an item.
QString joinList(const QStringList& items)
{
    QStringList escaped;
    // The item is taken by value, so the replacements leave the input list alone. Backslashes are
    // doubled first; otherwise the backslash put before a comma would be doubled too. {"a,b",
    // "c\"} becomes "a\,b,c\\".
    for (QString item : items)
        escaped.append(item.replace(u'\\', QStringLiteral("\\\\")).replace(u',', QStringLiteral("\\,")));
    return escaped.join(u',');
}

// Reverses joinList. Empty text gives an empty list, so a list holding one empty item comes back
// empty.
QStringList splitList(const QString& text)
{
    QStringList items;
    if (text.isEmpty())
        return items;
    QString item;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash takes the next character as it is. A backslash at the very end has nothing
        // to escape and is kept.
        if (text[i] == u'\\' && i + 1 < text.size())
            item += text[++i];
        else if (text[i] == u',')
            items.append(std::exchange(item, {}));
        else
            item += text[i];
    }
    // The text after the last comma is one more item, so "a," gives {"a", ""}.
    items.append(item);
    return items;
}

QString encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QStringList:
        return joinList(value.toStringList());
    default:
        // Every other type goes through QVariant::toString, and a type it cannot turn into text is
        // written as empty text.
        return value.toString();
    }
}

// The stored text read into the type of the current value; nothing when it does not fit.
QVariant decode(const TIniFile& ini, const QString& section, const QString& key, const QVariant& current)
{
    // The type comes from the current value, not from the stored text. For an Int, ReadInteger
    // gets the current value as its default.
    switch (current.typeId()) {
    case QMetaType::Bool:
        return ini.ReadBool(section, key, current.toBool());
    case QMetaType::Int:
        return ini.ReadInteger(section, key, current.toInt());
    case QMetaType::QStringList:
        return splitList(ini.ReadString(section, key, {}));
    default: {
        QVariant value = ini.ReadString(section, key, {});
        // If the stored text cannot be converted, an invalid QVariant is returned and RestoreFrom
        // leaves the control as it is.
        return value.convert(current.metaType()) ? value : QVariant();
    }
    }
}

} // namespace

TPropertiesStore::TPropertiesStore(const QString& fileName) : StorageName(fileName) {}

void TPropertiesStore::AddProperty(QObject* object, const char* property, const QString& key)
{
    // The check runs only in debug builds. Elsewhere a missing property is still registered, and
    // its getter returns an invalid value that restore and store both skip.
    Q_ASSERT_X(object->property(property).isValid(), "TPropertiesStore::AddProperty", property);
    // Once the object is destroyed the guard is null: the getter returns an invalid QVariant and
    // the setter does nothing.
    const QPointer<QObject> guard(object);
    // The property name is copied, so the lambdas never hold on to the caller's char pointer.
    const QByteArray name(property);
    m_entries.push_back({sectionName(object), key.isEmpty() ? QString::fromLatin1(property) : key,
                         [guard, name] { return guard ? guard->property(name) : QVariant(); },
                         [guard, name](const QVariant& value) {
                             if (guard)
                                 guard->setProperty(name, value);
                         }});
}

void TPropertiesStore::AddEntry(QObject* object, const QString& key, std::function<QVariant()> get,
                                std::function<void(const QVariant&)> set)
{
    // set may be empty. RestoreFrom checks for that, and StoreTo only needs get.
    m_entries.push_back({sectionName(object), key, std::move(get), std::move(set)});
}

QString TPropertiesStore::RestoreFrom()
{
    const TIniFile ini(StorageName);
    for (const Entry& entry : m_entries) {
        // Skipping entries with no setter or no stored key leaves those controls at their design
        // values.
        if (!entry.set || !ini.ValueExists(entry.section, entry.key))
            continue;
        // The current value picks the type to decode into. If it is invalid, the object is gone.
        const QVariant current = entry.get();
        if (!current.isValid())
            continue;
        const QVariant value = decode(ini, entry.section, entry.key, current);
        if (value.isValid())
            entry.set(value);
    }
    // The read error is returned only after every entry that could be read has been applied.
    return ini.ReadError();
}

bool TPropertiesStore::StoreTo(QString* error)
{
    TIniFile ini(StorageName);
    // Clearing first means keys of entries no longer registered vanish, and the whole file is
    // rewritten from the entries.
    ini.Clear();
    for (const Entry& entry : m_entries) {
        const QVariant value = entry.get();
        if (value.isValid())
            ini.WriteString(entry.section, entry.key, encode(value));
    }
    return ini.UpdateFile(error);
}
