#pragma once

#include "platform/ReminderScheduler.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class Clock;
class Preferences;

// Scheduled notifications for a desktop without a notification scheduler of its own: the schedule is kept
// in the preferences store, and each notification is handed to the presenter when it falls due while the
// application runs. One that is more than a few minutes overdue (the application was not running, or the
// machine slept) is dropped unseen rather than shown late.
class DesktopReminderScheduler final
    : public QObject
    , public ReminderScheduler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReminderScheduler)

public:
    using Presenter = std::function<void(const QString& title, const QString& body)>;

    struct Entry
    {
        int id = 0;
        QDateTime at; // UTC
        QString title;
        QString body;
    };

    static constexpr auto kScheduleKey = "reminders.schedule";
    static constexpr auto kBackupKey = "reminders.schedule.unreadable";
    static constexpr qint64 kLateMs = 10 * 60 * 1000;

    // Reads the stored schedule (an unreadable one is copied to kBackupKey first) and arms the timer.
    DesktopReminderScheduler(Preferences& prefs, const Clock& clock, Presenter presenter, QObject* parent = nullptr);
    ~DesktopReminderScheduler() override;

    QCoro::Task<bool> initialize(NotificationIdentity identity) override;
    QCoro::Task<bool> cancelAll() override;
    QCoro::Task<bool> schedule(int id, QDateTime at, QString title, QString body) override;

    // Presents what has fallen due, drops what is too late, and arms the timer for the next one.
    void checkDue();

    // Pending notifications, soonest first.
    const std::vector<Entry>& pending() const { return m_entries; }
    // How long the timer waits before it looks again, or -1 when nothing is pending.
    int timerIntervalMs() const;

private:
    void load();
    QString serialised() const;
    void arm();

    Preferences& m_prefs;
    const Clock& m_clock;
    Presenter m_presenter;
    std::vector<Entry> m_entries;
    QTimer m_timer;
};
