/*
 * Runs the diet pages' loads and form posts as coroutines. Loads either throw or answer null,
 * while the menu and save requests put success and text into an outcome struct. Posting a food
 * goes through saveThrough(), which wraps the task to keep the success flag that
 * RecordsStore::run() doesn't return.
 */
#include "screens/diet/DietRequests.h"

#include "context/AppContext.h"
#include "engine/diet/DietAnswers.h"
#include "engine/diet/Intake.h"
#include "store/RecordsStore.h"
#include "store/Session.h"

#include <exception>

QCoro::Task<std::shared_ptr<const VexoFoods>> loadFoods(AppContext& ctx)
{
    co_return co_await VexoFoods::load(ctx.records->svc(), ctx.session->username());
}

QCoro::Task<std::shared_ptr<const VexoFoods>> loadFoodsOrNull(AppContext& ctx)
{
    try {
        // Awaited inside the try, so that a failure during the load is caught here.
        co_return co_await loadFoods(ctx);
    } catch (const std::exception&) {
        co_return std::shared_ptr<const VexoFoods>();
    }
}

QCoro::Task<Json> loadIntake(AppContext& ctx, QString day, std::shared_ptr<std::shared_ptr<const VexoFoods>> foodsOut)
{
    std::shared_ptr<const VexoFoods> foods = co_await loadFoods(ctx);
    Fields query;
    query.set(QStringLiteral("d"), day);
    Json answer = co_await ctx.records->page(QStringLiteral("intake"), std::move(query));
    // foodsOut is written only after this check, so a failed load leaves the caller's table
    // untouched.
    if (!readIntakeAnswer(answer))
        throw unreadableAnswer();
    *foodsOut = std::move(foods);
    co_return answer;
}

QCoro::Task<MenuOutcome> fetchMenu(Session& session, FormPairs pairs)
{
    // Taken before the request, so that expiredSince() is told which session the 401 belongs to.
    const quint64 epoch = session.epoch();
    std::optional<ApiException> refused;
    try {
        Json answer = co_await session.api().getPairs(std::move(pairs));
        co_return MenuOutcome{std::move(answer), {}};
    } catch (const ApiException& e) {
        if (e.status() != 401)
            co_return MenuOutcome{std::nullopt, e.message()};
        // C++ forbids co_await inside a catch handler, so the error is kept and the session ended
        // after it.
        refused = e;
    } catch (const std::exception&) {
        co_return MenuOutcome{std::nullopt, RecordsStore::networkText()};
    }
    co_await session.expiredSince(epoch);
    co_return MenuOutcome{std::nullopt, refused->message()};
}

namespace {

// Passes the task's result on, noting on the way whether the site said it was done.
QCoro::Task<ActResult> noting(QCoro::Task<ActResult> task, std::shared_ptr<bool> done)
{
    ActResult result = co_await std::move(task);
    *done = result.ok;
    co_return result;
}

} // namespace

QCoro::Task<SaveOutcome> saveThrough(RecordsStore& records, QCoro::Task<ActResult> task)
{
    // Shared with the wrapped task; it stays false if that task throws before giving a result.
    auto done = std::make_shared<bool>(false);
    QString message = co_await records.run(noting(std::move(task), done), false);
    co_return SaveOutcome{*done, std::move(message)};
}

QCoro::Task<SaveOutcome> postOwnFood(RecordsStore& records, Fields fields)
{
    Fields withSubject;
    withSubject.set(QStringLiteral("subject"), records.subject());
    withSubject.merge(fields);
    SaveOutcome outcome = co_await saveThrough(
        records, records.svc().act(QStringLiteral("/lms/health/food/add"), std::move(withSubject)));
    if (outcome.ok)
        VexoFoods::dropCache();
    co_return outcome;
}
