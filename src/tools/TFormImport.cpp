/*
 * Runs a six-page import wizard. It reads a Royal TS or CSV file into ImportRow lists, lets the
 * user tick rows and hands the ticked ones to ServerImport. The constructor builds the pages and
 * registers with WizardPages the step each page's Next takes and where Back leads. Page 0 picks
 * one of two paths, 1→2 for Royal TS or 3→4 for CSV, and both end on page 5. StartReading locks
 * the inputs and starts ImportFileReader; ReadFinished unlocks them, stores the rows in m_tsRows
 * or m_csvRows and shows them via FillList. Execute is the entry point, since it sets the
 * m_prompts and m_elements that the handlers use.
 */
#include "tools/TFormImport.h"

#include "platform/Prompts.h"
#include "tools/WizardPages.h"
#include "tools/WizardParts.h"

#include "core/ImportFileReader.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace WizardParts;

namespace {

// Describes the wizard for WizardPages: its object name, title, size, button caption, welcome
// texts and the two import-type choices with their radio buttons' object names.
const WizardPages::Design ImportWizard{
    "FormImport",
    QStringLiteral("Import"),
    QSize(620, 420),
    QStringLiteral("&Import"),
    44,
    QStringLiteral("With this Wizzard you can import new RDP Server."),
    QStringLiteral("Select import type and click on \"next\" in order to continue the procedure. "),
    QStringLiteral("Import Type"),
    {QStringLiteral("Royal TS File"), "RadioButtonTS"},
    {QStringLiteral("CSV File"), "RadioButtonCSV"}};

// Builds one of the two server lists, with a header made from ImportRow's column captions; the
// custom context-menu policy makes right clicks emit customContextMenuRequested, which the
// constructor routes to PopupMenu1.
QTreeWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList captions;
    for (int column = 0; column < ImportRow::ColumnCount; ++column)
        captions << ImportRow::Caption(column);
    list->setHeaderLabels(captions);
    // With no stretched last column, the widths that FillList sets with resizeColumnToContents
    // stay as computed.
    list->header()->setStretchLastSection(false);
    return list;
}

} // namespace

