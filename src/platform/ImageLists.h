#pragma once

#include <QIcon>
#include <QImage>

// The program's pictures, addressed by index as the windows refer to them.
namespace ImageLists {
QIcon icon16(int index);    // the shared 16-pixel list: states, folders, actions, log types
QIcon stateIcon(int index); // the state list: 7 under way, 8 answered, 9 not answered (ping)
QIcon icon24(int index);    // 24-pixel pictures of the toolbar
QIcon trayIcon(int index);  // the tray icon's cycling list
int trayIconCount();
// The program's own picture (the tray icon at rest) drawn at size × size pixels, for the desktop's
// icon theme.
QImage programPicture(int size);
} // namespace ImageLists
