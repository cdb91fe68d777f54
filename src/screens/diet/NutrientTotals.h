#pragma once

#include "engine/diet/VexoFoods.h"
#include "utils/Json.h"

#include <QStringList>
#include <QWidget>

class SectionCard;

// The day-total card: each main nutrient with a need above 0 as its total against the need with a bar, the
// other needs above 0 that the totals know as chips of their share, and the colour key.
class NutrientTotals final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NutrientTotals)

public:
    NutrientTotals(const NutrientAmounts& totals, const Json& target, QWidget* parent = nullptr);
    void setData(const NutrientAmounts& totals, const Json& target);

    // What the card shows, in order: the main lines ("Protein 48 / 52 g") and the chips ("Iron 45%").
    const QStringList& lines() const { return m_lines; }
    const QStringList& chips() const { return m_chips; }
    SectionCard* card() const { return m_card; }

private:
    SectionCard* m_card;
    QStringList m_lines;
    QStringList m_chips;
};
