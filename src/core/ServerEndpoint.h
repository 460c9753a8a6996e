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

// Whether a connection file's address names a server at all. Every host name and address holds a
// letter or a digit; an empty address, blanks, a port alone (":3389") or empty brackets do not, and
// would only fail later as a misleading "Host not found".
bool HasServerAddress(const QString& fullAddress);
// What the user reads instead of connecting to a file that names no server.
QString NoServerAddressText(const QString& serverName);
