#pragma once

#include "core/ImportRow.h"
#include "core/ServerImport.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class ImportFileReader;
class Prompts;
class TQVRDElementList;
class WizardPages;

// The import wizard: reads a Royal TS file or a CSV file (the export's layout) into a list of
// servers, lets the user pick them and writes them as .rdp files below the connection root folder
// (ServerImport). Pages: 0 welcome and type, 1 Royal TS file, 2 its servers, 3 CSV file, 4 its
// servers, 5 the outcome. A file is read in a thread of its own (ImportFileReader) while the file
// page shows the progress; "Cancel" then ends the reading and stays on the page. GUI thread only.
class TFormImport : public QDialog
{
    Q_OBJECT

public:
    explicit TFormImport(QWidget* parent = nullptr);

    // Shows the wizard modally through prompts, for the servers of elements below rootFolder.
    int Execute(Prompts& prompts, const TQVRDElementList& elements, const QString& rootFolder);

    QStackedWidget* PageControl = nullptr;
    QWidget* TabSheet0 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet5 = nullptr;
    QRadioButton* RadioButtonTS = nullptr;
    QRadioButton* RadioButtonCSV = nullptr;
    QLineEdit* edtTSFile = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label9 = nullptr;
    QTreeWidget* ListViewTS = nullptr;
    QCheckBox* CheckBoxOverride = nullptr;
    QLineEdit* EditCSV = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLineEdit* EditCSVSeparator = nullptr;
    QTreeWidget* ListViewCSV = nullptr;
    QLabel* LabelCSVMapping = nullptr;
    QLabel* LabelResult = nullptr;
    QPlainTextEdit* MemoResult = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* ButtonBack = nullptr;
    QPushButton* BitBtnNext = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QProgressBar* ProgressBarRead = nullptr;

    void FormShow();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtnCancelClick();
    // Whether a file is being read.
    bool IsReading() const;
    enum class CheckMode
    {
        All,
        None,
        Reverse
    };
    void SetChecks(CheckMode mode);

    // The outcome of the last import.
    const ServerImport::Result& LastResult() const { return m_result; }

    void done(int result) override;

private:
    // Reads the file named on the page shown; ReadFinished shows its rows on the next page.
    void StartReading(bool royalTs);
    void ReadFinished();
    void ShowReading(bool reading);
    // Writes the checked rows of the list; false (and nothing written) when a port is bad.
    bool ImportRows(QTreeWidget* list);
    void FillList(QTreeWidget* list);

    WizardPages* m_wizard;
    ImportFileReader* m_reader;
    Prompts* m_prompts = nullptr;
    const TQVRDElementList* m_elements = nullptr;
    QString m_rootFolder;
    // The rows of each list, in list order.
    QList<ImportRow> m_tsRows;
    QList<ImportRow> m_csvRows;
    QList<ImportRow>& RowsOf(QTreeWidget* list) { return list == ListViewTS ? m_tsRows : m_csvRows; }
    QString m_lastTSFile;
    QString m_lastCSVFile;
    ServerImport::Result m_result;
};
