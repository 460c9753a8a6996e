#pragma once

// Tests and benchmarks that need hosts which never answer run in a network namespace of their own:
// as root the program starts itself again under "unshare -n", brings up loopback and adds a tun
// device nobody reads, so every address routed to it is silent. Nothing they send leaves the
// namespace. Without root they run on the host's loopback and the silent cases are skipped.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <unistd.h>

namespace PrivateNetwork {

// An address that exists only inside the private namespace and never answers.
inline const char* SilentNet = "198.18.0.0/24";
inline QString silentAddress(int n = 9)
{
    return QStringLiteral("198.18.0.%1").arg(n);
}
inline QString silentAddressInRange(int n) // n up to 65,000: 198.18.0.2 ...
{
    return QStringLiteral("198.18.%1.%2").arg((n + 2) / 256).arg((n + 2) % 256);
}

inline bool inside()
{
    return qEnvironmentVariableIsSet("DIZO_PRIVATE_NETWORK");
}

// Call first in main(): as root, runs this program again inside a new network namespace and does
// not return. Returns when the program already runs inside one or cannot make one.
inline void enter(int argc, char** argv)
{
    if (inside() || ::geteuid() != 0)
        return;
    QByteArray unshare = "/usr/bin/unshare";
    if (::access(unshare.constData(), X_OK) != 0)
        return;
    ::setenv("DIZO_PRIVATE_NETWORK", "1", 1);
    std::vector<char*> args{unshare.data(), const_cast<char*>("-n"), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(unshare.constData(), args.data());
    ::unsetenv("DIZO_PRIVATE_NETWORK"); // exec failed: go on outside
}

inline bool run(const QStringList& command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Inside the namespace: loopback up, and a tun device without a reader carrying SilentNet.
inline bool setUp()
{
    if (!inside())
        return false;
    return run({"ip", "link", "set", "lo", "up"}) &&
           run({"ip", "tuntap", "add", "dev", "silent0", "mode", "tun"}) &&
           run({"ip", "addr", "add", "198.18.0.1/16", "dev", "silent0"}) &&
           run({"ip", "link", "set", "silent0", "up"});
}

// Which groups may open ICMP datagram sockets in this namespace: "1 0" (nobody) or "0 2147483647".
inline bool allowDatagramPing(bool allow)
{
    QFile file("/proc/sys/net/ipv4/ping_group_range");
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(allow ? "0 2147483647\n" : "1 0\n") > 0;
}

} // namespace PrivateNetwork
