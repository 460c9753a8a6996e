#include "model/TRDPFile.h"
TRDPFile::TRDPFile(const QString& fileName) : FileName(fileName) { SetDefaults(); }
void TRDPFile::SetDefaults() {}
bool TRDPFile::Save(QString*) { return false; }
bool TRDPFile::SaveAs(const QString&, QString*) { return false; }
QString TRDPFile::FolderPath() const { return {}; }
QString TRDPFile::RawText() const { return {}; }
void TRDPFile::Load() {}
