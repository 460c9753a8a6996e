#pragma once

#include <freerdp/client.h>
#include <freerdp/graphics.h>

class QImage;
class RdpConnection;
typedef struct _disp_client_context DispClientContext;

// What ties FreeRDP's C side to RdpConnection; private to the session's FreeRDP files.

// The context FreeRDP allocates for a connection: the common client part first, then our way back.
struct RdpClientContext
{
    rdpClientContext common;
    RdpConnection* connection;
};

// A pointer shape as FreeRDP allocates it, with its picture.
struct RdpPointerShape
{
    rdpPointer base;
    QImage* image;
};

// The entry points of our client: the context size and the hooks of every new instance.
RDP_CLIENT_ENTRY_POINTS RdpClientEntryPoints();

// The display control channel's hook: the server said what layouts it takes. The channel's custom
// field holds the connection.
UINT RdpDisplayControlCaps(DispClientContext* context, UINT32 maxMonitors, UINT32 areaFactorA,
                           UINT32 areaFactorB);
