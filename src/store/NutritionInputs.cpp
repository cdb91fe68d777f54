#include "store/NutritionInputs.h"

#include "platform/Preferences.h"

namespace {

QString* fieldOf(NutritionForm& form, NutritionInputs::Field f)
{
    using F = NutritionInputs::Field;
    switch (f) {
    case F::Gender:
        return &form.gender;
    case F::Activity:
        return &form.activity;
    case F::Goal:
        return &form.goal;
    case F::Stage:
        return &form.stage;
    case F::Environment:
        return &form.environment;
    case F::Stress:
        return &form.stress;
    case F::Age:
        return &form.age;
    case F::Weight:
        return &form.weight;
    case F::Height:
        return &form.height;
    }
    return nullptr;
}

} // namespace

NutritionInputs::NutritionInputs(Preferences* prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{}

QCoro::Task<> NutritionInputs::restore()
{
    std::optional<QString> text;
    if (m_prefs)
        text = co_await m_prefs->getString(prefKey());
    applyRestored(text);
}

void NutritionInputs::applyRestored(const std::optional<QString>& savedText)
{
    if (m_restored)
        return;
    m_restored = true;
    if (savedText)
        applySavedInputs(*savedText, m_form);
    if (m_pendingSummary) {
        const Json summary = std::move(*m_pendingSummary);
        m_pendingSummary.reset();
        m_haveLastSummary = true;
        m_lastSummary = m_pendingId;
        prefill(summary, m_pendingToday);
    }
    Q_EMIT changed();
}

void NutritionInputs::offerSummary(const std::optional<Json>& summary, quint64 id, const QDate& today)
{
    if (!summary)
        return;
    if (!m_restored) {
        // The saved entry is read first; only the latest summary offered meanwhile is applied after it.
        m_pendingSummary = summary;
        m_pendingId = id;
        m_pendingToday = today;
        return;
    }
    if (m_haveLastSummary && m_lastSummary == id)
        return;
    m_haveLastSummary = true;
    m_lastSummary = id;
    prefill(*summary, today);
    Q_EMIT changed();
}

void NutritionInputs::prefill(const Json& summary, const QDate& today)
{
    m_filledFromRecords = applyPrefill(prefillFromSummary(summary, today), m_form);
}

bool NutritionInputs::set(Field field, const QString& value)
{
    restoreNow();
    *fieldOf(m_form, field) = value;
    const bool saved = save();
    Q_EMIT changed();
    return saved;
}

bool NutritionInputs::choose(const QString& conditionKey, bool chosen)
{
    restoreNow();
    m_form.choose(conditionKey, chosen);
    const bool saved = save();
    Q_EMIT changed();
    return saved;
}

void NutritionInputs::restoreNow()
{
    // A change saves the whole entry, so the saved one must have been read first or its values would be lost.
    if (!m_restored)
        applyRestored(m_prefs ? m_prefs->string(prefKey()) : std::nullopt);
}

bool NutritionInputs::save()
{
    // The inputs stay on screen whatever happens, and the next change writes the whole entry again; the shell's
    // notice tells the user while nothing can be saved.
    return m_prefs && m_prefs->commit(PrefBatch().setString(prefKey(), json::dump(savedInputsJson(m_form))));
}
