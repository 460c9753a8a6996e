#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Follows what others change below the connection root folder, so that the catalogue can show it
// without a refresh by hand. Local folders are watched (QFileSystemWatcher); folders on file
// systems whose notifications never see other machines' changes (NFS, SMB/CIFS, FUSE mounts such
// as sshfs) are polled. Either way a change leads to a pass that only looks at the names, sizes
// and modification times below the root, on a thread of its own, and compares them with the pass
// before; nothing is read or parsed there.
// Used and signalling on the thread that made it (the GUI thread); the passes never block it.
class CatalogueWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPollSeconds = 10;

    explicit CatalogueWatcher(QObject* parent = nullptr);
    ~CatalogueWatcher() override;

    // Watches the tree below root from now on (empty: nothing); the first pass takes the state that
    // later passes compare with.
    void Watch(const QString& root);
    QString Root() const { return m_root; }
    // How long a polled tree rests between passes.
    void SetPollInterval(int msec);
    int PollInterval() const { return m_pollInterval; }
    // True once the first pass below the root took the state later ones compare with.
    bool Started() const { return m_haveStamps; }
    // True when the last pass found a folder that has to be polled.
    bool Polling() const { return m_polling; }
    // A pass after a short settling time, as after a notification; one at a time, and one more
    // after a pass that was asked for while it ran.
    void CheckSoon();

    // Whether a folder lies on a file system whose notifications miss other machines' changes.
    static bool IsRemoteFileSystem(const QString& folder);
    // Tests stand in for the file system check (a folder on a local disk reported as remote); an
    // empty function brings the real check back.
    using RemoteTest = std::function<bool(const QString& folder)>;
    static void SetRemoteTest(RemoteTest test);

    // The state a pass records: every folder and every *.rdp file below the root by path.
    struct Stamp
    {
        qint64 size = 0;
        qint64 modified = 0; // ns since 1970; 0 for a folder
        bool folder = false;
        bool operator==(const Stamp&) const = default;
    };
    using Stamps = QHash<QString, Stamp>;
    // The paths added, removed or changed from one state to the next, sorted.
    static QStringList Differences(const Stamps& before, const Stamps& after);
    // What one pass found (its stamps and folders); made and read in CatalogueWatcher.cpp.
    struct Pass;

signals:
    // Files or folders below the root were added, removed or changed by anyone since the last pass.
    void changed(const QStringList& paths);
    // A pass ended (changed, if anything, was sent before).
    void passFinished();

private:
    void StartPass();
    void PassDone(const QString& root, const std::shared_ptr<Pass>& pass);

    QString m_root;
    Stamps m_stamps;
    bool m_haveStamps = false;
    bool m_running = false;
    bool m_again = false;
    bool m_polling = false;
    int m_pollInterval = DefaultPollSeconds * 1000;
    QFileSystemWatcher m_notifications;
    QTimer m_settle;
    QTimer m_poll;
    QThread m_thread;
    QObject* m_worker; // lives in m_thread
    std::shared_ptr<std::atomic<bool>> m_stop;
};
