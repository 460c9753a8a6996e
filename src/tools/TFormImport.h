#pragma once

#include <QDialog>

class TFormImport : public QDialog
{
    Q_OBJECT

public:
    explicit TFormImport(QWidget* parent = nullptr);
};
