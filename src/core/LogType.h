#pragma once

// The kind of an event-log row; it picks the row's picture and the tray balloon's icon.
enum class LogType
{
    Information = 0,
    Warning = 1,
    Error = 2,
    Connected = 3,
    Disconnected = 4,
    Application = 5,
    Debug = 6, // details for whoever looks into a problem; no balloon
};
