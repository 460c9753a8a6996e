// A save killed at any moment leaves the whole old or the whole new file: a child process saves a
// connection file and a settings file in a loop, alternating two contents, and is killed (SIGKILL)
// at random moments.
#include "core/TIniFile.h"
#include "model/TRDPFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const char* const SaveLoop = "--save-loop";

// Two contents of each file, of very different sizes, so a cut short write shows.
void fill(TRDPFile& rdp, int version)
{
    rdp.FullAddress = version == 0 ? QStringLiteral("old.lan") : QStringLiteral("new.lan");
    rdp.Description = QString(version == 0 ? 10 : 50000, QChar(u'a' + version));
    rdp.Port = 3389 + version;
}

void fill(TIniFile& ini, int version)
{
    ini.Clear();
    for (int i = 0; i < (version == 0 ? 3 : 1000); ++i)
        ini.WriteString("FAVORITES", QString("server %1 v%2").arg(i).arg(version),
                        QString("/srv/%1.rdp").arg(i));
}

bool save(const QString& folder, int version)
{
    TRDPFile rdp(folder + "/new-connection.rdp"); // not on disk: the defaults
    fill(rdp, version);
    TIniFile ini(folder + "/qvrd.ini");
    fill(ini, version);
    return rdp.SaveAs(folder + "/server.rdp") && ini.UpdateFile();
}

QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The child: saves the two versions in turn until it is killed; says "saving" once it has started.
int saveLoop(const QString& folder)
{
    for (int i = 0;; ++i) {
        if (!save(folder, i % 2))
            return 1;
        if (i == 0) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestKillDuringSave : public QObject
{
    Q_OBJECT

private slots:
    void fileIsWholeOldOrWholeNew()
    {
        QTemporaryDir expected;
        QTemporaryDir dir;
        QVERIFY(expected.isValid() && dir.isValid());
        QByteArray rdp[2];
        QByteArray ini[2];
        for (int version : {0, 1}) {
            QVERIFY(save(expected.path(), version));
            rdp[version] = bytes(expected.filePath("server.rdp"));
            ini[version] = bytes(expected.filePath("qvrd.ini"));
        }
        QVERIFY(rdp[0] != rdp[1] && ini[0] != ini[1]);
        QVERIFY(save(dir.path(), 0));

        int kills = 0;
        QSet<QByteArray> seen;
        for (int round = 0; round < 40; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {SaveLoop, dir.path()});
            QVERIFY(child.waitForReadyRead(10000));
            // Saves sync to disk, so one save may take tens of milliseconds on a busy machine.
            QTest::qSleep(int(QRandomGenerator::global()->bounded(250)));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            kills += child.exitStatus() == QProcess::CrashExit;

            const QByteArray rdpNow = bytes(dir.filePath("server.rdp"));
            const QByteArray iniNow = bytes(dir.filePath("qvrd.ini"));
            QVERIFY2(rdpNow == rdp[0] || rdpNow == rdp[1],
                     qPrintable(QString("round %1: %2 bytes").arg(round).arg(rdpNow.size())));
            QVERIFY2(iniNow == ini[0] || iniNow == ini[1],
                     qPrintable(QString("round %1: %2 bytes").arg(round).arg(iniNow.size())));
            seen << rdpNow << iniNow;
        }
        QVERIFY(kills > 0);
        QVERIFY2(seen.size() > 2, "every kill came at the same point: the test shows nothing");
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], SaveLoop) == 0)
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestKillDuringSave test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killduringsave.moc"
