/*
 * Builds the connection-settings panel inside a dock: a header with a picture and the server name,
 * the server frame, and a Save button. SettingsContent gives the dock a preferred width wide
 * enough for the frame's Common page. The shown server lives in m_frame. Save and Forget password
 * read their target from it and emit signals carrying its file. The password row is filled by
 * asynchronous store reads through the PasswordKeeper. showElement, setPasswordKeeper and the
 * keeper's changes for the shown server's key all rerun that read.
 */
#include "views/ServerSettingsPanel.h"

#include "app/PasswordKeeper.h"
#include "app/UiBuilders.h"
#include "core/PasswordStore.h"
#include "model/TQVRDElement.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>

using namespace UiBuilders;

namespace {

// The width form wants with every row shown: a row shown later (the password row appears with
// the first server) does not widen the panel then.
int fullWidth(const QFormLayout& form)
{
    // Each widget's own sizeHint is used because a layout item for a hidden widget reports no
    // size. Example: widest label 60, widest field 150, spacing 6 and margins 9 on each side give
    // 234. A negative spacing, meaning the style's default, counts as 0.
    int labels = 0, fields = 0;
    for (int row = 0; row < form.rowCount(); ++row) {
        if (const QLayoutItem* label = form.itemAt(row, QFormLayout::LabelRole))
            labels = qMax(labels,
                          label->widget() ? label->widget()->sizeHint().width() : label->sizeHint().width());
        if (const QLayoutItem* field = form.itemAt(row, QFormLayout::FieldRole))
            fields = qMax(fields,
                          field->widget() ? field->widget()->sizeHint().width() : field->sizeHint().width());
    }
    const QMargins margins = form.contentsMargins();
    return margins.left() + labels + qMax(0, form.horizontalSpacing()) + fields + margins.right();
}

// The panel's content: its preferred width shows the "Common" page whole, the credentials group's
// "Forget password" button included, so the dock opens wide enough; a stored width still wins.
class SettingsContent : public QWidget
{
public:
    explicit SettingsContent(QWidget* parent) : QWidget(parent) {}
    const TFrameServer* frame = nullptr;

    QSize sizeHint() const override
    {
        // Never narrower than 220. Without a frame, page or page layout to measure, that minimum
        // is all it gives.
        QSize hint(220, QWidget::sizeHint().height());
        const auto* page = frame ? qobject_cast<const QScrollArea*>(frame->LMDTabSheetCommon) : nullptr;
        if (!page || !page->widget() || !page->widget()->layout())
            return hint;
        const QWidget* content = page->widget();
        int width = content->sizeHint().width();
        const QMargins contentMargins = content->layout()->contentsMargins();
        for (const QGroupBox* group : content->findChildren<const QGroupBox*>()) {
            const auto* form = qobject_cast<const QFormLayout*>(group->layout());
            if (!form)
                continue;
            // The group's width beyond its form is its own frame and title. That amount is added
            // back around the full form width.
            const int chrome = group->sizeHint().width() - form->sizeHint().width();
            width = qMax(width, contentMargins.left() + chrome + fullWidth(*form) + contentMargins.right());
        }
        // The page scrolls: its scroll bar, the tab frame around it, and the margins of the frame
        // and of this panel.
        QMargins margins = contentsMargins() + layout()->contentsMargins();
        // frame is non-null here, because page was found through it above.
        if (frame->layout())
            margins += frame->layout()->contentsMargins();
        // The frame width plus 2 pixels on each side of the tab page.
        const int tabFrame = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2);
        hint.setWidth(qMax(hint.width(), width + page->verticalScrollBar()->sizeHint().width() + tabFrame +
                                             margins.left() + margins.right()));
        return hint;
    }
};

} // namespace

ServerSettingsPanel::ServerSettingsPanel(QDockWidget* dock) : QObject(dock)
{
    auto* content = new SettingsContent(dock);
    m_content = vbox(content, 4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(picture(m_content, "ImageConnSettings", 0));
    m_name = named(heading(QString(), m_content), "LabelName");
    header->addWidget(m_name, 1);
    m_frame = named(new TFrameServer(m_content), "FrameServer");
    // Lets sizeHint measure the frame's Common page.
    content->frame = m_frame;
    m_save = named(new QPushButton(ImageLists::icon16(38), "&Save", m_content), "BitBtnSaveConnSettings");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);

    auto* layout = qobject_cast<QVBoxLayout*>(m_content->layout());
    layout->addLayout(header);
    layout->addWidget(m_frame, 1);
    layout->addLayout(buttons);

    // The password row keeps one width whatever it says, so that its longest state ("The keyring
    // cannot be reached") neither pushes the row below its "Password" caption nor widens the page.
    using State = TFrameServer::PasswordState;
    int widest = 0;
    // Shows each visible state once to measure its label. The widest becomes the minimum width,
    // and the row is then hidden until a server is shown.
    for (const State state : {State::Looking, State::Stored, State::NotStored, State::Unavailable}) {
        m_frame->ShowPasswordState(state);
        widest = qMax(widest, m_frame->LabelPasswordStored->sizeHint().width());
    }
    m_frame->LabelPasswordStored->setMinimumWidth(widest);
    m_frame->ShowPasswordState(State::Hidden);

    // The old name is the name box's tooltip, which showRenamed keeps current, so a save after a
    // rename compares against the new name.
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The server the panel shows, also when the panel floats and the tree has moved on since.
        if (const TQVRDElement* element = m_frame->ShownElement())
            emit saveRequested(element->FileName, m_frame->EditName->toolTip(), m_frame->EditName->text());
    });
    connect(m_frame, &TFrameServer::ForgetPasswordClicked, this, [this] {
        // Nothing is emitted without a keeper.
        if (const TQVRDElement* element = m_frame->ShownElement(); element && m_passwords)
            emit forgetPasswordRequested(element->FileName);
    });
}