// m_reader is parented to the dialog, so one reader serves the wizard for every Execute.
TFormImport::TFormImport(QWidget* parent) : QDialog(parent), m_reader(new ImportFileReader(this))
{
    m_wizard = new WizardPages(this, ImportWizard);
    PageControl = m_wizard->pages();
    // 0: welcome and import type.
    TabSheet0 = m_wizard->addWelcomePage("TabSheet0", RadioButtonTS, RadioButtonCSV);

    // 1: Royal TS file name.
    TabSheet1 = m_wizard->addPage("TabSheet1");
    QVBoxLayout* tsFile = headedPage(TabSheet1, QStringLiteral("Import Royal TS file"),
                                     QStringLiteral("Select Royal TS import filename "));
    edtTSFile = fileRow(tsFile, TabSheet1, QStringLiteral("Royal TS Filen&ame"), "edtTSFile", SpeedButton1,
                        "SpeedButton1");
    tsFile->addStretch();

    // 2: the Royal TS file's servers.
    TabSheet2 = m_wizard->addPage("TabSheet2");
    QVBoxLayout* tsList = headedPage(TabSheet2, QStringLiteral("Import Royal TS file"),
                                     QStringLiteral("Which source would you like to use? "), &Label9);
    Label9->setObjectName("Label9");
    ListViewTS = MakeList(TabSheet2, "ListViewTS");
    // CheckBoxOverride is the box ImportRows reads, for both file types.
    CheckBoxOverride = new QCheckBox(QStringLiteral("Override existing files"), TabSheet2);
    CheckBoxOverride->setObjectName("CheckBoxOverride");
    tsList->addWidget(ListViewTS, 1);
    tsList->addWidget(CheckBoxOverride);

    // 3: CSV file name and its separator.
    TabSheet3 = m_wizard->addPage("TabSheet3");
    QVBoxLayout* csvFile = headedPage(TabSheet3, QStringLiteral("Import CSV file"),
                                      QStringLiteral("Select CSV import filename "));
    EditCSV =
        fileRow(csvFile, TabSheet3, QStringLiteral("CVS Filen&ame"), "EditCSV", SpeedButton2, "SpeedButton2");
    auto* separatorLabel = new QLabel(QStringLiteral("&Separator"), TabSheet3);
    // The separator defaults to ";" and is sent with every read request, Royal TS ones included.
    EditCSVSeparator = new QLineEdit(QStringLiteral(";"), TabSheet3);
    EditCSVSeparator->setObjectName("EditCSVSeparator");
    EditCSVSeparator->setMaximumWidth(80);
    separatorLabel->setBuddy(EditCSVSeparator);
    csvFile->addWidget(separatorLabel);
    csvFile->addWidget(EditCSVSeparator);
    csvFile->addStretch();

    // 4: the CSV file's servers and how its columns were mapped.
    TabSheet4 = m_wizard->addPage("TabSheet4");
    QVBoxLayout* csvList =
        headedPage(TabSheet4, QStringLiteral("Import CSV file"), QStringLiteral("Map your fieldvalues"));
    csvList->addWidget(new QLabel(QStringLiteral("CSV File"), TabSheet4));
    LabelCSVMapping = new QLabel(TabSheet4);
    LabelCSVMapping->setObjectName("LabelCSVMapping");
    LabelCSVMapping->setWordWrap(true);
    ListViewCSV = MakeList(TabSheet4, "ListViewCSV");
    csvList->addWidget(LabelCSVMapping);
    csvList->addWidget(ListViewCSV, 1);
    // The override choice is one for both lists; page 4 shows the same box.
    auto* overrideCsv = new QCheckBox(QStringLiteral("Override existing files"), TabSheet4);
    overrideCsv->setObjectName("CheckBoxOverrideCSV");
    // The two connections keep both boxes equal; toggled fires only on a real change, so a click
    // on one sets the other once and the echo back stops there.
    connect(overrideCsv, &QCheckBox::toggled, CheckBoxOverride, &QCheckBox::setChecked);
    connect(CheckBoxOverride, &QCheckBox::toggled, overrideCsv, &QCheckBox::setChecked);
    csvList->addWidget(overrideCsv);

    // 5: done, with the outcome.
    QVBoxLayout* finish = m_wizard->addFinishPage(
        "TabSheet5", QStringLiteral("To complete wizzard click the \"finish\"  button."), TabSheet5);
    LabelResult = new QLabel(TabSheet5);
    LabelResult->setObjectName("LabelResult");
    MemoResult = new QPlainTextEdit(TabSheet5);
    MemoResult->setObjectName("MemoResult");
    MemoResult->setReadOnly(true);
    finish->addWidget(LabelResult);
    finish->addWidget(MemoResult, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Each action calls SetChecks, which picks the list by the page shown, so one menu serves both
    // lists.
    PopupMenu1->addAction(QStringLiteral("Select all"), this, [this] { SetChecks(CheckMode::All); })
        ->setObjectName("Selectall1");
    PopupMenu1->addAction(QStringLiteral("Select none"), this, [this] { SetChecks(CheckMode::None); })
        ->setObjectName("Selectnone1");
    PopupMenu1->addAction(QStringLiteral("Select reverse"), this, [this] { SetChecks(CheckMode::Reverse); })
        ->setObjectName("Selectreverse1");
    for (QTreeWidget* list : {ListViewTS, ListViewCSV})
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& position) {
            // The position comes in viewport coordinates, so it is mapped from the viewport, not
            // the tree, to open the menu at the cursor.
            PopupMenu1->popup(list->viewport()->mapToGlobal(position));
        });

    QHBoxLayout* buttons = m_wizard->addButtons();
    ButtonBack = m_wizard->backButton();
    BitBtnNext = m_wizard->nextButton();
    BitBtnCancel = m_wizard->cancelButton();
    // Shown while a file is read; the cancel button then ends the reading.
    ProgressBarRead = new QProgressBar(this);
    ProgressBarRead->setObjectName("ProgressBarRead");
    ProgressBarRead->setFormat(QStringLiteral("Reading… %p%"));
    ProgressBarRead->hide();
    // Index 0 puts the bar at the left of the button row, and stretch 1 lets it take the free
    // width.
    buttons->insertWidget(0, ProgressBarRead, 1);

    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormImport::BitBtnCancelClick);
    connect(m_reader, &ImportFileReader::ProgressChanged, ProgressBarRead, &QProgressBar::setValue);
    connect(m_reader, &ImportFileReader::Finished, this, &TFormImport::ReadFinished);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormImport::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormImport::SpeedButton2Click);
    // Next is enabled only while the file box has text; clearing the box disables it.
    for (QLineEdit* edit : {edtTSFile, EditCSV})
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { BitBtnNext->setEnabled(!text.isEmpty()); });

    // The way through the pages: a file page, its list, the outcome; one way per file type.
    m_wizard->setStep(TabSheet0, [this] {
        const bool ts = RadioButtonTS->isChecked();
        QLineEdit* edit = ts ? edtTSFile : EditCSV;
        // Next's state is taken from the chosen path's box here, since textChanged only fires on
        // later edits.
        BitBtnNext->setEnabled(!edit->text().isEmpty());
        m_wizard->show(ts ? TabSheet1 : TabSheet3);
        edit->setFocus();
    });
    // On a file page Next starts reading instead of moving on; ReadFinished moves to the list
    // page, and Back returns to page 0.
    for (QWidget* file : {TabSheet1, TabSheet3})
        m_wizard->setStep(
            file, [this, file] { StartReading(file == TabSheet1); }, TabSheet0);
    for (QTreeWidget* list : {ListViewTS, ListViewCSV}) {
        const bool ts = list == ListViewTS;
        m_wizard->setStep(
            ts ? TabSheet2 : TabSheet4,
            [this, list] {
                // A successful import moves to page 5; otherwise the wizard stays on the list page
                // and offerAction is called again, as after a successful read.
                if (ImportRows(list))
                    m_wizard->finish();
                else
                    m_wizard->offerAction();
            },
            ts ? TabSheet1 : TabSheet3);
    }
    // Page 5 has no Next step; its Back goes to the list page of the type chosen on page 0.
    m_wizard->setStep(TabSheet5, {}, [this] { return RadioButtonTS->isChecked() ? TabSheet2 : TabSheet4; });
}

