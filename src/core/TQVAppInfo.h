#pragma once

#include <QString>

// The program's own facts: where it keeps its files and which version it is.
class TQVAppInfo
{
public:
    enum VersionPart
    {
        viMain = 1,
        viSub = 2,
        viRelease = 4,
        viBuild = 8
    };

    TQVAppInfo();

    // Folder of the program's files, always ending in '/': the program's own folder, or the
    // per-user data folder when that one is not writable.
    static QString StartDir();
    // Whether programFolder is where installs put programs (the configured install folder,
    // /usr/bin, /usr/local/bin): an installed program keeps its files in the per-user data folder
    // even when its user may write there, as root may.
    static bool IsInstalledProgramFolder(const QString& programFolder);
    // Tests point the program at a temporary folder.
    static void SetStartDirOverride(const QString& folder);

    QString ExePath;
    int VersionInfo = viMain | viSub | viRelease | viBuild;

    QString VersionAsString() const;
    int VersionMain() const { return m_main; }
    int VersionSub() const { return m_sub; }
    int VersionRelease() const { return m_release; }
    int VersionBuild() const { return m_build; }
    QString ProductName() const;
    QString ProductVersion() const;

    // True when the given version is newer than the program's own.
    bool IsNewerVersion(int main, int sub, int release, int build) const;

    // For tests: pretend to be another version.
    void SetVersion(int main, int sub, int release, int build);

private:
    int m_main;
    int m_sub;
    int m_release;
    int m_build;
};
