#include "editing/TFrameServer.h"

TFrameServer::TFrameServer(QWidget* parent) : QWidget(parent)
{
    setObjectName("FrameServer");
}

void TFrameServer::ShowElement(TQVRDElement*) {}
void TFrameServer::ResetControls(bool multiEdit) { MultiEditMode = multiEdit; }
void TFrameServer::StoreToElement(TQVRDElement*, bool) {}
void TFrameServer::MarkEdit(QLineEdit*, bool) {}
