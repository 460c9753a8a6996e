#pragma once

#include "core/KeyedMerge.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

// Thrown when a connection file cannot be read or written; the text names the file and the reason.
class RDPFileError : public std::runtime_error
{
public:
    explicit RDPFileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What a save does when the file on disk is no longer the one that was read (a colleague on a
// shared catalogue wrote or deleted it meanwhile). Called on the thread that saves.
struct ConcurrentEditHandler
{
    // Keys changed both here and on disk: true per conflict keeps this side's value, false takes
    // the disk's. Nothing: the file is not written.
    std::function<std::optional<QList<bool>>(const QString& fileName, const QList<KeyConflict>& conflicts)>
        resolve;
    // The file was deleted since it was read: true writes it again.
    std::function<bool(const QString& fileName)> recreate;
    // A save wrote a merge of both sides: what shows the file's values should show them again.
    std::function<void(const QString& fileName)> merged;
};

// Installs a handler for every save of this process while it lives; the newest scope still alive
// is the one asked, whichever order they go in. Without one, a save that would need to ask is
// refused with a reason.
class ConcurrentEditScope
{
public:
    explicit ConcurrentEditScope(ConcurrentEditHandler handler);
    ~ConcurrentEditScope();
    ConcurrentEditScope(const ConcurrentEditScope&) = delete;
    ConcurrentEditScope& operator=(const ConcurrentEditScope&) = delete;

    // The handler of the newest scope; an empty one when there is none.
    static const ConcurrentEditHandler& Current();

private:
    ConcurrentEditHandler m_handler;
};

// Reader and writer of one .rdp connection file: 46 typed fields, the raw text, the file times.
class TRDPFile
{
public:
    // A real connection file is a few KB; a larger one (a link to a device, a crafted file) is
    // refused rather than read into memory.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Sets the defaults and reads the file when it exists. Throws RDPFileError when the file
    // exists but cannot be read, is larger than MaxFileSize or holds a malformed number.
    explicit TRDPFile(const QString& fileName);

    // The 46 fields, in the order the writer emits them.
    QString AlternateShell;
    int AudioMode;
    int AutoConnect;
    int AutoReconnectionEnabled;
    int BitmapCachePersistEnable;
    int Compression;
    int ConnectToConsole;
    int DesktopHeight;
    int DesktopWidth;
    int DisableCursorSetting;
    int DisableFullWindowDrag;
    int DisableMenuAnims;
    int DisableThemes;
    int DisableWallpaper;
    int DisplayConnectionBar;
    QString Domain;
    QString FullAddress;
    int KeyboardHook;
    int MaximizeShell;
    int Port;
    int RedirectComPorts;
    int RedirectDrives;
    int RedirectPrinters;
    int RedirectSmartCards;
    int ScreenModeId;
    int ServerPort;
    int SessionBpp;
    QString ShellWorkingDirectory;
    int SmartSizing;
    QString UserName;
    QString WinPosStr;
    int AllowDesktopComposition;
    int AllowFontSmoothing;
    int GatewayCredentialsSource;
    QString GatewayHostName;
    int GatewayProfileUsageMethod;
    int GatewayUsageMethod;
    int PromptForCredentials;
    int NegotiateSecurityLayer;
    int RemoteApplicationMode;
    int AuthenticationLevel;
    int RedirectClipboard;
    int RedirectPosDevices;
    QString Description;
    int AutoExpand;
    QString Alias;

    QString FileName;
    bool UnicodeFile = false;
    // Local times (with the system time zone's offset at that moment) in the two-second steps of DOS
    // file times; invalid when not read.
    QDateTime CreationTime;
    QDateTime LastWriteTime;

    void SetDefaults();
    // Both write atomically; on failure they return false with a text naming the file and the
    // reason, and the old file stays whole.
    // Writing to the file it was read from, a save first looks whether the file on disk still holds
    // the bytes that were read (they are kept anyway, so they are compared whole). When not, the
    // edits made here are merged key by key onto what is there now (unknown lines too); a key
    // changed on both sides, or a file deleted meanwhile, goes to the ConcurrentEditHandler.
    bool Save(QString* error = nullptr);
    bool SaveAs(const QString& fileName, QString* error = nullptr);
    QString FolderPath() const;
    // The text as last read from disk or last written by this object, split into lines: a line
    // ends at CR LF or at a single CR, LF, VT, FF, U+2028 or U+2029; a NUL ends the text.
    QStringList Lines() const;
    // Lines(), each followed by CR LF.
    QString RawText() const;
    // The bytes the file held when this object last read or wrote it.
    QByteArray ReadBytes() const { return m_readText ? *m_readText : m_text; }
    // Takes bytes the file held earlier as what was read: a save then merges the fields set since
    // onto the file as it is now, as edits begun from those bytes.
    void RebaseOn(const QByteArray& bytes);
    // The 46 fields in the writer's order, each an int or a QString: two files hold the same
    // settings when these are equal.
    QVariantList FieldValues() const;

    // The lines whose key is none of the 46 ("key:type:value", e.g. a gateway token, RemoteApp or
    // drive keys another client wrote), as read: in file order, a key that appears again (in any
    // case) once, with its last line; blank lines and lines without two colons are left out. A save
    // writes them after the 46, unchanged, so a file shared with other clients keeps what it holds.
    QStringList OtherLines() const;
    // The value of such a line (the text after its second colon); null when the file has none.
    QString OtherValue(QStringView key) const;
    // Sets the line of such a key, in place when the file has one, else after the others; for the
    // next save. A key of the 46, or one with a colon, is refused (false).
    bool SetOtherLine(const QString& key, QChar type, const QString& value);
    // True when the key is one of the 46.
    static bool IsFieldKey(QStringView key);

    // The program's own keys beyond the 46, read and written as other lines (OtherValue,
    // SetOtherLine): the Windows client ignores keys it does not know, so a file stays usable there
    // and a catalogue shared with it keeps them.
    static constexpr QLatin1StringView WakeMacKey{"dizo wake mac"};         // s: 00:11:22:33:44:55
    static constexpr QLatin1StringView WakeAddressKey{"dizo wake address"}; // s: broadcast address
    static constexpr QLatin1StringView WakePortKey{"dizo wake port"};       // i: UDP port
    static constexpr QLatin1StringView ColourTagKey{"dizo colour tag"};     // s: a tag name
    // True when the key is one of those.
    static bool IsProgramKey(QStringView key);

private:
    void Load();
    // Sets the fields from a file's bytes and keeps them as the text read.
    void Parse(const QByteArray& bytes);
    // The text the writer emits for the fields and the other lines.
    QString Serialize() const;
    // The file's lines as keys and values ("s:text" after the key's colon), as this writer puts them.
    KeyedValues Keyed() const;
    static KeyedValues KeyedOf(const QByteArray& bytes);
    // Brings in what changed on disk since the read; false (with the reason) when the save must
    // not go on. merged: the fields now hold a merge of both sides.
    bool MergeWithDisk(bool& merged, QString* error);

    // The bytes last read or written, byte-order mark included. One block rather than a list of
    // lines: a catalogue keeps thousands of these objects, and the lines are rarely looked at.
    QByteArray m_text;
    // Other lines set since the last read or write; none: they are those of m_text.
    std::optional<QStringList> m_otherLines;
    // The file's bytes when they differ from m_text (a write failed, a merge is being written);
    // otherwise m_text is what the file holds.
    std::optional<QByteArray> m_readText;
    // Whether the file was read (or written); false for a file yet to be written.
    bool m_onDisk = false;
};

bool IntToBool(int value);
int BoolToInt(bool value);
bool TextToBool(const QString& text);
QString BoolToText(int value);
QString FileNameWithoutExt(const QString& path);
// Creation and last-write time of a file at two-second resolution; false unless both are known.
bool GetFileTimes(const QString& path, QDateTime& creationTime, QDateTime& lastWriteTime);
