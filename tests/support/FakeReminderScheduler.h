#pragma once

#include "platform/ReminderScheduler.h"

#include <QCoro/QCoroSignal>
#include <QMap>
#include <QObject>
#include <vector>

// Records every call and keeps what a notification service would hold. Can refuse to initialise, fail the
// cancellation or the n-th scheduling, and hold calls until release() so that calls can be made to overlap.
class FakeReminderScheduler final
    : public QObject
    , public ReminderScheduler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeReminderScheduler)

public:
    struct Call
    {
        enum Kind { Initialize, CancelAll, Schedule } kind;
        int id = 0;
        QDateTime at;
        QString title;
        QString body;
    };
    struct Pending
    {
        QDateTime at;
        QString title;
        QString body;
    };

    FakeReminderScheduler() = default;

    QCoro::Task<bool> initialize(NotificationIdentity identity) override
    {
        co_await gate();
        m_calls.push_back({Call::Initialize, 0, {}, identity.displayName, identity.appUserModelId});
        m_identity = identity;
        co_return initOk;
    }

    QCoro::Task<bool> cancelAll() override
    {
        co_await gate();
        m_calls.push_back({Call::CancelAll, 0, {}, {}, {}});
        if (failCancel)
            co_return false;
        m_pending.clear();
        co_return true;
    }

    QCoro::Task<bool> schedule(int id, QDateTime at, QString title, QString body) override
    {
        const int n = ++m_schedules;
        if (n == holdAtSchedule)
            co_await qCoro(this, &FakeReminderScheduler::released);
        co_await gate();
        m_calls.push_back({Call::Schedule, id, at, title, body});
        if (n == failScheduleAt)
            co_return false;
        m_pending.insert(id, {at, title, body});
        co_return true;
    }

    // Holds every following call until release().
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        Q_EMIT released();
    }

    const std::vector<Call>& calls() const { return m_calls; }
    int count(Call::Kind kind) const
    {
        int n = 0;
        for (const auto& c : m_calls)
            n += c.kind == kind;
        return n;
    }
    void clearCalls() { m_calls.clear(); }
    const QMap<int, Pending>& pending() const { return m_pending; }
    const NotificationIdentity& identity() const { return m_identity; }

    bool initOk = true;
    bool failCancel = false;
    int failScheduleAt = 0; // 1-based count of schedule calls; 0 never fails
    int holdAtSchedule = 0; // holds this one schedule call until release(); the others pass

Q_SIGNALS:
    void released();

private:
    QCoro::Task<> gate()
    {
        while (m_held)
            co_await qCoro(this, &FakeReminderScheduler::released);
    }

    std::vector<Call> m_calls;
    QMap<int, Pending> m_pending;
    NotificationIdentity m_identity;
    bool m_held = false;
    int m_schedules = 0;
};
