#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A loopback RDP server inside the test process that offers the display control channel and
// makes every monitor layout a client asks for its new desktop size. It draws nothing: it is there
// to see what a client asks for and how the client follows a desktop that changed size.
// TLS with a certificate of its own (made with openssl), no NLA.
//
// Threads: start, layouts and the destructor are called from the test's thread; the server runs
// on threads of its own, stopped and joined by the destructor.
class DisplayControlServer
{
public:
    DisplayControlServer();
    ~DisplayControlServer();
    DisplayControlServer(const DisplayControlServer&) = delete;
    DisplayControlServer& operator=(const DisplayControlServer&) = delete;

    // Starts listening on a free loopback port; false with a reason. A client gets the desktop
    // size it asks for when it connects.
    bool start(QString* error);
    quint16 port() const { return m_port; }
    // The desktop sizes clients asked for, in order.
    QList<QSize> layouts() const;

    // What a client announced when it connected, as the server's settings hold it.
    struct Client
    {
        QSize desktop;
        quint32 desktopScaleFactor = 0;
        quint32 deviceScaleFactor = 0;
        QList<QRect> monitors; // in the client's order
        QList<bool> primary;
    };
    QList<Client> clients() const;
    // The scale factors (desktop, device) of each layout, in the order of layouts().
    QList<QPair<quint32, quint32>> layoutScales() const;

    struct Peer;

private:
    void listen();
    void serve(void* peer);
    void layoutReceived(Peer& peer, QSize size, quint32 desktopScale, quint32 deviceScale);
    void clientConnected(const void* settings);

    QTemporaryDir m_folder;
    QString m_certificate;
    QString m_key;
    quint16 m_port = 0;
    void* m_listener = nullptr;
    void* m_stop = nullptr; // event
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::thread> m_peers;
    mutable std::mutex m_layoutMutex;
    QList<QSize> m_layouts;
    QList<QPair<quint32, quint32>> m_layoutScales;
    QList<Client> m_clients;
};