QWidget* ServerSettingsPanel::widget() const
{
    return m_content;
}

void ServerSettingsPanel::setPasswordKeeper(PasswordKeeper* keeper)
{
    // Cuts the old keeper's change signal so that it no longer rereads this panel's row.
    if (m_passwords)
        disconnect(m_passwords, nullptr, this, nullptr);
    m_passwords = keeper;
    if (m_passwords)
        connect(m_passwords, &PasswordKeeper::changed, this, &ServerSettingsPanel::passwordChanged);
    // A null keeper hides the row through showPassword.
    showPassword();
}

void ServerSettingsPanel::showElement(TQVRDElement* element)
{
    // element is dereferenced at once, so it must not be null.
    m_name->setText(element->Name);
    m_frame->ShowElement(element);
    showPassword();
}

void ServerSettingsPanel::reshow()
{
    // Does nothing when no server is shown.
    if (TQVRDElement* shown = m_frame->ShownElement())
        m_frame->ShowElement(shown);
}

void ServerSettingsPanel::reshowUnlessEdited()
{
    if (m_frame->HasChanges())
        m_frame->KeepEditsOverNewFile();
    else
        reshow();
}

TQVRDElement* ServerSettingsPanel::shownElement() const
{
    return m_frame->ShownElement();
}

void ServerSettingsPanel::forgetElement(const TQVRDElement* element)
{
    m_frame->ForgetElement(element);
}

void ServerSettingsPanel::showRenamed(const TQVRDElement* element)
{
    if (m_frame->ShownElement() != element)
        return;
    // Updates the tooltip that Save sends as the old name, as well as the heading.
    m_frame->EditName->setToolTip(element->Name);
    m_name->setText(element->Name);
}

void ServerSettingsPanel::storeTo(TQVRDElement* element) const
{
    m_frame->StoreToElement(element, false);
}

void ServerSettingsPanel::startEditing()
{
    m_frame->PageControlConnectionSettings->setCurrentWidget(m_frame->LMDTabSheetCommon);
    m_frame->EditName->setFocus();
}

bool ServerSettingsPanel::autoExpand() const
{
    return m_frame->RadioButtonAutoExpand->isChecked();
}

void ServerSettingsPanel::setDebugMode(bool on)
{
    m_frame->SetRDPFileTabVisible(on);
}

void ServerSettingsPanel::showPassword()
{
    const TQVRDElement* shown = m_frame->ShownElement();
    PasswordStore* store = m_passwords ? m_passwords->store() : nullptr;
    // Without a store or without a shown server the row is hidden, and no read starts.
    if (!store || !shown) {
        m_frame->ShowPasswordState(TFrameServer::PasswordState::Hidden);
        return;
    }
    // Shows "Looking" until the answer arrives. The file path is copied into the callback for the
    // check below.
    m_frame->ShowPasswordState(TFrameServer::PasswordState::Looking);
    const QString file = shown->FileName;
    store->read(m_passwords->keyFor(file), this, [this, file](const PasswordStore::Answer& answer) {
        // The panel may have moved on to another server meanwhile.
        const TQVRDElement* now = m_frame->ShownElement();
        if (!now || now->FileName != file)
            return;
        using State = TFrameServer::PasswordState;
        switch (answer.status) {
        case PasswordStore::Status::Found:
            m_frame->ShowPasswordState(State::Stored);
            break;
        case PasswordStore::Status::Unavailable:
            m_frame->ShowPasswordState(State::Unavailable);
            break;
        // Every status other than Found and Unavailable is shown as not stored.
        default:
            m_frame->ShowPasswordState(State::NotStored);
            break;
        }
    });
}

void ServerSettingsPanel::passwordChanged(const QString& key)
{
    // Only a change to the shown server's key rereads the row. The connection exists only while
    // m_passwords is set.
    if (const TQVRDElement* shown = m_frame->ShownElement();
        shown && m_passwords->keyFor(shown->FileName) == key)
        showPassword();
}
