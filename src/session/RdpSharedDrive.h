#pragma once

#include "core/DriveRedirection.h"

struct TRdpClientSettings;
typedef struct rdp_settings rdpSettings;

// The session's side of drive redirection, run by the worker before the engine loads its channels.

// The drives the settings share: the "Shared folder" (the download folder when empty), created
// when it does not exist yet and taken with its links resolved, so a link to "/" or to home shares
// nothing.
QList<DriveChannel> SharedDrives(const TRdpClientSettings& settings);

// Offers exactly these drives. FreeRDP's own drive flags stay off: with them it adds "*" (every
// drive, "/" on Linux) or "%" (home) by itself.
bool ApplySharedDrives(rdpSettings* settings, const QList<DriveChannel>& drives);
