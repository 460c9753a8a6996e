#pragma once

// Small builders shared by the files that lay out the main window and its panels.
#include "app/TDockPanel.h"
#include "editing/TFrameServer.h"
#include "platform/ImageLists.h"
#include "views/TFrameOverview.h"
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace UiBuilders {

// The content of a side panel; its preferred width is the panel's design width, which the dock
// takes when the window first lays itself out.
class DockContent : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {220, QWidget::sizeHint().height()}; }
};

template <typename T> inline T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

inline QAction* makeAction(QObject* owner, const char* name, const QString& caption, int imageIndex,
                           const QKeySequence& shortcut = {}, const QString& hint = {})
{
    auto* action = named(new QAction(caption, owner), name);
    action->setIcon(ImageLists::icon16(imageIndex));
    action->setProperty("ImageIndex", imageIndex); // code that swaps pictures reads it back
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

// Swaps an action's picture; code that swaps pictures reads the index back from "ImageIndex".
inline void setPicture(QAction* action, int imageIndex)
{
    action->setProperty("ImageIndex", imageIndex);
    action->setIcon(ImageLists::icon16(imageIndex));
}

inline QMenu* makeMenu(QWidget* parent, const char* name, const QString& title = {})
{
    return named(new QMenu(title, parent), name);
}

inline QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

inline QToolButton* flatButton(QWidget* parent, const char* name, int imageIndex, const QString& hint = {},
                               const QString& text = {})
{
    auto* button = named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    button->setIcon(ImageLists::icon16(imageIndex));
    button->setToolTip(hint);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

inline QLabel* picture(QWidget* parent, const char* name, int imageIndex)
{
    auto* label = named(new QLabel(parent), name);
    label->setPixmap(ImageLists::icon16(imageIndex).pixmap(16, 16));
    return label;
}

// The 24-pixel title strip above a list in the "Server" panel; callers append their own buttons.
inline QFrame* headerStrip(QWidget* parent, const char* name, int imageIndex, const QString& caption,
                           QWidget* buddy)
{
    auto* strip = named(new QFrame(parent), name);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setFixedHeight(24);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Button);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 2, 0);
    row->setSpacing(4);
    row->addWidget(picture(strip, "", imageIndex));
    QLabel* label = heading(caption, strip);
    label->setBuddy(buddy);
    row->addWidget(label, 1);
    return strip;
}

// The two arrows of a folding header: up while the panel is open, down while it is folded.
inline void foldArrows(QFrame* strip, QLabel*& up, const char* upName, QLabel*& down, const char* downName)
{
    up = picture(strip, upName, 53);
    down = picture(strip, downName, 52);
    down->hide();
    strip->layout()->addWidget(up);
    strip->layout()->addWidget(down);
}

inline QTreeView* listView(QWidget* parent, const char* name, QStandardItemModel* model,
                           std::initializer_list<int> widths)
{
    auto* view = named(new QTreeView(parent), name);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->header()->setSectionsClickable(false);
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(0);
    int column = 0;
    for (const int width : widths)
        view->header()->resizeSection(column++, width);
    return view;
}

inline QWidget* vbox(QWidget* page, int margin = 0)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(4);
    return page;
}

} // namespace UiBuilders
