#pragma once

#include "engine/nutrition/Foods.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

struct AppContext;
class ChipRow;
class EmptyState;
class FoodListModel;
class FoodListView;
class FoodSheet;
class HealthData;
class QHBoxLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class RetryView;
class TextLabel;

// The Foods tab: the foods of the reference documents with a search, category chips and a list of each
// food's energy and macronutrients per 100 g; a food opens a sheet that scales it to a portion.
class FoodsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodsScreen)

public:
    explicit FoodsScreen(AppContext& ctx, QWidget* parent = nullptr);
    ~FoodsScreen() override;

    enum class State { Loading, Failed, Ready };
    State state() const;
    // The listed foods as indices into the reference's foods, in their shown order.
    const std::vector<int>& listed() const { return m_listed; }
    const HealthData* data() const { return m_data.get(); }
    void setSearch(const QString& text);
    void setCategory(const QString& category); // "" = every category
    // Opens the sheet of a listed food (its row in the list).
    FoodSheet* openRow(int row);
    void retry();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alignWithSearch();
    void load();
    void build();
    void refilter();
    void syncChips();
    // Where more than three rows of chips would wrap, they stand in one row that scrolls sideways under the
    // search, so the list stays in view.
    void placeChips(bool force = false);

    AppContext& m_ctx;
    std::shared_ptr<const HealthData> m_data;
    std::optional<FoodIndex> m_index;
    bool m_failed = false;
    QString m_search;
    QString m_category;
    std::vector<int> m_listed;

    QStackedWidget* m_stack;
    RetryView* m_failedView;
    QWidget* m_view = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_area = nullptr;
    QWidget* m_chips = nullptr;
    ChipRow* m_chipRow = nullptr;
    QList<QPushButton*> m_chipList; // in order
    bool m_chipsInRow = false;
    TextLabel* m_count = nullptr;
    QStackedWidget* m_results = nullptr;
    FoodListView* m_list = nullptr;
    FoodListModel* m_model = nullptr;
    EmptyState* m_empty = nullptr;
};
