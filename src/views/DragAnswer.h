#pragma once

#include <QDragMoveEvent>

// A drag entering or moving over a view is taken (with the action it proposes) or refused; either
// way the view's event filter has handled it.
inline bool answerDrag(QDragMoveEvent* drag, bool take)
{
    if (take)
        drag->acceptProposedAction();
    else
        drag->ignore();
    return true;
}
