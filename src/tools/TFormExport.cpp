/*
 * A wizard dialog that exports the catalogue's servers as separated text, either to the clipboard
 * or to a CSV file. The constructor builds the five pages and registers a step for each one, which
 * the wizard runs on Next. The clipboard target skips the file page, and Back from the last page
 * goes to whichever page came before it. Execute fills the controls from the saved options and the
 * caller's context, shows the dialog, writes the choices back and empties the overview. ExportText
 * takes the ticked fields of the ticked rows, and ExportServers sends that text to the clipboard
 * or to a file resolved against DocumentsFolder.
 */
#include "tools/TFormExport.h"

#include "core/CsvWriter.h"
#include "platform/Prompts.h"
#include "tools/WizardPages.h"
#include "tools/WizardParts.h"
#include "views/TFrameOverview.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>

using namespace WizardParts;

namespace {

// The wizard's fixed layout and texts, handed to WizardPages; the last two entries are the
// captions and object names of the two target radio buttons.
const WizardPages::Design ExportWizard{
    "FormExport",
    QStringLiteral("Export"),
    QSize(551, 393),
    QStringLiteral("&Export"),
    51,
    QStringLiteral("With this Wizzard you can export your RDP Server."),
    QStringLiteral("Select \"export to\" and click on \"next\" in order to continue the procedure."),
    QStringLiteral("Export Type"),
    {QStringLiteral("Clipboard"), "RadioButtonClipboard"},
    {QStringLiteral("CSV File"), "RadioButtonCSV"}};

// Falls back to the home folder when there is no documents location or it is not an existing
// folder.
QString DefaultDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

// DocumentsFolder is set once here. ResolvedPath reads it on every call, so a value assigned later
// takes effect.
TFormExport::TFormExport(QWidget* parent) : QDialog(parent), DocumentsFolder(DefaultDocumentsFolder())
{
    m_wizard = new WizardPages(this, ExportWizard);
    PageControl = m_wizard->pages();
    // 0: welcome and target.
    TabSheetStart = m_wizard->addWelcomePage("TabSheetStart", RadioButtonClipboard, RadioButtonCSV);

    // 1: fields, captions, separator.
    TabSheet1 = m_wizard->addPage("TabSheet1");
    QVBoxLayout* fields = headedPage(TabSheet1, QStringLiteral("Export RDP Server"),
                                     QStringLiteral("Select field names to export"));
    fields->addWidget(new QLabel(QStringLiteral("Field Names"), TabSheet1));
    // FormShow fills this list with one item per overview column, in column order. ExportText
    // relies on item i being column i.
    CheckListBoxFields = new QListWidget(TabSheet1);
    CheckListBoxFields->setObjectName("CheckListBoxFields");
    fields->addWidget(CheckListBoxFields, 1);
    CheckBoxCaption = new QCheckBox(QStringLiteral("Captions"), TabSheet1);
    CheckBoxCaption->setObjectName("CheckBoxCaption");
    CheckBoxCaption->setChecked(true);
    auto* separatorLabel = new QLabel(QStringLiteral("Separator"), TabSheet1);
    EditExportSeparator = new QLineEdit(QStringLiteral(";"), TabSheet1);
    EditExportSeparator->setObjectName("EditExportSeparator");
    EditExportSeparator->setMaximumWidth(80);
    separatorLabel->setBuddy(EditExportSeparator);
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBoxCaption);
    options->addStretch();
    options->addWidget(separatorLabel);
    options->addWidget(EditExportSeparator);
    fields->addLayout(options);

