#include "app/TPropertiesStore.h"
TPropertiesStore::TPropertiesStore(const QString& fileName) : StorageName(fileName) {}
