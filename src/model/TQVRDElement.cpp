#include "model/TQVRDElement.h"

#include "model/TRDPFile.h"

TQVRDElement::TQVRDElement(const QString& fileName)
    : Name(FileNameWithoutExt(fileName)), FileName(fileName), RDPFile(std::make_unique<TRDPFile>(fileName))
{}

TQVRDElement::~TQVRDElement() = default;

void TQVRDElement::NotifySessionEvent(SessionEvent event, int value)
{
    if (OnSessionEvent)
        OnSessionEvent(this, event, value);
}
