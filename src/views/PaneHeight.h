#pragma once

class QWidget;
class TPropertiesStore;

// Gives a pane of a vertical splitter its height; the splitter's stretching pane gives or takes the
// difference, so the total stays and the other panes keep theirs. Before the splitter is first shown
// the pane only resizes, and the splitter takes the height once it is laid out.
void setPaneHeight(QWidget* pane, int height);
// The pane's height as the store's "Height" of the pane, restored through setPaneHeight.
void registerPaneHeight(TPropertiesStore& store, QWidget* pane);
