#include "platform/DialogFrame.h"

#include "platform/ImageLists.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DialogFrame::DialogFrame(QDialog* dialog, const char* name, const QString& title,
                         std::initializer_list<Picture> pictures)
    : m_dialog(dialog)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setModal(true);

    // All in one cell: only the picture of the dialog's mode is shown.
    auto* corner = new QGridLayout;
    for (const Picture& picture : pictures) {
        auto* label = new QLabel(dialog);
        label->setObjectName(QString::fromLatin1(picture.name));
        label->setFixedSize(32, 32);
        label->setPixmap(ImageLists::icon24(picture.imageIndex).pixmap(32, 32));
        label->hide();
        corner->addWidget(label, 0, 0);
        m_pictures << label;
    }
    m_info = new QLabel(dialog);
    m_info->setObjectName("LabelInfo");
    m_info->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addLayout(corner);
    top->addWidget(m_info, 1);
    m_layout = new QVBoxLayout(dialog);
    m_layout->addLayout(top);
}

void DialogFrame::addButtons(const QString& okText, const QString& cancelText)
{
    m_ok = new QPushButton(okText, m_dialog);
    m_ok->setObjectName("BitBtnOK");
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(cancelText, m_dialog);
    m_cancel->setObjectName("BitBtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    m_layout->addLayout(buttons);
    QObject::connect(m_ok, &QPushButton::clicked, m_dialog, &QDialog::accept);
    QObject::connect(m_cancel, &QPushButton::clicked, m_dialog, &QDialog::reject);
}