    // 2: the servers, in an overview of the wizard's own.
    TabSheet2 = m_wizard->addPage("TabSheet2");
    QVBoxLayout* rows = headedPage(TabSheet2, QStringLiteral("Export RDP Server"),
                                   QStringLiteral("Select server entires you want to export"));
    FrameOverview = new TFrameOverview(TabSheet2);
    FrameOverview->setObjectName("FrameOverviewExport");
    // Checkable rows let the user tick servers here; the ticks live only in this wizard's model.
    FrameOverview->OverviewModel->SetCheckable(true);
    FrameOverview->OverviewModel->SetShowPictures(true);
    // With a custom policy, a right-click emits customContextMenuRequested, which opens
    // PopupMenuRows.
    FrameOverview->ListViewOverviewFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    rows->addWidget(FrameOverview, 1);
    PopupMenuRows = new QMenu(this);
    PopupMenuRows->setObjectName("PopupMenuRows");
    PopupMenuRows->addAction(QStringLiteral("Select all"), this, &TFormExport::Selectall1Click)
        ->setObjectName("Selectall1");
    PopupMenuRows->addAction(QStringLiteral("Select none"), this, &TFormExport::Selectnone1Click)
        ->setObjectName("Selectnone1");
    PopupMenuRows->addAction(QStringLiteral("Select reverse"), this, &TFormExport::Selectreverse1Click)
        ->setObjectName("Selectreverse1");
    connect(FrameOverview->ListViewOverviewFilter, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                // The position arrives in viewport coordinates, so it is mapped from the viewport,
                // not from the list itself.
                PopupMenuRows->popup(
                    FrameOverview->ListViewOverviewFilter->viewport()->mapToGlobal(position));
            });

    // 3: the file name and where it leads.
    TabSheet3 = m_wizard->addPage("TabSheet3");
    QVBoxLayout* file = headedPage(TabSheet3, QStringLiteral("Export RDP Server"),
                                   QStringLiteral("Select CSV export filename "));
    EditCSV =
        fileRow(file, TabSheet3, QStringLiteral("CVS Filen&ame"), "EditCSV", SpeedButton2, "SpeedButton2");
    LabelCSVPath = new QLabel(TabSheet3);
    LabelCSVPath->setObjectName("LabelCSVPath");
    LabelCSVPath->setWordWrap(true);
    LabelCSVPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->addWidget(LabelCSVPath);
    file->addStretch();
    connect(EditCSV, &QLineEdit::textChanged, this, &TFormExport::ShowCSVPath);

    // 4: done.
    QVBoxLayout* finish = m_wizard->addFinishPage(
        "TabSheetFinish", QStringLiteral("To complete wizzard click the \"finish\" button."), TabSheetFinish);
    LabelSaved = new QLabel(TabSheetFinish);
    LabelSaved->setObjectName("LabelSaved");
    LabelSaved->setWordWrap(true);
    LabelSaved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    finish->addWidget(LabelSaved);
    finish->addStretch();

    // The buttons exist only once addButtons has run, and SpeedButton2 was set by fileRow above,
    // so these lookups and connects must come after both.
    m_wizard->addButtons();
    ButtonBack = m_wizard->backButton();
    BitBtnNext = m_wizard->nextButton();
    BitBtnCancel = m_wizard->cancelButton();
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormExport::SpeedButton2Click);

    // The way through the pages; a clipboard export has no file page.
    const auto clipboard = [this] { return RadioButtonClipboard->isChecked(); };
    m_wizard->setStep(TabSheetStart, [this] {
        m_wizard->show(TabSheet1);
        CheckListBoxFields->setFocus();
    });
    m_wizard->setStep(
        TabSheet1,
        [this, clipboard] {
            m_wizard->show(TabSheet2);
            // For a clipboard export, page 2 leads straight to finishing, so the action is offered
            // already there; a file export offers it on page 3.
            if (clipboard())
                m_wizard->offerAction();
        },
        TabSheetStart);
    m_wizard->setStep(
        TabSheet2,
        [this, clipboard] {
            // A clipboard export finishes from the server page; a file export first goes on to the
            // file name.
            if (clipboard()) {
                Finish();
            } else {
                m_wizard->show(TabSheet3);
                // Refreshed on arrival, so the label matches the current name and DocumentsFolder.
                ShowCSVPath();
                m_wizard->offerAction();
            }
        },
        TabSheet1);
    m_wizard->setStep(
        TabSheet3,
        [this] {
            // When the write fails, the wizard stays on page 3 and offers the action again, so the
            // user can try another name.
            if (!Finish())
                m_wizard->offerAction();
        },
        TabSheet2);
    // The last page has no Next step; its Back returns to page 2 for the clipboard and to page 3
    // for a file.
    m_wizard->setStep(TabSheetFinish, {}, [this, clipboard] { return clipboard() ? TabSheet2 : TabSheet3; });
}

int TFormExport::Execute(Prompts& prompts, const Context& context, AppSettings::ExportOptions& options)
{
    // Kept for the error box in ExportServers and the save dialog in SpeedButton2Click while the
    // dialog is shown.
    m_prompts = &prompts;
    FormShow(context, options);
    const int result = prompts.execDialog(*this);
    // Stored whatever the result, so choices made before Cancel are kept too.
    StoreOptions(options);
    // The rows point at elements; none may outlive the showing.
    FrameOverview->OverviewModel->Clear();
    return result;
}

