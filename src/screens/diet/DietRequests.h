#pragma once

#include "api/Fields.h"
#include "api/HealthService.h"
#include "engine/diet/VexoFoods.h"
#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

struct AppContext;
class RecordsStore;
class Session;

// The diet pages' requests, as tasks over the process-wide session and stores: a page attaches to them with
// QCoro::connect, so nothing runs on a page that has been closed meanwhile.

// The food table for the signed-in user (cached per user name); every failure reaches the caller.
QCoro::Task<std::shared_ptr<const VexoFoods>> loadFoods(AppContext& ctx);
// The same, answering null for any failure (for actions that end quietly when the table cannot be had).
QCoro::Task<std::shared_ptr<const VexoFoods>> loadFoodsOrNull(AppContext& ctx);

// The food table and the intake answer of a day (GET /api/v1/health/intake with "subject" and "d"), checked
// before it is answered; the table is left in foodsOut.
QCoro::Task<Json> loadIntake(AppContext& ctx, QString day, std::shared_ptr<std::shared_ptr<const VexoFoods>> foodsOut);

// One answer of the menu page, or the text of its failure. A 401 ends the session before the text is given.
struct MenuOutcome
{
    std::optional<Json> answer;
    QString error;
};
QCoro::Task<MenuOutcome> fetchMenu(Session& session, FormPairs pairs);

// A form action run through RecordsStore::run (no summary refresh): the text to show, and whether the site
// answered that it was done.
struct SaveOutcome
{
    bool ok = false;
    QString message;
};
QCoro::Task<SaveOutcome> saveThrough(RecordsStore& records, QCoro::Task<ActResult> task);

// "Add my own food" (POST /lms/health/food/add with "subject" first, then the form's fields). Once the site has
// taken the food the cached food table is dropped, so the next picker finds it.
QCoro::Task<SaveOutcome> postOwnFood(RecordsStore& records, Fields fields);
