#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

// Lays its items out in 1 to 4 equal columns, as many as the minimum tile width fits; every row is as tall
// as its tallest tile and the last row keeps the column widths.
class ResponsiveGridLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveGridLayout)

public:
    explicit ResponsiveGridLayout(qreal minTileWidth, int spacing = 12, QWidget* parent = nullptr);
    ~ResponsiveGridLayout() override;

    static int columnsFor(qreal width, qreal minTileWidth);
    int columns() const { return m_columns; }
    void setMinTileWidth(qreal width);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    qreal m_minTile;
    int m_spacing;
    mutable int m_columns = 1;
};

// A grid of tiles whose column count follows its width (ResponsiveGridLayout).
class ResponsiveGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveGrid)

public:
    explicit ResponsiveGrid(qreal minTileWidth = 150, const QList<QWidget*>& children = {}, int spacing = 12,
                            QWidget* parent = nullptr);
    void addWidget(QWidget* child);
    // Replaces every child (the old ones are deleted).
    void setChildren(const QList<QWidget*>& children);
    int columns() const { return m_layout->columns(); }

private:
    ResponsiveGridLayout* m_layout;
};
