#pragma once

#include <QWidget>

class QLineEdit;
class TQVRDElement;

// The six-page panel that shows and edits the settings of one server.
class TFrameServer : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameServer(QWidget* parent = nullptr);

    bool MultiEditMode = false;

    void ShowElement(TQVRDElement* element);
    void ResetControls(bool multiEdit);
    void StoreToElement(TQVRDElement* element, bool skipAddressAndAlias);
    void MarkEdit(QLineEdit* edit, bool clear);
};
