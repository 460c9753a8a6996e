#pragma once

#include <QString>

// Server and port of a connection file's address: a "host:port" or "[v6]:port" in the address wins
// over the file's own port, as it does for .rdp files that carry the port in the address.
struct TRdpEndpoint
{
    QString host;
    int port = 3389;
};
TRdpEndpoint ResolveEndpoint(const QString& server, int rdpPort);
