#include "app/TFormSession.h"

#include "app/ColourScheme.h"
#include "core/DisconnectReason.h"
#include "core/PasswordStore.h"
#include "core/ServerEndpoint.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {
// The remote desktop's size when the file names none.
constexpr QSize DefaultDesktop{1024, 768};
} // namespace

TFormSession::TFormSession(Prompts& prompts, SessionManager::ControlFactory controls)
    : m_sessions(std::make_unique<SessionManager>(prompts, std::move(controls)))
{
    setObjectName("FormSession");
    setWindowIcon(ImageLists::trayIcon(0));
    setWindowTitle(TQVAppInfo().ProductName());
    // The scheme of a fresh start: the chosen one lives in the catalogue's settings, not read here.
    ColourSchemes::apply(ColourScheme::Black);

    m_page = new QWidget(this);
    m_page->setObjectName("SessionPage");
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_page);

    m_status = new QLabel(this);
    m_status->setObjectName("StatusText");
    statusBar()->setObjectName("StatusBar");
    statusBar()->addWidget(m_status, 1);
    statusBar()->setAutoFillBackground(true);
    statusBar()->setPalette(ColourSchemes::statusBarPalette(ColourScheme::Black));
}

TFormSession::~TFormSession()
{
    // The frame ends its session; it goes before the element it reports on.
    delete m_page;
    m_sessions.reset();
}

void TFormSession::SetPasswordStore(PasswordStore* store)
{
    m_sessions->SetPasswordStore(store, [](const TQVRDElement* element) {
        return PasswordStore::KeyFor(element->FileName, QString());
    });
}

bool TFormSession::Open(const QString& fileName, QString* error)
{
    const QFileInfo file(fileName);
    if (!file.isFile()) {
        *error = tr("\"%1\" is not a connection file.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    try {
        m_element = std::make_unique<TQVRDElement>(file.absoluteFilePath());
    } catch (const RDPFileError& failure) {
        *error = failure.message();
        return false;
    }
    m_element->OnSessionEvent = [this](TQVRDElement*, SessionEvent event, int value) {
        HandleSessionEvent(event, value);
    };
    setWindowTitle(m_element->Name + " - " + TQVAppInfo().ProductName());

    const TRDPFile& rdp = *m_element->RDPFile;
    if (!HasServerAddress(rdp.FullAddress)) {
        *error = NoServerAddressText(m_element->Name);
        return false;
    }
    QSize desktop(rdp.DesktopWidth, rdp.DesktopHeight);
    if (desktop.width() <= 0 || desktop.height() <= 0)
        desktop = DefaultDesktop;
    // The window takes the remote desktop's size, as far as the screen allows; its frame is known
    // once it is shown (FitOnScreen).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = desktop.boundedTo(screen->availableSize() - QSize(0, statusBar()->sizeHint().height()));
    resize(desktop.width(), desktop.height() + statusBar()->sizeHint().height());

    if (!m_sessions->Open(m_element.get(), m_page)) {
        *error = tr("The RDP engine cannot be started.");
        return false;
    }
    QString reason;
    if (!m_sessions->Connect(m_element.get(), &reason)) {
        *error = reason.isEmpty() ? tr("Error connect!") : tr("Error connect!") + "\n\n" + reason;
        return false;
    }
    return true;
}

void TFormSession::HandleSessionEvent(SessionEvent event, int value)
{
    switch (event) {
    case SessionEvent::Connecting:
        m_status->setText(tr("Connecting to %1 …").arg(m_element->Name));
        break;
    case SessionEvent::Connected:
        m_status->setText(tr("Connected to %1").arg(m_element->Name));
        break;
    case SessionEvent::Disconnected:
        // A session that ended as the user wanted takes its window along; a failure stays readable.
        if (DisconnectReasonLogType(value) == LogType::Disconnected)
            close();
        else
            m_status->setText(tr("Disconnected: %1").arg(DisconnectReasonText(value)));
        break;
    default:
        break;
    }
}

void TFormSession::FitOnScreen()
{
    const QScreen* display = screen();
    if (!display)
        return;
    // The whole window, frame and status bar included, within the screen's available area: a
    // window manager places a large window at a corner and lets the rest hang off the screen.
    const QRect area = display->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize fitted = size().boundedTo(area.size().shrunkBy(frame));
    if (fitted != size())
        resize(fitted);
    const QSize outer = size().grownBy(frame);
    // The top left wins when even the smallest window is larger than the area.
    const auto within = [](int value, int low, int high) { return std::max(low, std::min(value, high)); };
    const QPoint place = frameGeometry().topLeft();
    const QPoint inside(within(place.x(), area.left(), area.left() + area.width() - outer.width()),
                        within(place.y(), area.top(), area.top() + area.height() - outer.height()));
    if (inside != place && windowHandle())
        windowHandle()->setFramePosition(inside); // the frame's place, as the window manager counts it
}

void TFormSession::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The frame's size is known once the window manager has put it around the window, which it
    // has done when the window is first exposed.
    if (!m_fitted && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool TFormSession::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() &&
        !m_fitted) {
        m_fitted = true;
        windowHandle()->removeEventFilter(this);
        FitOnScreen();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormSession::closeEvent(QCloseEvent* event)
{
    if (m_element && (m_element->Connected || m_element->Connecting))
        m_sessions->Disconnect(m_element.get());
    event->accept();
}
