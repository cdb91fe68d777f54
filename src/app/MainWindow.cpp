#include "app/MainWindow.h"

#include "app/HomeShell.h"
#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// The smallest window the screens are laid out for; a screen shown larger (a scale factor) may be smaller.
constexpr QSize kMinimum(360, 560);
constexpr QSize kStart(1280, 800);

} // namespace

MainWindow::MainWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    // A reader meets the window as the application's frame, named by its title.
    a11y::setRole(this, QAccessible::Window);
    // At a large scale factor the screen holds fewer logical pixels than the window's usual size and minimum:
    // the window then starts no larger than the screen, so that its bottom bar and its sheets' buttons show.
    const QSize room =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().size() : kStart;
    setMinimumSize(kMinimum.boundedTo(room));
    resize(kStart.boundedTo(room));
    setWindowIcon(icon(QStringLiteral("monitor_heart"), QColor(0xFF34D399u), 64));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_host = new PageHost(nullptr, this);
    ctx.pages = m_host;
    m_shell = new HomeShell(ctx, m_host->homeParent());
    m_host->setHome(m_shell);
    layout->addWidget(m_host);
    connect(&AppLang::instance(), &AppLang::changed, this, &MainWindow::retranslate);
    retranslate();
}

void MainWindow::fitScreen()
{
    const QScreen* s = screen();
    if (!s)
        return;
    // A screen with less room than the window's usual minimum (a large scale factor): the window, frame and
    // all, fits it, so that its bottom bar and its sheets' buttons stay in sight.
    const QSize frame = frameGeometry().size() - size();
    const QSize room = s->availableGeometry().size() - frame;
    if (room.width() >= kMinimum.width() && room.height() >= kMinimum.height()) {
        setMinimumSize(kMinimum);
        return;
    }
    setMinimumSize(kMinimum.boundedTo(room));
    const QSize fitted = size().boundedTo(room);
    if (fitted != size())
        resize(fitted);
    if (!s->availableGeometry().contains(frameGeometry()))
        move(s->availableGeometry().topLeft());
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        fitScreen();
        if (QWindow* handle = windowHandle(); handle && !m_watchingScreen) {
            m_watchingScreen = true;
            connect(handle, &QWindow::screenChanged, this, [this](QScreen* now) {
                if (now)
                    connect(now, &QScreen::availableGeometryChanged, this, &MainWindow::fitScreen,
                            Qt::UniqueConnection);
                fitScreen();
            });
            if (QScreen* now = handle->screen())
                connect(now, &QScreen::availableGeometryChanged, this, &MainWindow::fitScreen, Qt::UniqueConnection);
        }
    }
    if (event->type() == QEvent::Paint && !m_painted && isVisible()) {
        // The window is painted first in a paint pass; the signal follows once the whole frame is on screen.
        m_painted = true;
        QTimer::singleShot(0, this, &MainWindow::firstFrame);
    }
    return QWidget::event(event);
}

void MainWindow::retranslate()
{
    setWindowTitle(t("Health"));
}
