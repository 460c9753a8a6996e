#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
TQVRDElement::TQVRDElement(const QString& fileName) : FileName(fileName) {}
TQVRDElement::~TQVRDElement() = default;
