/*
 * Builds and sends wake-up packets and keeps the wake target in a server file's program keys.
 * ParseMac turns the MAC text into six bytes, and MagicPacket repeats them after the 0xFF prefix.
 * Send checks the MAC, address and port of a Target, using the defaults for an empty address or
 * port, then sends one datagram. TargetOf and SetTarget read and write the three keys, trimming
 * the texts.
 */
#include "core/WakeOnLan.h"

#include "model/TRDPFile.h"

#include <QHostAddress>
#include <QUdpSocket>

namespace {

// -1 marks a character that is no hexadecimal digit in either case.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Sets a program key, leaving a file without the key as it is when there is nothing to say.
void setKey(TRDPFile& file, QLatin1StringView key, QChar type, const QString& value)
{
    const QString current = file.OtherValue(QString(key));
    // Nothing is written when the value is unchanged, or when the current value is null and the
    // new one empty, so a file without the key stays as it was.
    if (current == value || (current.isNull() && value.isEmpty()))
        return;
    file.SetOtherLine(key, type, value);
}

} // namespace

namespace WakeOnLan {

std::optional<QByteArray> ParseMac(QStringView text)
{
    text = text.trimmed();
    QChar separator;
    if (text.size() == 17) {
        separator = text[2];
        if (separator != u':' && separator != u'-')
            return std::nullopt;
    } else if (text.size() != 12) {
        return std::nullopt;
    }
    // Pairs start at 0, 3, ... 15 for 17 characters with separators, or at 0, 2, ... 10 for 12
    // characters; either way six bytes result.
    const qsizetype step = separator.isNull() ? 2 : 3;
    QByteArray mac;
    for (qsizetype i = 0; i < text.size(); i += step) {
        const int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The last pair has no separator after it, hence the i + 2 bound; "aa:bb-cc:dd:ee:ff"
        // fails here.
        if (!separator.isNull() && i + 2 < text.size() && text[i + 2] != separator)
            return std::nullopt; // one kind of separator throughout
        mac.append(char(high * 16 + low));
    }
    return mac;
}

QByteArray MagicPacket(const QByteArray& mac)
{
    Q_ASSERT(mac.size() == 6);
    QByteArray packet(6, '\xFF');
    packet.reserve(PacketSize);
    for (int i = 0; i < 16; ++i)
        packet.append(mac);
    return packet;
}

Target TargetOf(const TRDPFile& file)
{
    return {file.OtherValue(QString(TRDPFile::WakeMacKey)).trimmed(),
            file.OtherValue(QString(TRDPFile::WakeAddressKey)).trimmed(),
            file.OtherValue(QString(TRDPFile::WakePortKey)).trimmed()};
}

void SetTarget(TRDPFile& file, const Target& target)
{
    setKey(file, TRDPFile::WakeMacKey, u's', target.mac.trimmed());
    setKey(file, TRDPFile::WakeAddressKey, u's', target.address.trimmed());
    setKey(file, TRDPFile::WakePortKey, u'i', target.port.trimmed());
}

bool Send(const Target& target, QString* error, QString* sentTo)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (target.mac.isEmpty())
        return fail(QStringLiteral("No MAC address is set for waking the server."));
    const std::optional<QByteArray> mac = ParseMac(target.mac);
    if (!mac)
        return fail(
            QStringLiteral("\"%1\" is not a MAC address (such as 00:11:22:33:44:55).").arg(target.mac));
    const QString addressText = target.address.isEmpty() ? QString(DefaultAddress) : target.address;
    const QHostAddress address(addressText);
    if (address.isNull())
        return fail(
            QStringLiteral("\"%1\" is not an IP address to send the wake-up packet to.").arg(addressText));
    bool numeric = true;
    // An empty port leaves numeric true and takes DefaultPort. "abc" sets numeric false and
    // "70000" is out of range, so both fail.
    const int port = target.port.isEmpty() ? DefaultPort : target.port.toInt(&numeric);
    if (!numeric || port < 1 || port > 65535)
        return fail(QStringLiteral("\"%1\" is not a UDP port (1-65535).").arg(target.port));
    const QString where = QStringLiteral("%1:%2").arg(address.toString()).arg(port);
    if (sentTo)
        *sentTo = where;

    // Qt's UDP sockets may send to broadcast addresses; the datagram leaves at once.
    QUdpSocket socket;
    const QByteArray packet = MagicPacket(*mac);
    // A short or failed write counts as failure; sentTo has already been filled even then.
    if (socket.writeDatagram(packet, address, quint16(port)) != packet.size())
        return fail(QStringLiteral("The wake-up packet could not be sent to %1: %2")
                        .arg(where, socket.errorString()));
    return true;
}

} // namespace WakeOnLan
