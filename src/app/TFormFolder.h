#pragma once

#include <QDialog>

class TFormFolder : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFolder(QWidget* parent = nullptr);
};
