#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame the folder and server dialogs share: a modal, named and titled dialog with the
// pictures of its modes stacked in one corner beside an information text, the dialog's own
// controls below them, and OK (the default, off until there is something to accept) and Cancel at
// the bottom. Used while the dialog builds itself; the widgets belong to the dialog.
class DialogFrame
{
public:
    struct Picture
    {
        const char* name;
        int imageIndex;
    };

    // The pictures start hidden: the dialog shows the one of its mode.
    DialogFrame(QDialog* dialog, const char* name, const QString& title,
                std::initializer_list<Picture> pictures);

    QLabel* picture(int index) const { return m_pictures.at(index); }
    QLabel* info() const { return m_info; }
    // Where the dialog puts its own controls, below the pictures and the information.
    QVBoxLayout* body() const { return m_layout; }
    // Puts OK and Cancel below the body and wires them to accept and reject. Called after the
    // dialog's own controls are made, so that Tab reaches the buttons last.
    void addButtons(const QString& okText, const QString& cancelText);
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QDialog* m_dialog;
    QList<QLabel*> m_pictures;
    QLabel* m_info;
    QVBoxLayout* m_layout;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
