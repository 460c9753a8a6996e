/*
 * Shows one row per server and updates each row's picture as a PingSweep run progresses. FormShow
 * fills the rows and maps each server's file path to its row in m_rows. Start hands PingSweep the
 * file paths and addresses, and serverChanged signals come back by file path to ServerChanged,
 * which updates that row's picture and tooltips. Row pictures are composed once into m_rowIcons,
 * and each row keeps its state index under StateRole so SetStatePicture can skip repeats.
 */
#include "tools/TFormPing.h"

#include "core/Pictures.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

// Column 0 data that holds the server's file path, kept apart from StateRole at UserRole + 2.
constexpr int FileNameRole = Qt::UserRole + 1;

// A row's state picture in front of its own picture, as a list view shows both.
QIcon rowIcon(int state)
{
    // The pixmap is 32 by 16, so the 16-pixel state picture sits at x 0 and the ping-server
    // picture at x 16; a negative state leaves the left half transparent.
    QPixmap pixmap(32, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (state >= 0)
        painter.drawPixmap(0, 0, ImageLists::stateIcon(state).pixmap(16));
    painter.drawPixmap(16, 0, ImageLists::icon16(Picture::PingServer).pixmap(16));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TFormPing::TFormPing(Prompts& prompts, QWidget* parent) : QDialog(parent), m_prompts(prompts)
{
    setObjectName("FormPing");
    setWindowTitle(QStringLiteral("Server Keep Alive Ping"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(539, 176);
    // Index 0 is the no-state icon; the three ping states go to indexes 1 to 3 by their distance
    // from PingUnderWay, the formula SetStatePicture also uses.
    m_rowIcons[0] = rowIcon(-1);
    for (const int state :
         {Picture::State::PingUnderWay, Picture::State::PingAnswered, Picture::State::PingNotAnswered})
        m_rowIcons[state - Picture::State::PingUnderWay + 1] = rowIcon(state);

    ListViewStatus = new QTreeWidget(this);
    ListViewStatus->setObjectName("ListViewStatus");
    ListViewStatus->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Host"), QStringLiteral("IP")});
    ListViewStatus->setColumnWidth(0, 75);
    ListViewStatus->setColumnWidth(1, 150);
    ListViewStatus->setColumnWidth(2, 100);
    ListViewStatus->setRootIsDecorated(false);
    ListViewStatus->setUniformRowHeights(true);
    ListViewStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The icon size matches the 32 by 16 composed pictures, so both halves show.
    ListViewStatus->setIconSize(QSize(32, 16));

    BitBtnStart = new QPushButton(QStringLiteral("Start"), this);
    BitBtnStart->setObjectName("BitBtnStart");
    BitBtnStart->setIcon(ImageLists::stateIcon(Picture::State::PingAnswered));
    BitBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtnCancel->setObjectName("BitBtnCancel");
    BitBtnCancel->setIcon(ImageLists::stateIcon(Picture::State::PingNotAnswered));
    // With autoDefault off, Enter presses neither Start nor Cancel.
    BitBtnStart->setAutoDefault(false);
    BitBtnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnStart);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ListViewStatus, 1);
    layout->addLayout(buttons);

    connect(BitBtnStart, &QPushButton::clicked, this, &TFormPing::BitBtnStartClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormPing::BitBtnCancelClick);
    connect(&m_sweep, &PingSweep::serverChanged, this, &TFormPing::ServerChanged);
    // Start stays disabled through a sweep and is enabled again when it finishes.
    connect(&m_sweep, &PingSweep::finished, this, [this] { BitBtnStart->setEnabled(true); });
}

void TFormPing::FormShow(const QList<Server>& servers)
{
    // A sweep from an earlier showing is cancelled before its rows are dropped; m_rows is cleared
    // too, so any later signal for an old file path finds no row.
    m_sweep.cancel();
    BitBtnStart->setEnabled(true);
    ListViewStatus->clear();
    m_rows.clear();
    QList<QTreeWidgetItem*> rows;
    for (const Server& server : servers) {
        // The first server gets "1", since rows is still empty then.
        auto* row = new QTreeWidgetItem({QString::number(rows.size() + 1), server.name, server.address});
        row->setData(0, FileNameRole, server.fileName);
        row->setIcon(0, m_rowIcons[0]);
        // -1 matches m_rowIcons[0], so the first real state always changes the picture.
        row->setData(0, StateRole, -1);
        rows.append(row);
        m_rows.insert(server.fileName, row);
    }
    ListViewStatus->addTopLevelItems(rows);
}

void TFormPing::BitBtnStartClick()
{
    BitBtnStart->setEnabled(false);
    QList<PingSweep::Server> servers;
    for (int i = 0; i < ListViewStatus->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListViewStatus->topLevelItem(i);
        // Each row goes back to no picture and no tooltip before a new sweep.
        SetStatePicture(row, -1);
        row->setToolTip(0, QString());
        // The address is read from the IP column's text.
        servers.append({row->data(0, FileNameRole).toString(), row->text(2)});
    }
    QString error;
    // If the sweep does not start, the error is shown and Start is enabled again.
    if (!m_sweep.start(servers, &error)) {
        m_prompts.error(windowTitle(), error);
        BitBtnStart->setEnabled(true);
    }
}

void TFormPing::BitBtnCancelClick()
{
    m_sweep.cancel();
    BitBtnStart->setEnabled(true);
    reject();
}

void TFormPing::done(int result)
{
    // However the window closes (Cancel, Esc, the title bar), no sweep outlives it.
    m_sweep.cancel();
    BitBtnStart->setEnabled(true);
    QDialog::done(result);
}

void TFormPing::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormPing::ServerChanged(const QString& fileName, PingSweep::State state, const QString& detail)
{
    QTreeWidgetItem* row = m_rows.value(fileName);
    // A path with no row, such as one from a server not in the current list, is ignored.
    if (!row)
        return;
    switch (state) {
    case PingSweep::State::UnderWay:
        SetStatePicture(row, Picture::State::PingUnderWay);
        // The row being pinged is scrolled into view.
        ListViewStatus->scrollToItem(row);
        break;
    case PingSweep::State::Answered:
        SetStatePicture(row, Picture::State::PingAnswered);
        break;
    case PingSweep::State::NotAnswered:
        SetStatePicture(row, Picture::State::PingNotAnswered);
        // Only an unanswered ping is reported outward, by file path.
        emit notAnswered(fileName);
        break;
    }
    // The detail becomes the tooltip of all three columns.
    for (int column = 0; column < 3; ++column)
        row->setToolTip(column, detail);
}

void TFormPing::SetStatePicture(QTreeWidgetItem* row, int state)
{
    // The same state again changes nothing.
    if (row->data(0, StateRole).toInt() == state)
        return;
    row->setData(0, StateRole, state);
    row->setIcon(0, m_rowIcons[state < 0 ? 0 : state - Picture::State::PingUnderWay + 1]);
}
