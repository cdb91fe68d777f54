#pragma once

#include <QLayout>
#include <QList>

// The diet hub's tiles in equal columns: 4 from 900 wide, 3 from 560, else 2. Every row is as tall as its
// tallest tile, with gaps of 12.
class HubGridLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HubGridLayout)

public:
    static constexpr int kSpacing = 12;

    explicit HubGridLayout(QWidget* parent = nullptr);
    ~HubGridLayout() override;

    static int columnsFor(int width);
    int columns() const { return m_columns; }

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
    mutable int m_columns = 2;
};
