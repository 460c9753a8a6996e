#pragma once

// Indexes into the program's 16-pixel picture list that the code chooses at run time. The
// pictures of actions and pages are fixed where those are built.
namespace Picture {

constexpr int Disconnected = 0;    // a server, not connected; also a session tab's first picture
constexpr int ConnectingFirst = 1; // a connecting server blinks between these two
constexpr int ConnectingSecond = 2;
constexpr int ServerSelected = 4;   // a server node's selected picture
constexpr int NotAnsweringPing = 5; // a server that gave no answer to the keep-alive ping
constexpr int Folder = 6;
constexpr int FolderSelected = 7;
constexpr int FolderOpen = 9;
constexpr int FolderOpenSelected = 10;
constexpr int Connected = 12;
constexpr int LogExpand = 52;   // the log page's details button while its filter is folded
constexpr int LogCollapse = 53; // ... and while it is shown
constexpr int PingServer = 41;  // a row of the ping window

// Indexes into the state picture list.
namespace State {
constexpr int PingUnderWay = 7;
constexpr int PingAnswered = 8;
constexpr int PingNotAnswered = 9;
} // namespace State

} // namespace Picture
