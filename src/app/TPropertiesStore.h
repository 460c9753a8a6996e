#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QObject;

// Keeps a fixed list of control properties in an INI file: one section per object, named by its
// object path, ": " and its class name, one key per property. Restoring sets the value through the
// control's own setter, so its change handler runs as if the user had changed it.
class TPropertiesStore
{
public:
    struct Entry
    {
        QString section; // "FormMain.CheckBoxTray: QCheckBox"
        QString key;     // "Checked"
        std::function<QVariant()> get;
        std::function<void(const QVariant&)> set;
    };

    explicit TPropertiesStore(const QString& fileName = {});

    QString StorageName;

    // A Qt property of a named object; section from the object's path and class name.
    void AddProperty(QObject* object, const char* property, const QString& key = {});
    // A value without a Qt property of that name; without a setter it is stored only.
    void AddEntry(QObject* object, const QString& key, std::function<QVariant()> get,
                  std::function<void(const QVariant&)> set);

    const std::vector<Entry>& Entries() const { return m_entries; }

    // Values missing in the file keep the controls' design values. Returns why the file could not
    // be read when it is there but unreadable (then StoreTo leaves it alone), else an empty text.
    QString RestoreFrom();
    // Rewrites the whole file; false with a text naming the file and the reason on failure.
    bool StoreTo(QString* error = nullptr);

private:
    std::vector<Entry> m_entries;
};
