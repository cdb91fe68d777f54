#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One item of a plan: a food for a meal of a diet plan, or an exercise of a workout plan.
struct PlanItem
{
    qint64 id = 0;
    QString section; // empty: the group without a heading
    QString title;
    std::optional<qint64> weekday; // an index into the answer's weekdays (it may lie outside them)
    QString detail;
    bool hasN = false; // the portion's "n" was given
    Json kcal;         // null when not given
    Json protein;
    QString metric;
};

struct Plan
{
    qint64 id = 0;
    bool diet = false; // "kind" is "diet"; any other kind is a workout plan
    QString name;
    bool active = true; // only false turns a plan off
    QString notes;
    std::vector<PlanItem> items;
    std::optional<Json> totals; // "kcal", "protein", "carbs", "fat", "fibre" of the whole plan
};

// The plans of a person after their check, in the answer's order.
struct PlansAnswer
{
    std::vector<Plan> diet;
    std::vector<Plan> workout;
    std::optional<Json> targetKcal;
    QStringList weekdays;
    QStringList dietSections;
    QStringList workoutSections;
};

// Fails when the answer is no object, a list of plans or items holds something else, a plan or an item has an
// id that is no whole number (it goes into the action paths), a text holds a list, object or number, a number
// is a text, "weekdays" is no list of texts, or a list of sections is missing or empty (the add dialogs need a
// choice).
Result<PlansAnswer> readPlansAnswer(const Json& answer);

// The shown title of an item: the translated text before the last " — " and the amount after it as it is; a
// title without that separator (or starting with it) is translated whole.
QString planItemTitle(const QString& title);

// The line of a plan's totals: kcal (with " / " and the target when the answer has one), then protein, carbs,
// fat and fibre in grams.
QString planTotalsLine(const Json& totals, const std::optional<Json>& targetKcal);

// The name of a weekday: its translated name in the answer's list, or the index itself when it lies outside.
QString weekdayName(const QStringList& weekdays, qint64 index);

// The options of an exercise's "Day" choice: every day, the listed days by index, then any day the plan's items
// use that lies outside the list, under its own name.
QList<QPair<QString, QString>> dayOptions(const QStringList& weekdays, const std::vector<PlanItem>& items);

// An item's main line and the line under it (empty when there is nothing to show).
QString planItemLine(const QStringList& weekdays, const PlanItem& item);
QString planItemDetail(const PlanItem& item);

// Items grouped by section, the groups in the order each section first occurs.
struct PlanGroup
{
    QString section;
    std::vector<const PlanItem*> items;
};
std::vector<PlanGroup> groupBySection(const std::vector<PlanItem>& items);

// The paths of a plan's actions; tail is for example "/toggle" or "/item/<id>/delete".
QString planPath(qint64 planId, const QString& tail);
QString planItemRemovePath(qint64 planId, qint64 itemId);

// A picked portion as posted: whole grams, halves away from zero.
QString gramsText(double grams);
