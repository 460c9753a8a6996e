#include "app/TFormMain.h"

// Entry points of subsystems that are not built yet; each moves to its own file when it is.
void TFormMain::SetServerListCaption() {}
void TFormMain::UpdateStatus() {}
void TFormMain::AddLogEntry(const QString&, const QString&, int, const QString&) {}
void TFormMain::HandleSessionEvent(TQVRDElement*, const QString&, const QString&, int) {}
