#pragma once

#include "engine/nutrition/NutritionForm.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class Preferences;

// The Nutrition screen's inputs, without widgets: the saved entry "nutrition.inputs" and the prefill from the
// records summary, in an order that loses nothing. The saved entry is restored first, and a summary that
// arrives before it has been read waits for it; a user change before then reads it at once. A summary fills age, height
// and weight once per new summary and is not saved until the user changes an input; every user change saves the whole
// entry.
class NutritionInputs final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NutritionInputs)

public:
    enum class Field { Gender, Activity, Goal, Stage, Environment, Stress, Age, Weight, Height };

    static QString prefKey() { return QStringLiteral("nutrition.inputs"); }

    explicit NutritionInputs(Preferences* prefs, QObject* parent = nullptr);

    const NutritionForm& form() const { return m_form; }
    NutritionInput calculatorInput() const { return ::calculatorInput(m_form); }
    // True when the last applied summary supplied any of birth date, height and weight.
    bool filledFromRecords() const { return m_filledFromRecords; }
    bool restored() const { return m_restored; }

    // Reads the saved entry once; an unreadable entry leaves the inputs as they are.
    QCoro::Task<> restore();
    // Restores from a saved entry's text (what restore() reads), then applies a summary that waited for it.
    void applyRestored(const std::optional<QString>& savedText);

    // A records summary as the records store publishes it; `id` tells one publication from the next (the same
    // id is applied at most once). No summary (signed out) changes nothing.
    void offerSummary(const std::optional<Json>& summary, quint64 id, const QDate& today);

    // The user's changes; each answers whether the saved entry now holds it.
    bool set(Field field, const QString& value);
    bool choose(const QString& conditionKey, bool chosen);

Q_SIGNALS:
    void changed();

private:
    void prefill(const Json& summary, const QDate& today);
    void restoreNow();
    bool save();

    Preferences* m_prefs;
    NutritionForm m_form;
    bool m_restored = false;
    bool m_filledFromRecords = false;
    quint64 m_lastSummary = 0;
    bool m_haveLastSummary = false;
    std::optional<Json> m_pendingSummary;
    quint64 m_pendingId = 0;
    QDate m_pendingToday;
};
