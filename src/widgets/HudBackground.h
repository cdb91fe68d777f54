#pragma once

#include "widgets/Theme.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

// The page backdrop: a vertical wash, two soft glows of the accents and a fine grid, behind its child.
class HudBackground final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HudBackground)

public:
    explicit HudBackground(QWidget* child = nullptr, QWidget* parent = nullptr);
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    // How many times this backdrop rendered its picture (the pictures are kept by size and theme, and shared
    // with every other backdrop of that size and theme).
    int renderCount() const { return m_renders; }

    struct Geometry
    {
        QPointF accentCenter;
        qreal accentRadius = 0;
        QPointF secondaryCenter;
        qreal secondaryRadius = 0;
        QList<int> gridX, gridY;
    };
    static Geometry geometry(const QSize& size);
    // Paints the backdrop of the theme over a rectangle at the origin.
    static void paintBackdrop(QPainter& p, const QSize& size, const HudTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_child = nullptr;
    QPixmap m_cache;
    QRgb m_cacheKey[4] = {};
    int m_renders = 0;
};
