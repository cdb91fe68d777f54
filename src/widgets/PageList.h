#pragma once

#include <QLayout>
#include <QList>
#include <QScrollArea>

// The body list of a page: always scrollable, each child at the top centre and at most 900 wide, with 16 of
// space on the left, top and right, 96 at the bottom (room for a floating button) and a gap between children.
class PageList final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageList)

public:
    static constexpr int maxChildWidth = 900;

    explicit PageList(const QList<QWidget*>& children = {}, int spacing = 12, QWidget* parent = nullptr);
    void addWidget(QWidget* child);
    // Replaces every child (the old ones are deleted).
    void setChildren(const QList<QWidget*>& children);
    QList<QWidget*> items() const;

private:
    QLayout* m_column;
};
