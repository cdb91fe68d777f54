#include "app/MainWindow.h"

#include "app/AppContext.h"
#include "app/HomeShell.h"
#include "i18n/I18n.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setMinimumSize(360, 560);
    resize(1280, 800);
    setWindowIcon(icon(QStringLiteral("monitor_heart"), QColor(0xFF34D399u), 64));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_host = new PageHost(nullptr, this);
    ctx.pages = m_host;
    m_shell = new HomeShell(ctx);
    m_host->setHome(m_shell);
    layout->addWidget(m_host);
    connect(&AppLang::instance(), &AppLang::changed, this, &MainWindow::retranslate);
    retranslate();
}

bool MainWindow::event(QEvent* event)
{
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
