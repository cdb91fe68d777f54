#pragma once

#include "utils/Json.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QtGlobal>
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
// the intake page, and "Add my own food" a food into the person's food table (both through FakeDiet); a menu
// saved from the Auto Menu comes back as a diet plan, and a day recorded on the intake page shows in the log.
class FakePlans final
{
public:
    FakePlans(FakeSite& site, const FakeAccounts& accounts, FakeDiet& diet);
    ~FakePlans();
    Q_DISABLE_COPY_MOVE(FakePlans)

    // The day the site takes as today.
    void setToday(const QDate& day) { m_today = day; }

    // A menu saved from the Auto Menu ({"name", "items": [{"food_id", "grams", "section"}], its choices}), kept as
    // a diet plan of the subject; answers the plan's id.
    qint64 addMenuPlan(const QString& user, const QString& subject, const Json& plan);
    // A plan of the subject as stored (with any members it was added with), null when there is none of that id.
    const Json* storedPlan(const QString& user, const QString& subject, qint64 id);
    // A day entering the progress log ({"kcal", "protein_g", "source", ...}). It replaces the row of that day,
    // keeping its weight and notes, when replace is set; otherwise it is added only to a day with no row.
    void enterDay(const QString& user, const QString& subject, const QDate& day, Json row, bool replace);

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
    qint64 m_nextId = 5000;
    QDate m_today;
};
