#pragma once

#include <QDialog>

class TFormPing : public QDialog
{
    Q_OBJECT

public:
    explicit TFormPing(QWidget* parent = nullptr);
};
