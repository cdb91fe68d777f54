/*
 * Keeps a run of daily notifications pending for each reminder, replacing those scheduled before.
 * apply lets one run through at a time, and calls that wait for it resume on the applied signal.
 * run prepares the service through init, cancels everything, then schedules kDays moments counted
 * from nextAt, giving up between steps once a later call has come.
 */
#include "platform/Reminders.h"

#include "platform/Clock.h"

#include <QCoro/QCoroSignal>
#include <QStringList>

namespace {

constexpr qint64 kDaySeconds = 24 * 3600;

// A field of the time of day: a whole number within [0, max], else the default.
int timeField(const QStringList& pieces, qsizetype index, int max, int def)
{
    if (index >= pieces.size())
        return def;
    bool ok = false;
    const int v = pieces.at(index).trimmed().toInt(&ok, 10);
    return ok && v >= 0 && v <= max ? v : def;
}

} // namespace

NotificationIdentity DinaReminders::identity()
{
    return {QStringLiteral("Health"), QStringLiteral("Vexo.Health.App"),
            QStringLiteral("{5b0f3c52-8e1d-4c7a-9a2e-6d4b1f0c7e93}")};
}

DinaReminders::DinaReminders(ReminderScheduler& scheduler, const Clock& clock, QObject* parent, QByteArray zoneId)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_zoneId(std::move(zoneId))
{}

QCoro::Task<bool> DinaReminders::init()
{
    // m_ready is set only after full success, so a failed init is tried again by the next call.
    if (m_ready)
        co_return true;
    const QTimeZone zone(m_zoneId);
    if (!zone.isValid())
        co_return false;
    m_zone = zone;
    if (!co_await m_scheduler.initialize(identity()))
        co_return false;
    m_ready = true;
    co_return true;
}

QCoro::Task<bool> DinaReminders::requestPermission()
{
    co_return co_await init();
}

// Bad fields fall back one by one: "24:30" gives 06:30 and "7:75" gives 07:00. Works before init
// too, building the zone from its id.
QDateTime DinaReminders::nextAt(const QString& time) const
{
    const QTimeZone zone = m_zone.isValid() ? m_zone : QTimeZone(m_zoneId);
    const QStringList pieces = time.split(u':');
    const int hour = timeField(pieces, 0, 23, 6);
    const int minute = timeField(pieces, 1, 59, 0);
    const QDateTime now = m_clock.now().toTimeZone(zone);
    const QDateTime today(now.date(), QTime(hour, minute), zone);
    // Strictly later: at exactly 06:00 a 06:00 reminder moves to the next day, as the scheduler
    // refuses a moment that is not in the future.
    return today > now ? today : today.addSecs(kDaySeconds);
}

QCoro::Task<bool> DinaReminders::apply(QList<Reminder> reminders, bool on)
{
    const quint64 call = ++m_lastCall;
    // A loop, because one signal wakes all waiters and the first to go on may set m_busy again.
    while (m_busy)
        co_await qCoro(this, &DinaReminders::applied);
    if (overtaken(call))
        co_return true;
    m_busy = true;
    const bool done = co_await run(std::move(reminders), on, call);
    // Cleared before the signal, or a waiter resumed by it would still see m_busy and wait for
    // another.
    m_busy = false;
    Q_EMIT applied();
    // An overtaken run's failure counts as success, since the later call settles the outcome.
    co_return done || overtaken(call);
}

QCoro::Task<bool> DinaReminders::run(QList<Reminder> reminders, bool on, quint64 call)
{
    // Each step stops at the first failure: what is scheduled stays, the rest is not scheduled. A call that
    // was overtaken stops too; the later one cancels and schedules everything again.
    if (!co_await init())
        co_return false;
    if (overtaken(call))
        co_return true;
    if (!co_await m_scheduler.cancelAll())
        co_return false;
    // Switching off ends here, with everything cancelled and nothing scheduled.
    if (!on || overtaken(call))
        co_return true;
    for (int i = 0; i < reminders.size(); ++i) {
        const Reminder& r = reminders.at(i);
        const QDateTime first = nextAt(r.time);
        for (int j = 0; j < kDays; ++j) {
            if (!co_await m_scheduler.schedule(notificationId(i, j), first.addSecs(j * kDaySeconds), r.title, r.body))
                co_return false;
            if (overtaken(call))
                co_return true;
        }
    }
    co_return true;
}
