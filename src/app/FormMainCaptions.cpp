// Caption templates: the texts of tree nodes, favourites and MRU rows and session tabs, and the
// popup that puts tokens into the template edits.
#include "app/TFormMain.h"

#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "core/CaptionTemplate.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "views/ServerListPanel.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The token values of the list templates, which have no "%FOLDER%".
CaptionTemplate::Values ListValues(const TQVRDElement& element)
{
    const ServerSummary summary = element.Summary();
    return {summary.Alias, QString(), element.Name, summary.FullAddress};
}

// A list template resolved for the server of a row; a row whose server is gone keeps its caption.
ServerListPanel::CaptionOf ListCaptions(const Catalogue& catalogue, const QString& listTemplate)
{
    return [&catalogue, listTemplate](const QString& fileName) -> std::optional<QString> {
        const TQVRDElement* element = catalogue.FindByFile(fileName);
        if (!element)
            return std::nullopt;
        return CaptionTemplate::Resolve(listTemplate, ListValues(*element), CaptionTemplate::Kind::List);
    };
}

} // namespace

void TFormMain::WireCaptions()
{
    for (QLineEdit* edit : {EditServerListCaption, EditMRUCaption, EditFavCaption, EditPanelCaption}) {
        connect(edit, &QLineEdit::textChanged, this, &TFormMain::SetServerListCaption);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& position) {
            m_templateEdit = edit;
            FOLDER1->setVisible(edit == EditPanelCaption); // the only template that knows it
            PopupMenuCaptionTemplate->popup(edit->mapToGlobal(position));
        });
    }
    connect(PopupMenuCaptionTemplate, &QMenu::aboutToHide, this, [this] {
        // The entry's triggered signal comes after the menu hid: forget the edit once that ran.
        QMetaObject::invokeMethod(
            this, [this] { m_templateEdit = nullptr; }, Qt::QueuedConnection);
    });
    for (QAction* entry : {DISPLAYNAME1, FOLDER1, HOSTNAME1, IP1})
        connect(entry, &QAction::triggered, this, [this, entry] { DISPLAYNAME1Click(entry); });
}

void TFormMain::DISPLAYNAME1Click(QAction* entry)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(m_templateEdit.data());
    if (!edit) {
        // Without a popup on an edit: the server list or panel template that has the focus.
        if (EditServerListCaption->hasFocus())
            edit = EditServerListCaption;
        else if (EditPanelCaption->hasFocus())
            edit = EditPanelCaption;
    }
    if (!edit || (entry == FOLDER1 && edit != EditPanelCaption))
        return;
    // Appended at the end, as the templates are built from left to right.
    edit->setText(edit->text() + entry->text());
}

void TFormMain::SetServerListCaption()
{
    if (!Initialized)
        return;
    // One walk over the tree: the node carries its element. The view hears of the change once:
    // a change notice per node made a keystroke cost almost half a second for 10,000 servers.
    const QString listTemplate = EditServerListCaption->text();
    bool changed = false;
    {
        const QSignalBlocker quiet(TreeViewRDP->model());
        for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it) {
            const TQVRDElement* element = TreeNode::Element(*it);
            if (!element)
                continue; // folders keep their names
            const QString caption =
                CaptionTemplate::Resolve(listTemplate, ListValues(*element), CaptionTemplate::Kind::List);
            if ((*it)->text(0) != caption) {
                (*it)->setText(0, caption);
                changed = true;
            }
        }
    }
    if (changed)
        TreeViewRDP->viewport()->update();

    m_favorites->setCaptions(ListCaptions(*m_catalogue, EditFavCaption->text()));
    SetMRUCaptions();
}

void TFormMain::SetMRUCaptions()
{
    if (!Initialized)
        return;
    m_mruList->setCaptions(ListCaptions(*m_catalogue, EditMRUCaption->text()));
}

QString TFormMain::GetPanelCaption(TQVRDElement* element) const
{
    if (!Initialized || !element)
        return QString();
    const QString folder = CaptionTemplate::FolderBelowRoot(element->FileName, GetConnectionRootFolder());
    const ServerSummary summary = element->Summary();
    return CaptionTemplate::Resolve(
        EditPanelCaption->text(),
        {summary.Alias, QDir::toNativeSeparators(folder), element->Name, summary.FullAddress},
        CaptionTemplate::Kind::Panel);
}
