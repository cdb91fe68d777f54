#pragma once

#include "platform/ReminderScheduler.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

class Clock;

// One daily reminder: the time of day as HH:MM (24-hour clock), the notification's two lines.
struct Reminder
{
    QString time;
    QString title;
    QString body;

    bool operator==(const Reminder&) const = default;
};

// The daily-routine reminders: every change replaces all scheduled notifications by one per reminder on
// each of the next 14 days, at wall-clock times in Indian Standard Time whatever the machine's zone.
// Created once by the application over its scheduler and clock.
class DinaReminders final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DinaReminders)

public:
    static constexpr int kDays = 14;
    static NotificationIdentity identity();
    // Reminder i on day j (both from 0).
    static int notificationId(int i, int j) { return 7000 + 100 * i + j; }

    DinaReminders(ReminderScheduler& scheduler, const Clock& clock, QObject* parent = nullptr,
                  QByteArray zoneId = QByteArrayLiteral("Asia/Kolkata"));

    // Cancels every scheduled reminder, then, when `on`, schedules the list. Never fails outward. Calls run
    // one after another, and a call that a later one has overtaken stops early, so the last call's switch
    // is what remains. Answers false when the service was not ready or a cancellation or a scheduling failed,
    // so a caller can tell that the reminders are not in place; an overtaken call answers true and leaves
    // the telling to the later one.
    QCoro::Task<bool> apply(QList<Reminder> reminders, bool on);
    // True when the notification service is ready; there is no separate prompt.
    QCoro::Task<bool> requestPermission();
    // The next moment in the scheduling zone at which the time of day (HH:MM) occurs. An hour that is no
    // number from 0 to 23 is taken as 6, a minute that is none from 0 to 59 (or missing) as 0.
    QDateTime nextAt(const QString& time) const;

    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // An apply call has finished its work (overtaken calls included).
    void applied();

private:
    QCoro::Task<bool> init();
    QCoro::Task<bool> run(QList<Reminder> reminders, bool on, quint64 call);
    bool overtaken(quint64 call) const { return call != m_lastCall; }

    ReminderScheduler& m_scheduler;
    const Clock& m_clock;
    QByteArray m_zoneId;
    QTimeZone m_zone;
    bool m_ready = false;
    bool m_busy = false;
    quint64 m_lastCall = 0;
};