void TFormExport::FormShow(const Context& context, const AppSettings::ExportOptions& options)
{
    CheckBoxCaption->setChecked(options.Captions);
    EditExportSeparator->setText(options.Separator);
    EditCSV->setText(options.Filename);

    CheckListBoxFields->clear();
    for (int column = 0; column < TOverviewModel::ColumnCount; ++column) {
        auto* item = new QListWidgetItem(TOverviewModel::Caption(column), CheckListBoxFields);
        // A saved tick wins when the options cover the column; otherwise the main overview's
        // visibility decides, and a column missing there comes ticked. For example, with 3 saved
        // ticks, column 5 takes visibleColumns[5], or true when that list is shorter.
        const bool ticked = column < options.Fields.size() ? options.Fields[column]
                                                           : context.visibleColumns.value(column, true);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }

    // Every showing starts again at page 0.
    m_wizard->restart();

    TOverviewModel* model = FrameOverview->OverviewModel;
    // Without elements the overview stays empty, and the export then has no rows.
    if (context.elements)
        model->Rebuild(*context.elements, QString(), context.rootFolder);
    else
        model->Clear();
    for (const TQVRDElement* element : context.selected)
        model->SetChecked(element, true);
}

void TFormExport::StoreOptions(AppSettings::ExportOptions& options) const
{
    options.Captions = CheckBoxCaption->isChecked();
    options.Separator = EditExportSeparator->text();
    options.Filename = EditCSV->text();
    // Rebuilt from scratch, one value per list item, and FieldsFilled records that the fields were
    // saved.
    options.Fields.clear();
    for (int i = 0; i < CheckListBoxFields->count(); ++i)
        options.Fields << (CheckListBoxFields->item(i)->checkState() == Qt::Checked);
    options.FieldsFilled = true;
}

QString TFormExport::ResolvedPath(const QString& fileName) const
{
    // A relative name is joined to DocumentsFolder, an absolute one stays as it is, and cleanPath
    // folds "..". For example, "/home/u/Documents" with "out/../a.csv" gives
    // "/home/u/Documents/a.csv".
    return QDir::cleanPath(QDir(DocumentsFolder).absoluteFilePath(fileName));
}

void TFormExport::ShowCSVPath()
{
    const QString name = EditCSV->text();
    // An empty name clears the label instead of showing the folder alone.
    LabelCSVPath->setText(
        name.isEmpty() ? QString()
                       : QStringLiteral("Save as: %1").arg(QDir::toNativeSeparators(ResolvedPath(name))));
}

QString TFormExport::ExportText() const
{
    // List positions serve as the model's column numbers, which holds because FormShow adds one
    // item per column in order.
    QList<int> columns;
    QStringList captions;
    for (int i = 0; i < CheckListBoxFields->count(); ++i)
        if (CheckListBoxFields->item(i)->checkState() == Qt::Checked) {
            columns << i;
            captions << CheckListBoxFields->item(i)->text();
        }
    const TOverviewModel* model = FrameOverview->OverviewModel;
    QList<QStringList> rows;
    // Rows come out in the model's row order; unticked rows are skipped.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->IsChecked(row))
            continue;
        QStringList values;
        for (int column : columns)
            values << model->CellText(row, column);
        rows << values;
    }
    return CsvWriter::Text(captions, rows, EditExportSeparator->text(), CheckBoxCaption->isChecked());
}

bool TFormExport::ExportServers()
{
    const QString text = ExportText();
    // Cleared first, so a failed write does not leave an earlier "Saved as" behind.
    LabelSaved->clear();
    if (RadioButtonClipboard->isChecked()) {
        QGuiApplication::clipboard()->setText(text);
        return true;
    }
    QString error;
    // Resolved the same way as the path the label showed on page 3.
    const QString path = ResolvedPath(EditCSV->text());
    if (CsvWriter::WriteFile(path, text, &error)) {
        LabelSaved->setText(QStringLiteral("Saved as: %1").arg(QDir::toNativeSeparators(path)));
        return true;
    }
    // The reason is shown here, and false keeps the wizard on the file page.
    m_prompts->error(QStringLiteral("Export"), error);
    return false;
}

bool TFormExport::Finish()
{
    if (!ExportServers())
        return false;
    // The last page is shown only after the export has succeeded.
    m_wizard->finish();
    return true;
}

void TFormExport::SpeedButton2Click()
{
    // The dialog opens at the resolved path. An empty answer leaves the name unchanged, and the
    // chosen path is absolute, so ResolvedPath keeps it.
    const QString chosen = m_prompts->saveFile(QStringLiteral("Save As"), ResolvedPath(EditCSV->text()),
                                               QStringLiteral("CSV (*.csv);;All (*)"));
    if (!chosen.isEmpty())
        EditCSV->setText(chosen);
}

void TFormExport::Selectall1Click()
{
    // Acts only on this wizard's own model; the main window's overview keeps its ticks.
    FrameOverview->OverviewModel->SetAllChecked(TOverviewModel::CheckMode::All);
}

void TFormExport::Selectnone1Click()
{
    FrameOverview->OverviewModel->SetAllChecked(TOverviewModel::CheckMode::None);
}

void TFormExport::Selectreverse1Click()
{
    FrameOverview->OverviewModel->SetAllChecked(TOverviewModel::CheckMode::Reverse);
}
