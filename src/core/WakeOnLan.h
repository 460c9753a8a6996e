#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

class TRDPFile;

// Waking a server by its network card: the "magic packet" (six bytes 0xFF, then the card's MAC
// address sixteen times, 102 bytes) sent as one UDP datagram to a broadcast address. The server's
// MAC address, and optionally the address and port to send to, are program keys of its file.
namespace WakeOnLan {

inline constexpr quint16 DefaultPort = 9;
inline constexpr QLatin1StringView DefaultAddress{"255.255.255.255"};
inline constexpr qsizetype PacketSize = 6 + 16 * 6;

// Six bytes from "aa:bb:cc:dd:ee:ff", "aa-bb-cc-dd-ee-ff" or "aabbccddeeff" (any case, blanks
// around); nothing for any other text.
std::optional<QByteArray> ParseMac(QStringView text);
// The packet for a MAC address of six bytes.
QByteArray MagicPacket(const QByteArray& mac);

// What a server's file says about waking it. An empty address or port means the default.
struct Target
{
    QString mac;
    QString address;
    QString port;
};
Target TargetOf(const TRDPFile& file);
// Writes the target into the file's program keys for its next save; a key the file does not
// have is not added for an empty value.
void SetTarget(TRDPFile& file, const Target& target);

// Sends the packet for target; false with a text that says why (no or a malformed MAC address,
// an address that is no IPv4 or IPv6 address, a port out of range, the send failed). sentTo
// receives "address:port" as used.
bool Send(const Target& target, QString* error, QString* sentTo = nullptr);

} // namespace WakeOnLan
