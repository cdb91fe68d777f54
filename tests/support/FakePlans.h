#pragma once

#include "utils/Json.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

class FakeAccounts;
class FakeDiet;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The site's plans and progress routes over a FakeSite, for the accounts of FakeAccounts, from the fixture files
// in <data>/diet: a week of diet and workout plans per person (plans.json) and 60 days of logged progress
// (progress.json, days counted back from today), with the figures, analysis and weekly table computed from the
// days of the period asked for.
//
// Each person's plans and days are read at their first request and then live in memory for the run: every
// form action changes what the next answer says. "Add to my day" on a diet plan puts its foods into the day of
// the intake page (through FakeDiet).
class FakePlans final
{
public:
    FakePlans(FakeSite& site, const FakeAccounts& accounts, FakeDiet& diet);

    // The day the site takes as today.
    void setToday(const QDate& day) { m_today = day; }
    // The foods added with "Add my own food", in order.
    const Json& ownFoods() const { return m_ownFoods; }

private:
    FakeResponse plans(const RecordedRequest& r);
    FakeResponse addPlan(const RecordedRequest& r);
    FakeResponse addFood(const RecordedRequest& r);
    FakeResponse planAction(const RecordedRequest& r);
    FakeResponse study(const RecordedRequest& r);
    FakeResponse logDay(const RecordedRequest& r);
    FakeResponse deleteDay(const RecordedRequest& r);

    struct Who
    {
        QString user;
        QString subject;
        QString key() const { return user + u'|' + subject; }
    };
    // The signed-in user and the subject they ask for, or the refusal to answer.
    std::optional<FakeResponse> refused(const RecordedRequest& r, const QString& subject, Who& who) const;
    Json& plansOf(const Who& who);
    Json& daysOf(const Who& who);
    Json answerPlans(const Who& who);
    Json readFixture(const QString& name) const;
    QDate today() const;

    const FakeAccounts& m_accounts;
    FakeDiet& m_diet;
    QString m_dataDir;
    QHash<QString, Json> m_plans; // "<user>|<subject>" -> list of stored plans
    QHash<QString, Json> m_days;  // "<user>|<subject>" -> list of logged days, oldest first
    Json m_ownFoods = Json::array();
    qint64 m_nextId = 5000;
    QDate m_today;
};
