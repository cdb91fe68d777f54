#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

// Shows a reminder as a desktop notification from a tray icon of the application. Where the desktop has no
// tray (or runs offscreen), nothing is shown and nothing fails.
class TrayNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayNotifier)

public:
    explicit TrayNotifier(QString displayName, QObject* parent = nullptr);
    ~TrayNotifier() override;

    // False when the message could not be shown (no tray).
    bool show(const QString& title, const QString& body);

private:
    QString m_displayName;
    QSystemTrayIcon* m_tray = nullptr;
};
