#pragma once

#include "core/Pictures.h"
#include "core/SessionEvent.h"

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
    // Reads the file when it exists; throws RDPFileError when it cannot be read.
    explicit TQVRDElement(const QString& fileName);
    ~TQVRDElement();
    TQVRDElement(const TQVRDElement&) = delete;
    TQVRDElement& operator=(const TQVRDElement&) = delete;

    QString Name;
    QString FileName; // the element's identity: the catalogue finds it by this path
    std::unique_ptr<TRDPFile> RDPFile;
    TSessionEvent OnSessionEvent; // set by the catalogue that made the element
    bool Connected = false;
    bool Connecting = false;
    int StatusImageIndex = Picture::Disconnected;
    QString ConnectTime;
    int ConnectCount = 0;
    // Size and modification time (ns since 1970) of the file when it was read; a refresh re-reads
    // a changed file.
    qint64 FileSize = -1;
    qint64 FileModified = 0;

    // Reads the file again; false with the reason, keeping what was read before, when it cannot.
    bool Reload(QString* error = nullptr);

    // Hands an event of the element's session to OnSessionEvent.
    void NotifySessionEvent(SessionEvent event, int value = -1);
};
