#pragma once

#include "engine/diet/VexoFoods.h"
#include "utils/Json.h"
#include "widgets/HudDialog.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QListView;
class QPushButton;
class FoodPickerModel;
class TextLabel;

// A food of the server's table and the portion chosen for it.
struct PickedFood
{
    Json food;
    double grams = 0;
};

// The modal food picker: a search over the server's food table (by name, in English or in the current
// language), the matching foods in the table's order, and a portion in grams. "Add" is enabled while a food is
// selected and closes the dialog only for a portion above 0; a selection stays when a later query hides it.
class FoodPickerDialog final : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodPickerDialog)

public:
    static constexpr double defaultGrams = 100.0;

    explicit FoodPickerDialog(std::shared_ptr<const VexoFoods> foods, QWidget* parent = nullptr);
    ~FoodPickerDialog() override;

    // The listed foods (positions in the table's foods) for the current query, in the table's order.
    const std::vector<int>& listed() const { return m_listed; }
    // Taps a listed row, which selects its food.
    void selectRow(int row);
    std::optional<qint64> selectedId() const { return m_selected; }
    // What "Add" does: closes with the selected food and the portion when both can be used.
    bool add();
    std::optional<PickedFood> picked() const { return m_result; }

    QLineEdit* searchField() const { return m_search; }
    QLineEdit* portionField() const { return m_portion; }
    QListView* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }

private:
    void refilter();
    void retranslate();
    void fitToWindow();

    std::shared_ptr<const VexoFoods> m_foods;
    std::vector<int> m_named;         // the foods that have a name, in order
    std::vector<QString> m_lowerName; // by position in m_named
    std::vector<QString> m_lowerShown;
    std::vector<int> m_listed;
    std::optional<qint64> m_selected;
    std::optional<PickedFood> m_result;

    TextLabel* m_heading;
    QLineEdit* m_search;
    QListView* m_list;
    FoodPickerModel* m_model;
    TextLabel* m_portionLabel;
    QLineEdit* m_portion;
    QPushButton* m_cancel;
    QPushButton* m_add;
};

// Opens the picker over parent's window without blocking; done gets the food and grams, or none when the
// picker was cancelled or closed. The dialog deletes itself afterwards (and with parent).
FoodPickerDialog* pickFood(QWidget* parent, std::shared_ptr<const VexoFoods> foods,
                           std::function<void(std::optional<PickedFood>)> done);
