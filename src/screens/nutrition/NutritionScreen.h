#pragma once

#include "store/NutritionInputs.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

struct AppContext;
class HealthData;
class PageList;
class ProgressRow;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class SectionCard;
class StatCard;
class TextLabel;

// The Nutrition tab: the person's details, the daily targets computed from them, diet notes for chosen
// health conditions and the nutrient guide. The inputs are kept under "nutrition.inputs"; age, height and
// weight are filled from the records summary of whoever is signed in.
class NutritionScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NutritionScreen)

public:
    explicit NutritionScreen(AppContext& ctx, QWidget* parent = nullptr);

    const NutritionInputs& inputs() const { return *m_inputs; }
    // The reference documents, once loaded.
    const HealthData* data() const { return m_data.get(); }

private:
    void build();
    void buildConditions();
    void buildConditionChips();
    void buildGuide();
    void syncInputs();
    void showTargets();
    void showChosenConditions();
    void offerSummary();
    void loadData();

    // A labelled drop-down over (key, shown text) options, and a labelled number field.
    QWidget* pick(const QString& label, NutritionInputs::Field field, const QString& name,
                  const std::vector<std::pair<QString, QString>>& options);
    QWidget* box(const QString& label, NutritionInputs::Field field, const QString& name);

    struct Choice
    {
        QComboBox* combo;
        NutritionInputs::Field field;
        QStringList keys;
    };
    struct Box
    {
        QLineEdit* edit;
        NutritionInputs::Field field;
    };
    struct MacroRow
    {
        TextLabel* line;
        ProgressRow* bar;
    };

    AppContext& m_ctx;
    NutritionInputs* m_inputs;
    std::shared_ptr<const HealthData> m_data;
    bool m_dataFailed = false;
    bool m_loading = false;

    PageList* m_list;
    TextLabel* m_filledNote = nullptr;
    std::vector<Choice> m_choices;
    std::vector<Box> m_boxes;
    std::vector<StatCard*> m_stats;
    std::vector<MacroRow> m_macros;
    std::vector<std::vector<QPushButton*>> m_intakeChips; // vitamins, minerals, fats
    TextLabel* m_theanine = nullptr;
    SectionCard* m_conditionsCard = nullptr;
    QWidget* m_conditionChips = nullptr;
    QWidget* m_conditionPanels = nullptr;
    QWidget* m_guideSlot = nullptr;
};
