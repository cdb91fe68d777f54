#pragma once

#include "engine/diet/VexoFoods.h"
#include "utils/Json.h"

#include <QStringList>
#include <QWidget>

class SectionCard;

// The day-total card: each main nutrient with a need above 0 as its total against the need with a bar, the
// other needs above 0 that the totals know as chips of their share, and the colour key. Its texts are known at
// once; its widgets are made by build(), so a page can leave the card for when it comes near the view.
class NutrientTotals final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NutrientTotals)

public:
    // `built`: the card's widgets made at once.
    NutrientTotals(const NutrientAmounts& totals, const Json& target, bool built = true, QWidget* parent = nullptr);
    void setData(const NutrientAmounts& totals, const Json& target);
    // Makes the card's widgets, once.
    void build();
    bool isBuilt() const { return m_card != nullptr; }

    // What the card shows, in order: the main lines ("Protein 48 / 52 g") and the chips ("Iron 45%").
    const QStringList& lines() const { return m_lines; }
    const QStringList& chips() const { return m_chips; }
    // Null until built.
    SectionCard* card() const { return m_card; }

private:
    void fill();

    NutrientAmounts m_totals;
    Json m_target;
    SectionCard* m_card = nullptr;
    QStringList m_lines;
    QStringList m_chips;
};
