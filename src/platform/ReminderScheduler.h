#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

// How the application presents itself to the notification service.
struct NotificationIdentity
{
    QString displayName;
    QString appUserModelId;
    QString activationGuid;
};

// The platform's scheduled desktop notifications, addressed by integer id. Every operation answers false
// when the service failed; nothing throws.
class ReminderScheduler
{
public:
    virtual ~ReminderScheduler() = default;

    // Prepares the service under the identity; false when it cannot be used at all.
    virtual QCoro::Task<bool> initialize(NotificationIdentity identity) = 0;
    // Removes every pending notification of the application.
    virtual QCoro::Task<bool> cancelAll() = 0;
    // Shows title and body at the instant; an id already pending is replaced. A moment that is not in the
    // future is refused.
    virtual QCoro::Task<bool> schedule(int id, QDateTime at, QString title, QString body) = 0;
};
