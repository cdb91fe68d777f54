#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <memory>
#include <vector>

class HealthData;

// The listed foods of the Foods tab, one row per food: its translated name, the line under it and its energy.
class FoodListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodListModel)

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, KcalRole, FoodRole };

    explicit FoodListModel(QObject* parent = nullptr);
    void setFoods(std::shared_ptr<const HealthData> data, std::vector<int> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const HealthData> m_data;
    std::vector<int> m_rows;
};

// Draws a row as a card: the name over the line of macronutrients, the energy on the right.
class FoodCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodCardDelegate)

public:
    explicit FoodCardDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable QHash<QString, int> m_heights; // row height by its texts
};

// The card list at its full height, with no scrolling of its own: it scrolls with the page around it, below
// the chips. Only the cards in view are painted.
class FoodListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodListView)

public:
    explicit FoodListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void relayout();
};