int TFormImport::Execute(Prompts& prompts, const TQVRDElementList& elements, const QString& rootFolder)
{
    // The prompts and elements are kept only for the modal run; m_elements is nulled afterwards,
    // and ReadFinished checks it before use.
    m_prompts = &prompts;
    m_elements = &elements;
    m_rootFolder = rootFolder;
    FormShow();
    const int result = prompts.execDialog(*this);
    m_elements = nullptr;
    // The wizard lives on for the next import; the rows of this one need not.
    m_reader->Stop();
    m_tsRows.clear();
    m_csvRows.clear();
    ListViewTS->clear();
    ListViewCSV->clear();
    ImportFileReader::ReleaseFreedMemory();
    return result;
}

void TFormImport::done(int result)
{
    // Closed while a file is read (Esc, the close button): the reading ends with the wizard.
    if (m_reader->IsReading()) {
        m_reader->Stop();
        // ShowReading(false) unlocks the inputs, so the next Execute starts with them editable.
        ShowReading(false);
    }
    QDialog::done(result);
}

void TFormImport::FormShow()
{
    // Emptied first: the box's change would disable the next button of page 0.
    edtTSFile->clear();
    m_wizard->restart();
}

void TFormImport::SpeedButton1Click()
{
    const QString chosen = m_prompts->openFile(QStringLiteral("Open"), QString(),
                                               QStringLiteral("Royal TS (*.rts);;All files (*)"));
    // An empty result keeps the last chosen file; after picking a.rts once, an empty result the
    // next time puts a.rts back into the box.
    if (!chosen.isEmpty())
        m_lastTSFile = chosen;
    if (!m_lastTSFile.isEmpty())
        edtTSFile->setText(m_lastTSFile);
}

