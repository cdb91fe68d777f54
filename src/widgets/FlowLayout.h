#pragma once

#include <QLayout>
#include <QList>

// Places items left to right at their preferred size and starts a new row when the width is used up (for
// chips). An item wider than the row is narrowed to the row.
class FlowLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowLayout)

public:
    // What a narrowed item does: keep its preferred height, or wrap, made as tall as its height for the row's
    // width asks (chips whose labels wrap); a wrapping flow asks for at most 120 of width per item.
    enum class Narrowed {
        KeepHeight,
        Wrap,
    };

    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8,
                        Narrowed narrowed = Narrowed::KeepHeight);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
    Narrowed m_narrowed;
};
