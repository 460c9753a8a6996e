#pragma once

#include <QStringList>

typedef struct rdp_settings rdpSettings;

// Fills the engine's settings from a connection file's lines through FreeRDP's own parser: the
// base layer, which the program's own rules then overrule where they speak. Only the lines of keys
// the engine may apply reach the parser (RdpFileKeys); what it set for devices, drives, ports and
// channels is taken back (the program's own rules add what it shares), a file never loosens the
// certificate check, and the session stays one desktop in one view. False when the engine could
// not read or apply every line (those safety steps are taken all the same). Worker thread (or a
// test).
bool ApplyFileBaseLayer(rdpSettings* settings, const QStringList& fileLines);
