#pragma once

#include <QMargins>
#include <QObject>
#include <QRectF>
#include <functional>

class QPainter;
class QWidget;

// Lets a widget draw a glow beyond its own rectangle. The glow is painted on the widget's host, the nearest
// ancestor that is a glow surface (a HUD panel or background, which paint it after their own body) or else
// the outermost plain container above it, before the widget itself is drawn.
class GlowSpill final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowSpill)

public:
    // paint draws the glow for the widget's rectangle given in the painter's coordinates; extent is how far
    // the glow reaches outside that rectangle.
    using PaintFn = std::function<void(QPainter&, const QRectF& widgetRect)>;
    GlowSpill(QWidget* widget, PaintFn paint, std::function<QMargins()> extent);

    QWidget* host() const { return m_host; }
    // Repaints the glow's area on the host (after the glow changed).
    void refresh();

    // Called by glow surfaces at the end of their own painting.
    static void paintHosted(QWidget* surface, QPainter& p);
    static void markSurface(QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rehost();
    QRect glowRectIn(QWidget* host, const QRect& geometryInParent) const;
    void paintOn(QPainter& p, QWidget* host) const;

    QWidget* m_widget;
    QWidget* m_host = nullptr;
    PaintFn m_paint;
    std::function<QMargins()> m_extent;
};
