/*
 * Builds a modal wizard dialog from a Design and steers it from page to page. The constructor sets
 * up the dialog and creates the page stack. addPage, addWelcomePage and addFinishPage then fill
 * the stack in order, so the first page added is where the wizard starts and the last is where it
 * ends. addButtons must come before restart, show, finish or offerAction, because those use the
 * buttons it creates. Next and Back look up the current page in the step table that setStep fills.
 */
#include "tools/WizardPages.h"

#include "tools/WizardParts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shared by every place that puts Next back to its plain label, so all of them show the same text.
const QString NextText = QStringLiteral("&Next >");

} // namespace

WizardPages::WizardPages(QDialog* dialog, const Design& design)
    : QObject(dialog), m_dialog(dialog), m_design(design)
{
    dialog->setObjectName(QString::fromLatin1(design.name));
    dialog->setWindowTitle(design.title);
    // Only a title bar, system menu and close button: the dialog gets no minimise or maximise
    // button.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    dialog->setModal(true);
    dialog->resize(design.size);
    // Created here so that pages can be added before addButtons puts the stack into the dialog's
    // layout.
    m_pages = new QStackedWidget(dialog);
    m_pages->setObjectName("PageControl");
}

QHBoxLayout* WizardPages::addButtons()
{
    QDialog* dialog = m_dialog;
    m_back = WizardParts::button(QStringLiteral("< &Back"), "ButtonBack", dialog);
    m_next = WizardParts::button(NextText, "BitBtnNext", dialog);
    // The buttons are made with auto-default off and only Next is the default, so Enter on any
    // page presses Next.
    m_next->setDefault(true);
    m_cancel = WizardParts::button(QStringLiteral("&Cancel"), "BitBtnCancel", dialog);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(8, 0, 8, 0);
    m_buttonRow->addStretch();
    m_buttonRow->addWidget(m_back);
    m_buttonRow->addWidget(m_next);
    m_buttonRow->addSpacing(12);
    m_buttonRow->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 8);
    // The stretch factor of 1 gives the pages all the height the line and the button row leave.
    layout->addWidget(m_pages, 1);
    auto* line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addLayout(m_buttonRow);

    // Cancel is left unconnected here; the dialog wires it itself.
    connect(m_next, &QPushButton::clicked, this, &WizardPages::goNext);
    connect(m_back, &QPushButton::clicked, this, &WizardPages::goBack);
    return m_buttonRow;
}

QWidget* WizardPages::addPage(const char* name)
{
    auto* sheet = new QWidget(m_pages);
    sheet->setObjectName(QString::fromLatin1(name));
    // Appending fixes the page order: firstPage is index 0 and lastPage is the highest index.
    m_pages->addWidget(sheet);
    return sheet;
}

QWidget* WizardPages::addWelcomePage(const char* name, QRadioButton*& first, QRadioButton*& second)
{
    QWidget* page = addPage(name);
    const WizardParts::WelcomeChoice choice = WizardParts::welcomePage(
        page, m_design.picture, m_design.intro, m_design.howTo, m_design.choiceTitle, m_design.first.text,
        m_design.first.name, m_design.second.text, m_design.second.name);
    first = choice.first;
    second = choice.second;
    return page;
}

QVBoxLayout* WizardPages::addFinishPage(const char* name, const QString& howToFinish, QWidget*& page)
{
    page = addPage(name);
    QVBoxLayout* finish = WizardParts::stripPage(page, m_design.picture);
    finish->addWidget(WizardParts::boldLabel(QStringLiteral("Complete Wizzard"), page));
    finish->addWidget(new QLabel(howToFinish, page));
    finish->addSpacing(12);
    return finish;
}

void WizardPages::setStep(QWidget* page, std::function<void()> next, QWidget* back)
{
    // A fixed back page is wrapped in a function; a null page stays an empty function, which
    // goBack treats as no way back.
    setStep(page, std::move(next), back ? std::function<QWidget*()>([back] { return back; }) : nullptr);
}

void WizardPages::setStep(QWidget* page, std::function<void()> next, std::function<QWidget*()> back)
{
    // Inserting again for the same page replaces its earlier step.
    m_steps.insert(page, {std::move(next), std::move(back)});
}

QWidget* WizardPages::firstPage() const
{
    return m_pages->widget(0);
}

QWidget* WizardPages::lastPage() const
{
    return m_pages->widget(m_pages->count() - 1);
}

void WizardPages::restart()
{
    m_next->setText(NextText);
    show(firstPage());
    m_next->setFocus();
}

void WizardPages::show(QWidget* page)
{
    m_pages->setCurrentWidget(page);
    // Only the first page forces Next on; on the other pages Next keeps whatever state a step gave
    // it.
    const bool first = page == firstPage();
    m_back->setEnabled(!first);
    // Nothing on the first page holds Next back.
    if (first)
        m_next->setEnabled(true);
}

void WizardPages::finish()
{
    show(lastPage());
    // The label is set after show, so a Next step that calls finish ends with "Finish", because
    // goNext resets the label before the step runs.
    m_next->setText(QStringLiteral("&Finish"));
}

void WizardPages::offerAction()
{
    m_next->setText(m_design.actionText);
}

void WizardPages::goNext()
{
    // Reset before the step runs, so that a step calling offerAction or finish has the last word
    // on the label.
    m_next->setText(NextText);
    QWidget* page = m_pages->currentWidget();
    // Checked before the table, so the last page needs no step of its own to close the wizard.
    if (page == lastPage()) {
        m_dialog->accept();
        return;
    }
    if (const auto step = m_steps.constFind(page); step != m_steps.cend() && step->next)
        step->next();
}

void WizardPages::goBack()
{
    // Reset even when Back turns out to do nothing on this page.
    m_next->setText(NextText);
    QWidget* page = m_pages->currentWidget();
    const auto step = m_steps.constFind(page);
    if (step == m_steps.cend() || !step->back)
        return;
    // Back from the end: the work may be done again.
    if (page == lastPage())
        offerAction();
    show(step->back());
}
