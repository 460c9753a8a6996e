#pragma once

#include <QFrame>

class QLabel;

// A band above the main tabs that says what went wrong where the user looks, such as a session
// that could not be reached or was lost. It stays until the user dismisses it; a newer message
// replaces the older one.
class MessageBar : public QFrame
{
    Q_OBJECT

public:
    explicit MessageBar(QWidget* parent = nullptr);

    void showMessage(const QString& text);
    QString text() const;

signals:
    void dismissed();

private:
    QLabel* m_text;
};
