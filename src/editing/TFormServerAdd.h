#pragma once

#include <QDialog>

class TFormServerAdd : public QDialog
{
    Q_OBJECT

public:
    explicit TFormServerAdd(QWidget* parent = nullptr);
};
