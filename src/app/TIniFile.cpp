/*
 * Keeps the file name it was given behind a private data pointer and returns it unchanged.
 */
#include "app/TIniFile.h"
struct TIniFile::Data { QString fileName; };
TIniFile::TIniFile(const QString& fileName) : d(std::make_unique<Data>()) { d->fileName = fileName; }
TIniFile::~TIniFile() = default;
QString TIniFile::FileName() const { return d->fileName; }
