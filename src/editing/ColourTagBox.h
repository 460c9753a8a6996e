#pragma once

#include <QComboBox>

// The list a colour tag is chosen from, wherever one is chosen (a server's settings, a folder's
// dialog): "None", then the named tags with a swatch each. Item data is the tag's stored name.
class ColourTagBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ColourTagBox(QWidget* parent = nullptr);

    // The stored name of the chosen tag; empty for none.
    QString tag() const;
    // Chooses the tag of that name in any spelling; none for an empty or unknown name.
    void setTag(const QString& name);
};
