#pragma once

#include "core/Pictures.h"
#include "core/SessionEvent.h"
#include "model/ServerSummary.h"

#include <QString>
#include <functional>
#include <memory>

class TRDPFile;
class TQVRDElement;

// Receives every session event of an element: the element, the event and a value (-1 when the
// event carries none).
using TSessionEvent = std::function<void(TQVRDElement*, SessionEvent, int)>;

// One configured server: its .rdp file and the status of its session while the program runs.
// Lives on the GUI thread. The views keep their own element → widget maps.
class TQVRDElement
{
public:
    // The element's file, used like the pointer it was: an element made from a summary reads its
    // file at the first use (a session, the settings panel, an export), so a catalogue of 100,000
    // servers does not hold 100,000 parsed files. A file that cannot be read then is shown with
    // what the summary knows.
    class FileHandle
    {
    public:
        explicit FileHandle(const TQVRDElement& owner);
        ~FileHandle();
        TRDPFile* operator->() const { return get(); }
        TRDPFile& operator*() const { return *get(); }
        TRDPFile* get() const;
        explicit operator bool() const { return true; }
        bool IsLoaded() const { return bool(m_file); }
        FileHandle& operator=(std::unique_ptr<TRDPFile> file);

    private:
        const TQVRDElement& m_owner;
        mutable std::unique_ptr<TRDPFile> m_file;
    };

    // Reads the file when it exists; throws RDPFileError when it cannot be read.
    explicit TQVRDElement(const QString& fileName);
    // Takes what the file holds from a summary; the file is read at its first use.
    TQVRDElement(const QString& fileName, ServerSummary summary);
    ~TQVRDElement();
    TQVRDElement(const TQVRDElement&) = delete;
    TQVRDElement& operator=(const TQVRDElement&) = delete;

    QString Name;
    QString FileName; // the element's identity: the catalogue finds it by this path
    FileHandle RDPFile{*this};
    TSessionEvent OnSessionEvent; // set by the catalogue that made the element
    bool Connected = false;
    bool Connecting = false;
    int StatusImageIndex = Picture::Disconnected;
    QString ConnectTime;
    int ConnectCount = 0;
    quint32 ScanMark = 0; // the catalogue's scan that last put the file in its tree
    // Size and modification time (ns since 1970) of the file when it was read; a refresh re-reads
    // a changed file.
    qint64 FileSize = -1;
    qint64 FileModified = 0;

    // What the tree, captions and overview show, never reading the file: from the file when it is
    // read (with any edits not saved yet), else as last summarised.
    ServerSummary Summary() const;
    // Takes a new summary of a file read again elsewhere; drops the file read before, if any.
    void SetSummary(ServerSummary summary);

    // Reads the file again; false with the reason, keeping what was read before, when it cannot.
    bool Reload(QString* error = nullptr);

    // Hands an event of the element's session to OnSessionEvent.
    void NotifySessionEvent(SessionEvent event, int value = -1);

private:
    ServerSummary m_summary; // while the file is not read
};
