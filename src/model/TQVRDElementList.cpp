#include "model/TQVRDElementList.h"
#include "model/TQVRDElement.h"
TQVRDElementList::TQVRDElementList() = default;
TQVRDElementList::~TQVRDElementList() = default;
