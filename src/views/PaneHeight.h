#pragma once

class QWidget;

// Gives a pane of a vertical splitter its height; the splitter's stretching pane gives or takes the
// difference, so the total stays and the other panes keep theirs. Before the splitter is first shown
// the pane only resizes, and the splitter takes the height once it is laid out.
void setPaneHeight(QWidget* pane, int height);
