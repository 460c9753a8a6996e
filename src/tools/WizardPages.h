#pragma once

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The pages of a wizard and its Back, Next and Cancel buttons, with the way between the pages kept
// as a table: per page, what Next does there and which page Back leads to. Every step starts with
// Next saying "Next >"; a step may name its action instead. Back is off on the first page; the
// last page is reached through finish(), and Next closes the wizard there. Cancel is the dialog's
// to connect. GUI thread only.
class WizardPages : public QObject
{
    Q_OBJECT

public:
    // What a wizard looks like: the dialog's name, title and size; what Next says on the page that
    // does the wizard's work; the picture of the first and the last page; the welcome texts of the
    // first page and its two choices, the first one ticked.
    struct Choice
    {
        QString text;
        const char* name;
    };
    struct Design
    {
        const char* name;
        QString title;
        QSize size;
        QString actionText;
        int picture;
        QString intro;
        QString howTo;
        QString choiceTitle;
        Choice first;
        Choice second;
    };

    // Makes the dialog a modal wizard with its pages in a stack ("PageControl").
    WizardPages(QDialog* dialog, const Design& design);

    // Adds the first page: the picture strip, the welcome texts and the two choices.
    QWidget* addWelcomePage(const char* name, QRadioButton*& first, QRadioButton*& second);
    // Adds an empty, named page; the first added is where the wizard starts, the last where it ends.
    QWidget* addPage(const char* name);
    // Adds the last page: the picture strip and how to finish; returns the layout below the text.
    QVBoxLayout* addFinishPage(const char* name, const QString& howToFinish, QWidget*& page);
    // Puts a line and the row of buttons below the pages and returns the row, where a dialog may put
    // more in front of the buttons. Called after the pages are filled, so that Tab reaches the
    // buttons last.
    QHBoxLayout* addButtons();
    // What Next does on page, and the page Back leads to from it (none: Back does nothing there).
    void setStep(QWidget* page, std::function<void()> next, QWidget* back = nullptr);
    // The same, for a page whose way back depends on the choices made.
    void setStep(QWidget* page, std::function<void()> next, std::function<QWidget*()> back);

    // Shows the first page with Next ready, for a new run of the wizard.
    void restart();
    void show(QWidget* page);
    // Shows the last page, where Next says "Finish" and closes the wizard.
    void finish();
    // Next names the wizard's action, on the page that does it.
    void offerAction();

    QStackedWidget* pages() const { return m_pages; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    struct Step
    {
        std::function<void()> next;
        std::function<QWidget*()> back;
    };

    void goNext();
    void goBack();
    QWidget* firstPage() const;
    QWidget* lastPage() const;

    QDialog* m_dialog;
    Design m_design;
    QStackedWidget* m_pages;
    QHBoxLayout* m_buttonRow = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QHash<QWidget*, Step> m_steps;
};
