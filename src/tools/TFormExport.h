#pragma once

#include "core/AppSettings.h"

#include <QDialog>
#include <QList>
#include <QSet>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class Prompts;
class TFrameOverview;
class TQVRDElement;
class TQVRDElementList;
class WizardPages;

// The export wizard: the servers of the catalogue, with a choice of the overview's columns, as
// separated text lines (CsvWriter) on the clipboard or in a CSV file. It lists the servers in an
// overview of its own, so sorting or ticking here never touches the main window's overview.
// Pages: 0 welcome and target, 1 fields and separator, 2 servers, 3 file name, 4 done.
// GUI thread only.
class TFormExport : public QDialog
{
    Q_OBJECT

public:
    explicit TFormExport(QWidget* parent = nullptr);

    struct Context
    {
        const TQVRDElementList* elements = nullptr;
        QString rootFolder;
        // Per overview column, whether the main overview shows it: the default tick of its field.
        QList<bool> visibleColumns;
        // The servers selected in the main overview; their rows come ticked.
        QSet<const TQVRDElement*> selected;
    };
    // Shows the wizard modally through prompts, starting from options and leaving the choices made
    // there (also when it is cancelled, as the controls keep them).
    int Execute(Prompts& prompts, const Context& context, AppSettings::ExportOptions& options);

    // Where a relative file name is put: the user's documents folder, or the home folder when there
    // is none. Tests point it elsewhere.
    QString DocumentsFolder;
    // The file the export writes for a file name as typed.
    QString ResolvedPath(const QString& fileName) const;
    // The text of the ticked fields of the ticked rows, in the list's order.
    QString ExportText() const;

    QStackedWidget* PageControl = nullptr;
    QWidget* TabSheetStart = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheetFinish = nullptr;
    QRadioButton* RadioButtonClipboard = nullptr;
    QRadioButton* RadioButtonCSV = nullptr;
    QListWidget* CheckListBoxFields = nullptr;
    QCheckBox* CheckBoxCaption = nullptr;
    QLineEdit* EditExportSeparator = nullptr;
    TFrameOverview* FrameOverview = nullptr;
    QMenu* PopupMenuRows = nullptr;
    QLineEdit* EditCSV = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* LabelCSVPath = nullptr;
    // On the last page, once the file is written: where it went.
    QLabel* LabelSaved = nullptr;
    QPushButton* ButtonBack = nullptr;
    QPushButton* BitBtnNext = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    void FormShow(const Context& context, const AppSettings::ExportOptions& options);
    void SpeedButton2Click();
    void Selectall1Click();
    void Selectnone1Click();
    void Selectreverse1Click();
    // Builds the text and delivers it; false (with the reason shown) when the file cannot be written.
    bool ExportServers();

private:
    // Exports and shows the last page; false (staying) when the export fails.
    bool Finish();
    // Shows the full path the file name leads to, before it is written.
    void ShowCSVPath();
    void StoreOptions(AppSettings::ExportOptions& options) const;

    WizardPages* m_wizard;
    Prompts* m_prompts = nullptr;
};
