#include "core/CatalogueWatcher.h"

#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

CatalogueWatcher::RemoteTest& remoteTest()
{
    static CatalogueWatcher::RemoteTest test;
    return test;
}

// Long enough that a save of several files, or a copy of a folder, comes as one pass.
constexpr int SettleMsec = 250;

bool isServerFile(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 4 && strcasecmp(name + length - 4, ".rdp") == 0;
}

} // namespace

struct CatalogueWatcher::Pass
{
    Stamps stamps;
    QStringList localFolders;
    bool remote = false;
};

namespace {

// Walks the tree below root with one listing per folder and one stat per entry. A linked folder is
// entered once per pass, so a link loop ends.
void walk(const QString& root, CatalogueWatcher::Pass& pass, const std::atomic<bool>& stop,
          const CatalogueWatcher::RemoteTest& isRemote)
{
    QSet<QPair<dev_t, ino_t>> entered;
    QStringList folders{root};
    struct stat info = {};
    if (::stat(QFile::encodeName(root).constData(), &info) == 0)
        entered.insert({info.st_dev, info.st_ino});
    while (!folders.isEmpty() && !stop) {
        const QString folder = folders.takeLast();
        DIR* listing = ::opendir(QFile::encodeName(folder).constData());
        if (!listing)
            continue; // shown empty by the catalogue; a pass that can list it again sees the change
        if (isRemote(folder))
            pass.remote = true;
        else
            pass.localFolders.append(folder);
        const int fd = ::dirfd(listing);
        while (const dirent* entry = ::readdir(listing)) {
            if (stop)
                break;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            // Only folders and files that may be servers count: a temporary file of a save does not.
            if (entry->d_type == DT_REG && !isServerFile(name))
                continue;
            if (::fstatat(fd, name, &info, 0) != 0)
                continue;
            const QString path = folder + u'/' + QFile::decodeName(name);
            if (S_ISDIR(info.st_mode)) {
                pass.stamps.insert(path, {0, 0, true});
                if (!entered.contains({info.st_dev, info.st_ino})) {
                    entered.insert({info.st_dev, info.st_ino});
                    folders.append(path);
                }
            } else if (S_ISREG(info.st_mode) && isServerFile(name)) {
                pass.stamps.insert(path,
                                   {qint64(info.st_size),
                                    qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, false});
            }
        }
        ::closedir(listing);
    }
}

} // namespace

CatalogueWatcher::CatalogueWatcher(QObject* parent)
    : QObject(parent), m_worker(new QObject), m_stop(std::make_shared<std::atomic<bool>>(false))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMsec);
    m_poll.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &CatalogueWatcher::StartPass);
    connect(&m_poll, &QTimer::timeout, this, &CatalogueWatcher::StartPass);
    connect(&m_notifications, &QFileSystemWatcher::directoryChanged, this, &CatalogueWatcher::CheckSoon);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("CatalogueWatcher"));
    m_thread.start(QThread::LowPriority);
}

CatalogueWatcher::~CatalogueWatcher()
{
    *m_stop = true; // a pass under way ends at its next entry
    m_thread.quit();
    m_thread.wait();
}

void CatalogueWatcher::Watch(const QString& root)
{
    if (root == m_root)
        return;
    m_root = root;
    m_stamps.clear();
    m_haveStamps = false;
    m_polling = false;
    m_poll.stop();
    if (const QStringList watched = m_notifications.directories(); !watched.isEmpty())
        m_notifications.removePaths(watched);
    if (!m_root.isEmpty())
        StartPass();
}

void CatalogueWatcher::SetPollInterval(int msec)
{
    m_pollInterval = std::max(msec, 100);
    if (m_poll.isActive())
        m_poll.start(m_pollInterval);
}

void CatalogueWatcher::CheckSoon()
{
    if (!m_root.isEmpty())
        m_settle.start();
}

bool CatalogueWatcher::IsRemoteFileSystem(const QString& folder)
{
    struct statfs info = {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE: sshfs, bindfs, synchronised folders
    case 0x01021997: // 9p
    case 0x73757245: // Coda
    case 0x5346414F: // AFS
    case 0x00C36400: // Ceph
    case 0x564C:     // NCP
        return true;
    default:
        return false;
    }
}

void CatalogueWatcher::SetRemoteTest(RemoteTest test)
{
    remoteTest() = std::move(test);
}

QStringList CatalogueWatcher::Differences(const Stamps& before, const Stamps& after)
{
    QStringList paths;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto was = before.constFind(it.key());
        if (was == before.cend() || *was != it.value())
            paths.append(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            paths.append(it.key());
    paths.sort();
    return paths;
}

void CatalogueWatcher::StartPass()
{
    if (m_root.isEmpty())
        return;
    if (m_running) {
        m_again = true;
        return;
    }
    m_running = true;
    m_poll.stop();
    const QString root = m_root;
    // The check is taken along: the pass runs on the worker's thread.
    const RemoteTest isRemote = remoteTest() ? remoteTest() : RemoteTest(&IsRemoteFileSystem);
    QMetaObject::invokeMethod(
        m_worker,
        [this, root, isRemote, stop = m_stop] {
            auto pass = std::make_shared<Pass>();
            walk(root, *pass, *stop, isRemote);
            if (*stop)
                return;
            // This object outlives the thread: its destructor waits for it.
            QMetaObject::invokeMethod(
                this, [this, root, pass] { PassDone(root, pass); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CatalogueWatcher::PassDone(const QString& root, const std::shared_ptr<Pass>& pass)
{
    m_running = false;
    if (root != m_root) { // the root changed meanwhile: its own pass comes next
        m_again = false;
        StartPass();
        return;
    }
    const QStringList changes = m_haveStamps ? Differences(m_stamps, pass->stamps) : QStringList();
    m_stamps = std::move(pass->stamps);
    m_haveStamps = true;

    // Folders come and go: the watched ones follow.
    const QStringList watched = m_notifications.directories();
    const QSet<QString> wanted(pass->localFolders.cbegin(), pass->localFolders.cend());
    QStringList gone;
    for (const QString& folder : watched)
        if (!wanted.contains(folder))
            gone.append(folder);
    if (!gone.isEmpty())
        m_notifications.removePaths(gone);
    const QSet<QString> have(watched.cbegin(), watched.cend());
    QStringList added;
    for (const QString& folder : std::as_const(pass->localFolders))
        if (!have.contains(folder))
            added.append(folder);
    if (!added.isEmpty())
        m_notifications.addPaths(added);

    m_polling = pass->remote;
    if (m_again) {
        m_again = false;
        StartPass();
    } else if (m_polling) {
        m_poll.start(m_pollInterval);
    }
    if (!changes.isEmpty())
        emit changed(changes);
    emit passFinished();
}
