#pragma once

#include <QLineEdit>
#include <QValidator>

// Limits what is typed into a file name box to a number of characters, while a longer text the
// program or a file dialog put in stays whole and can still be edited down.
class TypedLengthValidator : public QValidator
{
public:
    TypedLengthValidator(int maxTyped, QLineEdit* edit) : QValidator(edit), m_max(maxTyped)
    {
        // The box's text as it stands before an edit; setText passes no validator, so follow it.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_length = text.size(); });
    }

    State validate(QString& input, int&) const override
    {
        return input.size() <= m_max || input.size() <= m_length ? Acceptable : Invalid;
    }

private:
    int m_max;
    qsizetype m_length = 0;
};
