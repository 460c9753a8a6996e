#pragma once

// Small builders shared by the import and export wizards. Private to src/tools.
#include "platform/ImageLists.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace WizardParts {

inline QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A page with the bold title and the subtitle on a light band at the top; returns the page's
// layout below the band.
inline QVBoxLayout* headedPage(QWidget* page, const QString& title, const QString& subtitle,
                               QLabel** subtitleLabel = nullptr)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* band = new QWidget(page);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->addWidget(boldLabel(title, band));
    auto* sub = new QLabel(subtitle, band);
    sub->setContentsMargins(16, 0, 0, 0);
    bandLayout->addWidget(sub);
    if (subtitleLabel)
        *subtitleLabel = sub;
    outer->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    outer->addLayout(body, 1);
    return body;
}

// A page with the picture strip on the left; returns the layout beside it.
inline QVBoxLayout* stripPage(QWidget* page, int picture)
{
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QLabel(page);
    strip->setFixedWidth(120);
    strip->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Highlight);
    strip->setContentsMargins(0, 24, 0, 0);
    strip->setPixmap(ImageLists::icon24(picture).pixmap(48, 48));
    outer->addWidget(strip);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 8);
    outer->addLayout(body, 1);
    return body;
}

inline QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A file name box with its label and "Find File" button.
inline QLineEdit* fileRow(QVBoxLayout* body, QWidget* page, const QString& label, const char* editName,
                          QToolButton*& findButton, const char* buttonName)
{
    auto* caption = new QLabel(label, page);
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(editName));
    caption->setBuddy(edit);
    findButton = new QToolButton(page);
    findButton->setObjectName(QString::fromLatin1(buttonName));
    findButton->setIcon(ImageLists::icon16(9));
    findButton->setToolTip(QStringLiteral("Find File"));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(findButton);
    body->addWidget(caption);
    body->addLayout(row);
    return edit;
}

// The first page of a wizard: its picture strip, the welcome texts and the choice of what to do,
// the first of the two choices ticked.
struct WelcomeChoice
{
    QRadioButton* first;
    QRadioButton* second;
};

inline WelcomeChoice welcomePage(QWidget* page, int picture, const QString& intro, const QString& howTo,
                                 const QString& choiceTitle, const QString& firstText, const char* firstName,
                                 const QString& secondText, const char* secondName)
{
    QVBoxLayout* welcome = stripPage(page, picture);
    welcome->addWidget(boldLabel(QStringLiteral("Welcome"), page));
    welcome->addWidget(new QLabel(intro, page));
    welcome->addSpacing(24);
    welcome->addWidget(new QLabel(howTo, page));
    welcome->addSpacing(12);
    welcome->addWidget(new QLabel(choiceTitle, page));
    auto* first = new QRadioButton(firstText, page);
    first->setObjectName(QString::fromLatin1(firstName));
    first->setChecked(true);
    auto* second = new QRadioButton(secondText, page);
    second->setObjectName(QString::fromLatin1(secondName));
    welcome->addWidget(first);
    welcome->addWidget(second);
    welcome->addStretch();
    return {first, second};
}

} // namespace WizardParts
