#pragma once

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

// The borderless start-up picture; fades out after a second without blocking the main window.
class TFormSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFormSplash(QWidget* parent = nullptr);
    ~TFormSplash() override;

    QLabel* LabelV = nullptr;
    QTimer* TimerSplash = nullptr;

    void TimerSplashTimer();

private:
    QPropertyAnimation* m_fade = nullptr;
};
