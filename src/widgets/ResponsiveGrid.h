#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

// A grid's columns from this width up; a rule is a list of steps, widest first.
struct ColumnStep
{
    int width;
    int columns;
};

// Lays its items out in 1 to 4 equal columns, as many as the minimum tile width fits, or as the column steps
// say; every row is as tall as its tallest tile and the last row keeps the column widths.
class ResponsiveGridLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveGridLayout)

public:
    explicit ResponsiveGridLayout(qreal minTileWidth, int spacing = 12, QWidget* parent = nullptr);
    ~ResponsiveGridLayout() override;

    static int columnsFor(qreal width, qreal minTileWidth);
    // The columns of the first step the width reaches; below the last step, the last step's.
    static int columnsFor(int width, const QList<ColumnStep>& steps);
    int columns() const { return m_columns; }
    void setMinTileWidth(qreal width);
    // Columns by these steps in place of the tile width. The grid then asks for the first step's width and
    // needs at least its widest items side by side in the last step's columns.
    void setColumnSteps(QList<ColumnStep> steps);
    // What a tile narrower than it asks to be gets: the cell all the same, fewer columns for every tile (tiles
    // alike, a hub's), or as many cells of its row as it needs (a form's field with long choices).
    enum class WideTiles { Squeezed, FewerColumns, SpanColumns };
    void setWideTiles(WideTiles wide);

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
    int columnsAt(int width) const;
    int spanOf(QLayoutItem* item, int cols, qreal cell) const;

    QList<QLayoutItem*> m_items;
    qreal m_minTile;
    QList<ColumnStep> m_steps;
    int m_spacing;
    WideTiles m_wide = WideTiles::Squeezed;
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
    void setWideTiles(ResponsiveGridLayout::WideTiles wide) { m_layout->setWideTiles(wide); }

private:
    ResponsiveGridLayout* m_layout;
};
