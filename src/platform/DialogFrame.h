#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <initializer_list>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The shell the folder and server dialogs share: a modal, named and titled dialog with the
// pictures of its modes stacked in one corner beside an information text ("LabelInfo"), the
// dialog's own controls below them, and OK (the default, off until there is something to accept)
// and Cancel at the bottom.
class DialogFrame : public QDialog
{
    Q_OBJECT

public:
    QLabel* LabelInfo = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

protected:
    struct Picture
    {
        const char* name;
        int imageIndex;
    };

    // The pictures start hidden: the dialog shows the one of its mode.
    DialogFrame(QWidget* parent, const char* name, const QString& title,
                std::initializer_list<Picture> pictures);

    QLabel* picture(int index) const { return m_pictures.at(index); }
    // Where the dialog puts its own controls, below the pictures and the information.
    QVBoxLayout* body() const { return m_layout; }
    // Puts OK and Cancel below the body and wires them to accept and reject. Called after the
    // dialog's own controls are made, so that Tab reaches the buttons last.
    void addButtons(const QString& okText, const QString& cancelText);

private:
    QList<QLabel*> m_pictures;
    QVBoxLayout* m_layout;
};
