#pragma once

#include "utils/Json.h"

#include <QDate>
#include <QHash>
#include <QString>

class FakeAccounts;
class FakePlans;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The site's diet routes over a FakeSite, for the accounts of FakeAccounts, from the fixture files in
// <data>/diet: the food table (foods.json) and the Auto Menu's day menus and advice (menu.json). The day's
// need comes from the nutrition calculator over the subject's profile in the summary fixtures.
//
// What is saved lives in memory for the run: a menu saved as a diet plan becomes the subject's plan, which the
// intake page then offers for a day nothing was logged on; a recorded day is answered as recorded, each food at
// its meal. The foods a person adds are served in their food table. The water plans (water.json) come per
// climate and note the one added to the day; the sweetener ranking (sweeteners.json) carries its advice per
// subject. With the plans and progress routes attached (FakePlans does it), a saved menu is also a plan of the
// plans page and enters the day in the progress log, and a recorded day shows in the log as eaten.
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

    // The food table as a user is served it: the fixture's foods, then the foods that user added, in order.
    Json foodTable(const QString& user) const;
    // The foods a user added, in order.
    Json ownFoods(const QString& user) const { return m_ownFoods.value(user, Json::array()); }
    // Adds a food of the user's own, its values per 100 g by nutrient key (the others missing); answers its id.
    qint64 addOwnFood(const QString& user, const QString& name, const QHash<QString, double>& per100g);
    // The plans and progress routes that saved menus and recorded days show in.
    void attachPlans(FakePlans* plans) { m_plansPage = plans; }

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
    // The subject's diet plan saved from a menu (its "items" and choices), null when there is none or it was
    // deleted or turned off on the plans page.
    const Json* dietPlan(const QString& user, const QString& subject) const;
    // The foods the intake page is offered for a day: as recorded, else the diet plan's.
    Json dayItems(const QString& user, const QString& subject, const QDate& day) const;
    // The day's need the intake page is answered with: from the diet plan's choices, else the profile.
    Json intakeTarget(const Who& who) const;
    // What a list of {"food_id", "grams"} gives as a row of the progress log: energy, protein and the shares of
    // the need of calcium, iron and vitamin B12.
    Json progressRow(const QString& user, const Json& items, const Json& target) const;

    const FakeAccounts& m_accounts;
    QString m_dataDir;
    QHash<QString, Json> m_plans;
    QHash<QString, Json> m_days;
    QHash<QString, QString> m_schedules; // "<user>|<subject>" -> environment
    QHash<QString, Json> m_ownFoods;     // user -> list of foods
    qint64 m_nextFoodId = 9001;          // past the fixture's ids
    FakePlans* m_plansPage = nullptr;
    QDate m_today;
};
