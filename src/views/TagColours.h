#pragma once

#include "core/ColourTag.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

class TQVRDElement;

// The colour each server and folder shows for its colour tag: a server's own tag from its summary
// (no file is read), else its nearest folder's, each folder's file read once until reload(). Asked
// at every paint of a visible row, so it stays cheap: a few hash look-ups. GUI thread only.
class TagColours : public QObject
{
    Q_OBJECT

public:
    // rootFolder gives the connection root folder, asked again after each reload().
    explicit TagColours(std::function<QString()> rootFolder, QObject* parent = nullptr);

    // Invalid for none.
    QColor ofServer(const TQVRDElement* element);
    // A folder's own tag, the folder named by its absolute path.
    QColor ofFolder(const QString& folder);
    QString rootFolder();

public slots:
    // Tags may have changed (a save, a refresh, another root folder): asked again from now on.
    void reload();

signals:
    // What shows the colours paints again.
    void changed();

private:
    ColourTag::Resolver& resolver();

    std::function<QString()> m_rootFolder;
    std::optional<ColourTag::Resolver> m_resolver;
    QString m_root;
};