void TFormImport::SpeedButton2Click()
{
    const QString chosen = m_prompts->openFile(QStringLiteral("Open"), QString(),
                                               QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (!chosen.isEmpty())
        m_lastCSVFile = chosen;
    // As in SpeedButton1Click, an empty result refills the box with the last CSV file.
    if (!m_lastCSVFile.isEmpty())
        EditCSV->setText(m_lastCSVFile);
}

void TFormImport::SetChecks(CheckMode mode)
{
    // The menu acts on the list of the page shown.
    QTreeWidget* list = PageControl->currentWidget() == TabSheet4 ? ListViewCSV : ListViewTS;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // All ticks every row and None clears every row; Reverse ticks a row unless it is Checked,
        // so a partly checked row becomes Checked.
        const bool checked =
            mode == CheckMode::All || (mode == CheckMode::Reverse && item->checkState(0) != Qt::Checked);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormImport::BitBtnCancelClick()
{
    // While a file is read, Cancel asks the reader to cancel and keeps the dialog open; otherwise
    // it rejects the dialog.
    if (m_reader->IsReading())
        m_reader->Cancel();
    else
        reject();
}

void TFormImport::ShowReading(bool reading)
{
    // The bar restarts at 0 each time, so a new read never shows the last read's final value.
    ProgressBarRead->setValue(0);
    ProgressBarRead->setVisible(reading);
    // Leaving the reading state enables Next whatever the file box holds.
    BitBtnNext->setEnabled(!reading);
    ButtonBack->setEnabled(!reading);
    edtTSFile->setReadOnly(reading);
    EditCSV->setReadOnly(reading);
    EditCSVSeparator->setReadOnly(reading);
    SpeedButton1->setEnabled(!reading);
    SpeedButton2->setEnabled(!reading);
}

void TFormImport::StartReading(bool royalTs)
{
    using Kind = ImportFileReader::Request::Kind;
    ShowReading(true);
    // The request carries the kind, the name from that page's own box and the separator.
    m_reader->Start({royalTs ? Kind::RoyalTs : Kind::Csv, royalTs ? edtTSFile->text() : EditCSV->text(),
                     EditCSVSeparator->text()});
}

void TFormImport::ReadFinished()
{
    ShowReading(false);
    ImportFileReader::Outcome outcome = m_reader->TakeOutcome();
    // A cancelled read leaves the wizard on the file page with the inputs unlocked and the stored
    // rows unchanged.
    if (outcome.cancelled) {
        // Back on the file page, as before the reading; what was read is gone.
        ImportFileReader::ReleaseFreedMemory();
        return;
    }
    // Reading starts only from page 1 or 3, and Back is disabled meanwhile, so the page still
    // shown tells which file type was read.
    const bool ts = PageControl->currentWidget() == TabSheet1;
    QTreeWidget* list = ts ? ListViewTS : ListViewCSV;
    QList<ImportRow>& rows = RowsOf(list);
    // The outcome's rows replace the list's previous rows.
    rows = std::move(outcome.rows);
    // CheckUnknownHosts runs only while Execute's element list is set.
    if (m_elements)
        ServerImport::CheckUnknownHosts(rows, *m_elements);
    m_wizard->show(ts ? TabSheet2 : TabSheet4);
    FillList(list);
    if (ts)
        Label9->setText(
            QStringLiteral("Which source of the %1 entries would you like to import? ").arg(rows.size()));
    else if (outcome.error.isEmpty())
        LabelCSVMapping->setText(QStringLiteral("%1 entries. Columns: %2")
                                     .arg(rows.size())
                                     .arg(outcome.mapping.join(QStringLiteral(", "))));
    else
        LabelCSVMapping->clear();
    // With an error, the rows read so far are still listed, but offerAction is not called and an
    // error box is shown instead.
    if (outcome.error.isEmpty())
        m_wizard->offerAction();
    else
        m_prompts->error(QStringLiteral("Import"), outcome.error);
}

void TFormImport::FillList(QTreeWidget* list)
{
    list->clear();
    QList<QTreeWidgetItem*> items;
    for (const ImportRow& row : RowsOf(list)) {
        // Items are collected and added with one addTopLevelItems call; tree row i shows rows[i],
        // the order ImportRows relies on.
        auto* item = new QTreeWidgetItem;
        for (int column = 0; column < ImportRow::ColumnCount; ++column)
            item->setText(column, row.Text(column));
        // The tick sits in column 0, where SetChecks and ImportRows read it.
        item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
        items << item;
    }
    list->addTopLevelItems(items);
    for (int column = 0; column < ImportRow::ColumnCount; ++column)
        list->resizeColumnToContents(column);
}

bool TFormImport::ImportRows(QTreeWidget* list)
{
    QList<ImportRow>& rows = RowsOf(list);
    // Ticks are copied back by index, bounded by both counts, so each row's Checked matches the
    // list before ServerImport::Import sees the rows.
    for (int i = 0; i < rows.size() && i < list->topLevelItemCount(); ++i)
        rows[i].Checked = list->topLevelItem(i)->checkState(0) == Qt::Checked;
    m_result = ServerImport::Import(rows, m_rootFolder, CheckBoxOverride->isChecked());
    // A refused import shows Summary as an error and returns false, so the wizard stays on the
    // list page.
    if (m_result.refused()) {
        m_prompts->error(QStringLiteral("Import"), m_result.Summary());
        return false;
    }
    // The label takes Summary up to its first line break: "3 imported\n1 skipped" gives "3
    // imported". With no break, indexOf returns -1 and left(-1) gives the whole text.
    const qsizetype firstBreak = m_result.Summary().indexOf(u'\n');
    LabelResult->setText(m_result.Summary().left(firstBreak));
    MemoResult->setPlainText(m_result.notes.join(u'\n'));
    // The memo is hidden when there are no notes.
    MemoResult->setVisible(!m_result.notes.isEmpty());
    return true;
}

bool TFormImport::IsReading() const
{
    return m_reader->IsReading();
}
