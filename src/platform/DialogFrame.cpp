/*
 * Builds the common frame of a modal dialog. The constructor names and titles the window, stacks
 * one hidden 32-pixel label per mode picture in a single grid cell beside a word-wrapping
 * LabelInfo, and puts that row at the top of a vertical layout. Subclasses add their controls to
 * that layout through body(), then call addButtons(), which needs m_layout from the constructor.
 */
#include "platform/DialogFrame.h"

#include "platform/ImageLists.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DialogFrame::DialogFrame(QWidget* parent, const char* name, const QString& title,
                         std::initializer_list<Picture> pictures)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // All in one cell: only the picture of the dialog's mode is shown.
    auto* corner = new QGridLayout;
    for (const Picture& picture : pictures) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(picture.name));
        label->setFixedSize(32, 32);
        // The icon comes from the 24-pixel list but is drawn at 32 pixels to fill the label.
        // m_pictures keeps the initializer list's order, which is the order picture() indexes.
        label->setPixmap(ImageLists::icon24(picture.imageIndex).pixmap(32, 32));
        label->hide();
        corner->addWidget(label, 0, 0);
        m_pictures << label;
    }
    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName("LabelInfo");
    LabelInfo->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addLayout(corner);
    // Stretch 1 gives the text all the width the picture column does not take.
    top->addWidget(LabelInfo, 1);
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(top);
}

void DialogFrame::addButtons(const QString& okText, const QString& cancelText)
{
    BitBtnOK = new QPushButton(okText, this);
    BitBtnOK->setObjectName("BitBtnOK");
    BitBtnOK->setDefault(true);
    BitBtnOK->setEnabled(false);
    BitBtnCancel = new QPushButton(cancelText, this);
    BitBtnCancel->setObjectName("BitBtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    m_layout->addLayout(buttons);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}
