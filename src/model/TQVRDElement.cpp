#include "model/TQVRDElement.h"

#include "model/TRDPFile.h"

TQVRDElement::TQVRDElement(const QString& fileName)
    : Name(FileNameWithoutExt(fileName)), FileName(fileName), RDPFile(std::make_unique<TRDPFile>(fileName))
{}

TQVRDElement::~TQVRDElement() = default;

bool TQVRDElement::Reload(QString* error)
{
    try {
        RDPFile = std::make_unique<TRDPFile>(FileName);
    } catch (const RDPFileError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

void TQVRDElement::NotifySessionEvent(SessionEvent event, int value)
{
    if (OnSessionEvent)
        OnSessionEvent(this, event, value);
}
