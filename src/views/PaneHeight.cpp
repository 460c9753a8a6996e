/*
 * Sets a pane's height inside a QSplitter by moving the difference onto another pane, and stores
 * that height through the properties store. While the splitter is hidden, the height is parked on
 * the pane. One helper per splitter applies the parked heights after the splitter's first show.
 */
#include "views/PaneHeight.h"

#include "app/TPropertiesStore.h"

#include <QEvent>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVariant>

namespace {

const char* const PendingHeight = "PendingHeight";

// Splitter sizes only hold once the splitter is laid out. A height given before that waits on the
// pane, whose own height answers for it meanwhile, and reaches the splitter after it is first shown.
class PendingPaneHeights : public QObject
{
public:
    explicit PendingPaneHeights(QSplitter* splitter) : QObject(splitter), m_splitter(splitter)
    {
        setObjectName("PendingPaneHeights");
        splitter->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_splitter->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { apply(); }); // once the layout has given out the sizes
        }
        return false;
    }

private:
    void apply()
    {
        for (int i = 0; i < m_splitter->count(); ++i) {
            QWidget* pane = m_splitter->widget(i);
            const QVariant height = pane->property(PendingHeight);
            // The property is cleared first; setPaneHeight then sees a visible splitter and sets
            // sizes instead of parking again.
            pane->setProperty(PendingHeight, QVariant());
            if (height.isValid())
                setPaneHeight(pane, height.toInt());
        }
        deleteLater();
    }

    QSplitter* m_splitter;
};

} // namespace

void setPaneHeight(QWidget* pane, int height)
{
    auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
    const int index = splitter ? splitter->indexOf(pane) : -1;
    if (index < 0 || !splitter->isVisible()) {
        pane->resize(pane->width(), height);
        if (index >= 0) {
            pane->setProperty(PendingHeight, height);
            // Only one helper per splitter; a later height for the same pane overwrites the parked
            // one, so the last one wins.
            if (!splitter->findChild<QObject*>("PendingPaneHeights", Qt::FindDirectChildrenOnly))
                new PendingPaneHeights(splitter);
        }
        return;
    }
    // The pane that gives up or takes the difference is the last other pane with vertical stretch,
    // or the first other pane when none stretches. With sizes [300, 200], index 1 and height 250,
    // pane 0 becomes 250.
    int other = -1;
    for (int i = 0; i < splitter->count(); ++i) {
        if (i != index && (other < 0 || splitter->widget(i)->sizePolicy().verticalStretch() > 0))
            other = i;
    }
    QList<int> sizes = splitter->sizes();
    if (other >= 0)
        sizes[other] = qMax(0, sizes[other] + sizes[index] - height);
    sizes[index] = height;
    splitter->setSizes(sizes);
}

void registerPaneHeight(TPropertiesStore& store, QWidget* pane)
{
    // Once the pane is destroyed, the getter yields an invalid value and the setter does nothing.
    const QPointer<QWidget> guard(pane);
    store.AddEntry(
        pane, "Height", [guard] { return guard ? QVariant(guard->height()) : QVariant(); },
        [guard](const QVariant& height) {
            if (guard)
                setPaneHeight(guard, height.toInt());
        });
}
