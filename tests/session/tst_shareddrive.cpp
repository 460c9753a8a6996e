// The drives a session offers, as the engine's settings hold them before it loads its channels.
#include "session/RdpSharedDrive.h"
#include "session/TRdpClientSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <freerdp/settings.h>

namespace {

struct Settings
{
    Settings() : s(freerdp_settings_new(0)) {}
    ~Settings() { freerdp_settings_free(s); }
    QList<DriveChannel> drives() const
    {
        QList<DriveChannel> result;
        for (UINT32 i = 0; i < s->DeviceCount; ++i) {
            const auto* device = reinterpret_cast<const RDPDR_DRIVE*>(s->DeviceArray[i]);
            if (device->Type == RDPDR_DTYP_FILESYSTEM)
                result.append({QString::fromUtf8(device->Name), QFile::decodeName(device->Path)});
        }
        return result;
    }
    rdpSettings* s;
};

} // namespace

class TestSharedDrive : public QObject
{
    Q_OBJECT

private slots:
    // FreeRDP's own flags would add "*" (every drive: "/") or "%" (home) when it loads its
    // channels; they stay off whatever was set before, and only the shared folder is offered.
    void offersExactlyTheSharedFolder()
    {
        QTemporaryDir dir;
        Settings settings;
        freerdp_settings_set_bool(settings.s, FreeRDP_RedirectDrives, TRUE);
        freerdp_settings_set_bool(settings.s, FreeRDP_RedirectHomeDrive, TRUE);
        const QList<DriveChannel> shared{{QStringLiteral("Exchange"), dir.filePath("Exchange")}};
        QVERIFY(QDir().mkpath(shared.first().path));
        QVERIFY(ApplySharedDrives(settings.s, shared));
        QVERIFY(!freerdp_settings_get_bool(settings.s, FreeRDP_RedirectDrives));
        QVERIFY(!freerdp_settings_get_bool(settings.s, FreeRDP_RedirectHomeDrive));
        QVERIFY(!freerdp_settings_get_string(settings.s, FreeRDP_DrivesToRedirect));
        QCOMPARE(settings.drives(), shared);

        Settings none;
        freerdp_settings_set_bool(none.s, FreeRDP_RedirectDrives, TRUE);
        QVERIFY(ApplySharedDrives(none.s, {}));
        QVERIFY(!freerdp_settings_get_bool(none.s, FreeRDP_RedirectDrives));
        QVERIFY(none.drives().isEmpty());
    }

    // The folder is made when first shared; a link is followed before it is checked, so a link
    // to "/" or to home shares nothing.
    void resolvesTheFolder_data()
    {
        QTest::addColumn<QString>("link"); // what "Shared folder" links to; empty: no link
        QTest::addColumn<bool>("shared");
        QTest::newRow("a new folder") << QString() << true;
        QTest::newRow("a link to root") << "/" << false;
        QTest::newRow("a link to home") << QDir::homePath() << false;
    }
    void resolvesTheFolder()
    {
        QFETCH(QString, link);
        QFETCH(bool, shared);
        QTemporaryDir dir;
        TRdpClientSettings settings;
        settings.RedirectDrives = true;
        settings.SharedFolder = dir.filePath("For the server");
        if (!link.isEmpty())
            QVERIFY(QFile::link(link, settings.SharedFolder));
        const QList<DriveChannel> drives = SharedDrives(settings);
        if (!shared) {
            QVERIFY(drives.isEmpty());
            return;
        }
        QCOMPARE(drives.size(), 1);
        QCOMPARE(drives.first().name, QStringLiteral("For the server"));
        QVERIFY(QFileInfo(settings.SharedFolder).isDir());
        QCOMPARE(drives.first().path, QFileInfo(settings.SharedFolder).canonicalFilePath());

        settings.RedirectDrives = false;
        QVERIFY(SharedDrives(settings).isEmpty());
        settings.RedirectDrives = true;
        settings.DrivesToRedirect = QString();
        QVERIFY(SharedDrives(settings).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSharedDrive)
#include "tst_shareddrive.moc"
