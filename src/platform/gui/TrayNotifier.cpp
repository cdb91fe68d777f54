/*
 * Shows reminders through one system tray icon, made at the first message and reused for later
 * ones. The desktop is asked on each call whether it has a tray that can show messages, so without
 * one no icon is made and the caller gets false.
 */
#include "platform/gui/TrayNotifier.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// A tray icon needs an image; without a window icon of the application, a plain accent disc stands in.
QIcon trayIcon()
{
    const QIcon appIcon = QGuiApplication::windowIcon();
    if (!appIcon.isNull())
        return appIcon;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFF34D399u));
    painter.drawEllipse(2, 2, 28, 28);
    // Painting ends before the pixmap is handed on to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TrayNotifier::TrayNotifier(QString displayName, QObject* parent)
    : QObject(parent)
    , m_displayName(std::move(displayName))
{}

TrayNotifier::~TrayNotifier() = default;

bool TrayNotifier::show(const QString& title, const QString& body)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        return false;
    // The icon is a child of the notifier and goes with it. It is shown before the message is sent
    // from it.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(trayIcon(), this);
        m_tray->setToolTip(m_displayName);
        m_tray->show();
    }
    m_tray->showMessage(title, body, QSystemTrayIcon::NoIcon);
    return true;
}
