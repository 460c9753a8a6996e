#pragma once

// A throw-away start folder with a connection root, for tests that drive the main window's
// server tree. Create it in init() and drop it in cleanup(): it points the program at the folder
// and owns the dialogs the window uses.

#include "core/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "platform/ImageLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class StoreFixture
{
public:
    StoreFixture()
    {
        QVERIFY(m_dir.isValid());
        TQVAppInfo::SetStartDirOverride(m_dir.path());
    }
    ~StoreFixture() { TQVAppInfo::SetStartDirOverride(QString()); }
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    QString startDir() const { return m_dir.path(); }
    // The default root folder, "\Connections" below the start folder.
    QString root() const { return m_dir.filePath("Connections"); }
    QString path(const QString& relative) const { return root() + '/' + relative; }

    // Writes a file below the root folder, creating its folders.
    void write(const QString& relative, const QByteArray& content = "full address:s:host.lan\r\n") const
    {
        const QString file = path(relative);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(content) == content.size());
    }
    void mkdir(const QString& relative) const { QVERIFY(QDir().mkpath(path(relative))); }

    // Every file and folder below the root, relative and sorted; folders end in '/'.
    QStringList disk() const
    {
        QStringList entries;
        collect(root(), QString(), entries);
        entries.sort();
        return entries;
    }

    // The tree as one line of captions: folders as "name{children}", siblings separated by ';'.
    static QString outline(const QTreeWidget* tree)
    {
        QStringList top;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            top << outline(tree->topLevelItem(i));
        return top.join(';');
    }
    static QString outline(const QTreeWidgetItem* node)
    {
        if (!TreeNode::IsFolder(node))
            return node->text(0);
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << outline(node->child(i));
        return node->text(0) + '{' + children.join(';') + '}';
    }

    // The node at a path of real names such as "Customers/Berlin"; nullptr when there is none.
    static QTreeWidgetItem* node(const QTreeWidget* tree, const QString& path)
    {
        QTreeWidgetItem* found = nullptr;
        for (const QString& name : path.split('/')) {
            const int count = found ? found->childCount() : tree->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* child = found ? found->child(i) : tree->topLevelItem(i);
                if (TreeNode::Name(child) == name)
                    next = child;
            }
            if (!next)
                return nullptr;
            found = next;
        }
        return found;
    }

    // Whether a node shows the pictures of the 16-pixel list at these indexes.
    static bool showsImages(const QTreeWidgetItem* node, int image, int selectedImage)
    {
        const QIcon icon = node->icon(0);
        return icon.pixmap(16).toImage() == ImageLists::icon16(image).pixmap(16).toImage() &&
               icon.pixmap(16, QIcon::Selected).toImage() ==
                   ImageLists::icon16(selectedImage).pixmap(16).toImage();
    }

private:
    static void collect(const QString& folder, const QString& prefix, QStringList& entries)
    {
        const QDir dir(folder);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir()) {
                entries << prefix + info.fileName() + '/';
                collect(info.filePath(), prefix + info.fileName() + '/', entries);
            } else {
                entries << prefix + info.fileName();
            }
        }
    }

    QTemporaryDir m_dir;
};
