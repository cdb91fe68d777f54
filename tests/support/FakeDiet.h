#pragma once

#include "utils/Json.h"

#include <QDate>
#include <QHash>
#include <QString>

class FakeAccounts;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The site's diet routes over a FakeSite, for the accounts of FakeAccounts, from the fixture files in
// <data>/diet: the food table (foods.json) and the Auto Menu's day menus and advice (menu.json). The day's
// need comes from the nutrition calculator over the subject's profile in the summary fixtures.
//
// What is saved lives in memory for the run: a menu saved as a diet plan becomes the subject's plan, which the
// intake page then offers for a day nothing was logged on; a recorded day is answered as recorded. The
// water plans (water.json) come per climate and note the one added to the day; the sweetener ranking
// (sweeteners.json) carries its advice per subject.
class FakeDiet final
{
public:
    FakeDiet(FakeSite& site, const FakeAccounts& accounts);

    // Diet plans and recorded days, by "<user>|<subject>" (and "|<day>" for days).
    const QHash<QString, Json>& plans() const { return m_plans; }
    const QHash<QString, Json>& days() const { return m_days; }
    // The day the site takes as today (the intake page's day when none is asked for).
    void setToday(const QDate& day) { m_today = day; }
    // Adds foods ({"food_id", "grams", "section"}) to what a person recorded on a day, as a plan added to the day.
    void addToDay(const QString& user, const QString& subject, const QDate& day, const Json& items);

private:
    FakeResponse foods(const RecordedRequest& r) const;
    FakeResponse menu(const RecordedRequest& r) const;
    FakeResponse saveMenu(const RecordedRequest& r);
    FakeResponse intake(const RecordedRequest& r) const;
    FakeResponse saveIntake(const RecordedRequest& r);
    FakeResponse schedule(const RecordedRequest& r);
    FakeResponse waterPlan(const RecordedRequest& r) const;
    FakeResponse sweeteners(const RecordedRequest& r) const;

    // The user of the request and the subject it asks for, when that user may see that subject.
    struct Who
    {
        QString user;
        QString subject;
        Json profile; // the subject's summary: "profile" and "vitals"
    };
    std::optional<Who> whoOf(const RecordedRequest& r, const QString& subject) const;
    std::optional<FakeResponse> refused(const RecordedRequest& r, const QString& subject,
                                        std::optional<Who>& who) const;
    Json readFixture(const QString& name) const;
    QDate today() const;

    const FakeAccounts& m_accounts;
    QString m_dataDir;
    QHash<QString, Json> m_plans;
    QHash<QString, Json> m_days;
    QHash<QString, QString> m_schedules; // "<user>|<subject>" -> environment
    QDate m_today;
};
