#pragma once

#include "engine/diet/Menu.h"

#include <QString>
#include <functional>
#include <optional>

class SectionCard;
class QWidget;

// The cards of the Auto Menu page, each filled from the page's state; a card's content is replaced as a
// whole (the old content is deleted once the event that changed it is done).

// The "For whom" card's content: the five drop-downs and the conditions line.
struct MenuOptionActions
{
    std::function<void(const QString& which, const QString& key)> choose; // which: "gender", "goal", ...
    std::function<void()> chooseConditions;
};
void fillOptions(SectionCard* card, const MenuAnswer& answer, const MenuChoices& choices,
                 const MenuOptionActions& actions);

// The day-total card: the menu's main nutrients against the need, the chips of "micro_label", the changed mark.
void fillSummary(SectionCard* card, const MenuAnswer& answer, const std::vector<Meal>& meals, bool changed);

// A meal's card: its foods with their portion steppers and removal, and the add button in its corner.
struct MealActions
{
    std::function<void(int item)> stepDown;
    std::function<void(int item)> stepUp;
    std::function<void(int item)> remove;
    std::function<void()> add;
};
void fillMeal(SectionCard* card, const Meal& meal, const MealActions& actions);

// The notes card: the season's tip, guidance per condition, what is added for shortfalls, what is left out
// and the caution line.
void fillNotes(SectionCard* card, const MenuAnswer& answer);

// The content of the conditions sheet: one filter chip per condition, started from the keys of the menu
// shown; done gets the chosen keys (in the order they were chosen) on "Apply", none on "Use my health profile".
QWidget* conditionsSheet(const MenuAnswer& answer, std::function<void(std::optional<QStringList>)> done);
